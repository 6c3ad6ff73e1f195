// The day's export of a busy point of sale: 5 000 sales with 20 000 items
// and 5 000 receivables, 500 customers changed that day, on a fresh
// database with every table (embedded engine).
//
// The reference, in the same process, runs the export's selects alone and
// then the zip command on the very files the export packs (extracted once
// from its archive, zip's default deflate level like ours). Quote the ratio
// of BM_DayExport to BM_ZipCommandAndRawSelects.

#include "BenchSupport.h"

#include "data/DatabaseSchema.h"
#include "exchange/DayExport.h"
#include "exchange/ExportFiles.h"
#include "platform/archive/ZipArchive.h"
#include "platform/db/Connection.h"
#include "platform/text/FileScrambler.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <memory>

namespace pdv::bench {
namespace {

constexpr int kSales = 5000;
constexpr int kItemsPerSale = 4;
const QDate kDay(2026, 12, 15);

class ExportDatabase {
public:
    static ExportDatabase& instance()
    {
        static ExportDatabase database;
        return database;
    }

    bool ready() const { return m_error.isEmpty(); }
    const QString& error() const { return m_error; }
    Connection& connection() { return *m_connection; }

private:
    ExportDatabase()
    {
        const QString path = dataFolder() + QStringLiteral("/export.fdb");
        QFile::remove(path);
        ConnectionOptions options;
        options.databaseName = path;
        m_connection = std::make_unique<Connection>(options);
        if (!m_connection->create() || !DatabaseSchema::createShopTables(*m_connection) || !fill())
            m_error = QStringLiteral("cannot prepare ") + path + QStringLiteral(": ") + m_connection->lastError().text();
    }

    bool run(const QString& sql, const QVariantList& params) { return m_connection->execute(sql, params); }

    bool fill()
    {
        Connection& c = *m_connection;
        if (!c.beginTransaction())
            return false;
        const QDateTime day = kDay.startOfDay();
        const QDateTime stamp(kDay, QTime(18, 45, 12));
        bool ok = true;
        for (int k = 1; ok && k <= 500; ++k)
            ok = run(QStringLiteral("INSERT INTO CTR_CLIENTES (ID_CLIENTE, CD_CLIENTE, TX_NOME, TX_ENDERECO, TX_CIDADE, "
                                    "TX_ESTADO, TX_CPF, VL_LIMITE, DT_CADASTRO, ID_USUARIO, DT_ATUALIZACAO) "
                                    "VALUES (?, ?, ?, 'RUA DAS FLORES', 'SÃO PAULO', 'SP', '12345678909', 500, ?, 1, ?)"),
                     {k, QString::number(k), QStringLiteral("CLIENTE NÚMERO %1").arg(k), day, stamp});
        int item = 0;
        for (int v = 1; ok && v <= kSales; ++v) {
            const double total = 20.0 + v % 97;
            ok = run(QStringLiteral("INSERT INTO STR_VENDAS (ID_VENDA, TP_VENDA, CD_VENDA, DT_VENDA, DT_CAIXA, TP_SITUACAO, "
                                    "ID_CENTROCUSTO, ID_CLIENTE, ID_ESTOQUE, ID_VENDEDOR, TP_TABELA, VL_SUBTOTAL, VL_TOTAL, "
                                    "VL_RECEBIDO, VL_TROCO, VL_VENDA, NR_ITENS, ID_USUARIO, DT_ATUALIZACAO) "
                                    "VALUES (?, 'C', ?, ?, ?, ?, 1, ?, 1, ?, 'A', ?, ?, ?, 0, ?, 4, 1, ?)"),
                     {v, QStringLiteral("%1").arg(v, 6, 10, QLatin1Char('0')), day, day,
                      v % 50 == 0 ? QStringLiteral("X") : QStringLiteral("E"), v % 500 + 1, v % 10 + 1, total, total,
                      total, total, stamp});
            for (int i = 0; ok && i < kItemsPerSale; ++i)
                ok = run(QStringLiteral("INSERT INTO STR_VENDAS_PRODUTOS (ID_ITEM, ID_VENDA, ID_PRODUTO, NR_QUANTIDADE, "
                                        "TX_UNIDADE, VL_UNITARIO, VL_TOTAL, VL_VENDA, ID_VENDEDOR, ID_USUARIO, DT_ATUALIZACAO) "
                                        "VALUES (?, ?, ?, 1, 'UN', ?, ?, ?, ?, 1, ?)"),
                         {++item, v, (v * 4 + i) % 2000 + 1, total / 4, total / 4, total / 4, v % 10 + 1, stamp});
            ok = ok && run(QStringLiteral("INSERT INTO CTR_RECEBIMENTOS (ID_RECEBIMENTO, TP_RECEBIMENTO, TP_SITUACAO, "
                                          "TP_LANCAMENTO, ID_LANCAMENTO, ID_FORMA_DEBITO, DT_VENCIMENTO, VL_DOCUMENTO, "
                                          "DT_EMISSAO, NR_PARCELA, NR_PARCELAS, ID_USUARIO, DT_ATUALIZACAO) "
                                          "VALUES (?, 'R', 'B', 'STR', ?, 1, ?, ?, ?, 1, 1, 1, ?)"),
                           {v, v, day, total, day, stamp});
        }
        return ok ? c.commit() : (c.rollback(), false);
    }

    std::unique_ptr<Connection> m_connection;
    QString m_error;
};

bool exportOnce(Connection& connection, const QString& folder)
{
    QDir(folder).removeRecursively();
    QDir().mkpath(folder);
    DayExport exporter(connection, FileScrambler(), folder + QStringLiteral("/none/"), [](const QString&) {});
    return exporter.run(kDay, folder + QLatin1Char('/')).ok();
}

void BM_DayExport(benchmark::State& state)
{
    ExportDatabase& database = ExportDatabase::instance();
    if (!database.ready()) {
        state.SkipWithError(qPrintable(database.error()));
        return;
    }
    const QString folder = dataFolder() + QStringLiteral("/export-out");
    for (auto _ : state) {
        if (!exportOnce(database.connection(), folder)) {
            state.SkipWithError("the export failed");
            break;
        }
    }
    state.counters["archive_bytes"] = QFileInfo(folder + QStringLiteral("/dados_pdv.zip")).size();
}
BENCHMARK(BM_DayExport)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

void BM_ZipCommandAndRawSelects(benchmark::State& state)
{
    ExportDatabase& database = ExportDatabase::instance();
    if (!database.ready()) {
        state.SkipWithError(qPrintable(database.error()));
        return;
    }
    // The files the export packs, once.
    const QString out = dataFolder() + QStringLiteral("/export-ref");
    const QString files = out + QStringLiteral("/files");
    if (!exportOnce(database.connection(), out) || !QDir().mkpath(files)
        || !ZipArchive::extract(out + QStringLiteral("/dados_pdv.zip"), files).ok()) {
        state.SkipWithError("cannot prepare the reference files");
        return;
    }
    const QStringList names = QDir(files).entryList({QStringLiteral("*.dat")}, QDir::Files);
    const QVariantList range{kDay.startOfDay(), kDay.addDays(1).startOfDay()};
    for (auto _ : state) {
        size_t rows = 0;
        for (const ExportFile& file : ExportFile::dayFiles()) {
            const auto selected = database.connection().select(
                file.select(), file.rows == ExportFile::Rows::All ? QVariantList{} : range);
            if (!selected) {
                state.SkipWithError("a select failed");
                return;
            }
            rows += static_cast<size_t>(selected->rows.size());
        }
        benchmark::DoNotOptimize(rows);
        QFile::remove(out + QStringLiteral("/ref.zip"));
        QProcess zip;
        zip.setWorkingDirectory(files);
        zip.start(QStringLiteral("zip"), QStringList{QStringLiteral("-q"), out + QStringLiteral("/ref.zip")} + names);
        if (!zip.waitForFinished(60000) || zip.exitCode() != 0) {
            state.SkipWithError("the zip command failed (package zip)");
            return;
        }
    }
    state.counters["archive_bytes"] = QFileInfo(out + QStringLiteral("/ref.zip")).size();
}
BENCHMARK(BM_ZipCommandAndRawSelects)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

} // namespace
} // namespace pdv::bench

int main(int argc, char** argv)
{
    return pdv::bench::runBenchmarks(argc, argv);
}
