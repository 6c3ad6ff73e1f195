// A counter receiving store-credit instalments, for the test of two counters
// settling the same instalments: starts the system, finance and store data
// modules as the point of sale does, then for each instalment document
// "P0001", "P0002", ... selects it by "Duplicata" and settles it with
// "Baixar Parcela". Writes "ID_RECEBIMENTO;outcome" of each, one a line,
// outcome "B" (settled here) or "X" (received at the other counter first).
//
//   receipt_worker <database> <program folder> <count> <output file>
//
// The database must hold a point of sale with its cash date and the open
// instalments. The SYSDBA password comes from PDV_TEST_SERVER_PASSWORD. Any
// other message, or an engine error, makes the worker fail (exit code 1).

#include "customers/StoreCreditReceipts.h"
#include "data/DataModules.h"
#include "data/dtmController.h"
#include "data/dtmSistema.h"
#include "data/dtmStore.h"
#include "platform/settings/Paths.h"
#include "platform/ui/ConsoleDialogs.h"

#include <QCoreApplication>
#include <QFile>
#include <QTextStream>

#include <cstdio>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 5) {
        std::fprintf(stderr, "usage: receipt_worker <database> <program folder> <count> <output>\n");
        return 2;
    }
    bool shown = false;
    pdv::ConsoleDialogs dialogs;
    dialogs.shown = [&shown](const QString&) { shown = true; };
    pdv::Dialogs::setInstance(&dialogs);
    pdv::Paths::SetExeDir(args[2] + QLatin1Char('/'));

    pdv::dtmSistema sistema;
    pdv::InstallationSettings installation;
    installation.databasePassword = qEnvironmentVariable("PDV_TEST_SERVER_PASSWORD");
    sistema.setInstallation(installation);
    if (!sistema.Start(args[1], false))
        return 1;
    sistema.ModuleName = QStringLiteral("PDV");
    sistema.CurrentUserId = 1;

    pdv::DataModules modules;
    modules.sistema = &sistema;
    pdv::dtmController controller(modules);
    pdv::dtmStore store(modules);
    if (!store.Start() || !store.tblPontosVenda.open() || shown)
        return 1;

    QFile out(args[4]);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return 1;
    QTextStream stream(&out);
    pdv::StoreCreditReceipts receipts(modules);
    using Outcome = pdv::StoreCreditReceipts::Outcome;
    for (int i = 1, count = args[3].toInt(); i <= count; ++i) {
        pdv::StoreCreditReceipts::Criteria criteria;
        criteria.document = QStringLiteral("P%1").arg(i, 4, 10, QLatin1Char('0'));
        const pdv::StoreCreditReceipts::Result selected = receipts.Select(criteria);
        if (selected.outcome == Outcome::NothingOpen) {
            stream << criteria.document << ";X\n"; // taken before this counter looked
            continue;
        }
        if (selected.outcome != Outcome::Done || shown)
            return 1;
        const int id = receipts.instalments().field(QStringLiteral("ID_RECEBIMENTO")).asInteger();
        const pdv::StoreCreditReceipts::Result settled = receipts.SettleCurrent();
        if (settled.outcome == Outcome::Done)
            stream << id << ";B\n";
        else if (settled.outcome == Outcome::AlreadyReceived)
            stream << id << ";X\n";
        else {
            std::fprintf(stderr, "receipt_worker: %s not settled: %s\n", qPrintable(criteria.document),
                         qPrintable(settled.message));
            return 1;
        }
        if (shown)
            return 1;
    }
    stream.flush();
    pdv::Dialogs::setInstance(nullptr);
    return shown ? 1 : 0;
}
