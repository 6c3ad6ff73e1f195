// A second (and third) workstation for the tests of shared counters: calls
// NextKey on one counter name a number of times against a database and
// writes every key it got, one per line.
//
//   counter_worker <database> <counter> <count> <output file>
// The SYSDBA password comes from PDV_TEST_SERVER_PASSWORD.

#include "core/CodeNumbering.h"
#include "platform/db/Connection.h"

#include <QCoreApplication>
#include <QFile>
#include <QTextStream>

#include <cstdio>

namespace {

class StderrErrors final : public pdv::DbErrorHandler {
public:
    pdv::ErrorOutcome handleDatabaseError(const pdv::DbError& e) override
    {
        std::fprintf(stderr, "engine error %ld: %s\n", e.code, qPrintable(e.text()));
        failed = true;
        return pdv::ErrorOutcome::Continue;
    }
    bool failed = false;
};

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 5) {
        std::fprintf(stderr, "usage: counter_worker <database> <counter> <count> <output>\n");
        return 2;
    }
    pdv::ConnectionOptions options;
    options.databaseName = args[1];
    options.password = qEnvironmentVariable("PDV_TEST_SERVER_PASSWORD");
    pdv::Connection connection(options);
    StderrErrors errors;
    connection.setErrorHandler(&errors);
    if (!connection.open())
        return 1;
    pdv::CodeNumbering numbering(connection, [] { return 0; });
    QFile out(args[4]);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return 1;
    QTextStream stream(&out);
    const int count = args[3].toInt();
    for (int i = 0; i < count; ++i) {
        const int key = numbering.NextKey(args[2]);
        if (key <= 0 || errors.failed)
            return 1;
        stream << key << '\n';
    }
    return 0;
}
