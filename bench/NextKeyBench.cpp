// NextKey on the embedded engine: the key of a new sale item taken as the
// point of sale takes it, one short transaction per call (update of the
// SIS_CODIGOS row with RETURNING, then commit), on a fresh database with
// every table, seeded by the system data module's start-up.
//
// The reference is isql-fb running the same update and commit on an
// identical copy of that database ("nextkey-isql.fdb" in the data folder,
// left closed for it); scripts/bench.sh runs it after this program has ended
// and prints the ratio.

#include "BenchSupport.h"

#include "platform/ui/ConsoleDialogs.h"

#include "data/DatabaseSchema.h"
#include "data/dtmSistema.h"
#include "platform/db/Connection.h"
#include "platform/settings/Paths.h"
#include "platform/ui/Dialogs.h"

#include <QFile>

#include <memory>

namespace pdv::bench {
namespace {

// The counter the point of sale takes most often: one key per item sold.
const QString kCounter = QStringLiteral("STR_VENDAS_PRODUTOS");

// The benchmark's database, made fresh at every run: created with the
// schema, seeded by a start of the system data module, and given the
// counter's row with one NextKey, so that every timed call (here and in the
// reference) is an increment of an existing row. The copy for isql-fb is
// taken at that point, before any timed call.
class NextKeyDatabase {
public:
    static NextKeyDatabase& instance()
    {
        static NextKeyDatabase database;
        return database;
    }

    bool ready() const { return m_error.isEmpty(); }
    const QString& error() const { return m_error; }
    dtmSistema& sistema() { return *m_sistema; }
    // The last key given; the next call must give the one after it.
    int lastKey = 0;

private:
    NextKeyDatabase()
    {
        Dialogs::setInstance(&m_dialogs);
        const QString folder = dataFolder();
        // The error log of the data module goes beside the databases.
        Paths::SetExeDir(folder);
        const QString path = folder + QStringLiteral("/nextkey.fdb");
        const QString referenceCopy = folder + QStringLiteral("/nextkey-isql.fdb");
        QFile::remove(path);
        QFile::remove(referenceCopy);
        if (!createWithSchema(path))
            return;
        {
            dtmSistema seeding;
            if (!seeding.Start(path, false) || seeding.NextKey(kCounter) != 1) {
                m_error = QStringLiteral("cannot seed ") + path + QStringLiteral(": ")
                          + seeding.connection().lastError().text();
                return;
            }
        }
        if (!QFile::copy(path, referenceCopy)) {
            m_error = QStringLiteral("cannot copy ") + path;
            return;
        }
        lastKey = 1;
        m_sistema = std::make_unique<dtmSistema>();
        if (!m_sistema->Start(path, false))
            m_error = QStringLiteral("cannot start on ") + path + QStringLiteral(": ")
                      + m_sistema->connection().lastError().text();
    }

    ~NextKeyDatabase()
    {
        m_sistema.reset();
        Dialogs::setInstance(nullptr);
    }

    bool createWithSchema(const QString& path)
    {
        ConnectionOptions options;
        options.databaseName = path;
        Connection c(options);
        if (!c.create() || !DatabaseSchema::createShopTables(c)) {
            m_error = QStringLiteral("cannot create ") + path + QStringLiteral(": ") + c.lastError().text();
            return false;
        }
        c.close();
        return true;
    }

    ConsoleDialogs m_dialogs;
    std::unique_ptr<dtmSistema> m_sistema;
    QString m_error;
};

// Keys per second from NextKey, each call a transaction of its own that
// the engine commits to disk before the next starts. A key out of sequence
// (skipped or given twice) stops the benchmark.
void BM_NextKey(benchmark::State& state)
{
    NextKeyDatabase& database = NextKeyDatabase::instance();
    if (!database.ready()) {
        state.SkipWithError(qPrintable(database.error()));
        return;
    }
    for (auto _ : state) {
        const int key = database.sistema().NextKey(kCounter);
        if (key != database.lastKey + 1) {
            state.SkipWithError("NextKey gave a key out of sequence");
            break;
        }
        database.lastKey = key;
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_NextKey)->Unit(benchmark::kMicrosecond)->UseRealTime()->MinTime(2.0);

} // namespace
} // namespace pdv::bench

int main(int argc, char** argv)
{
    return pdv::bench::runBenchmarks(argc, argv);
}
