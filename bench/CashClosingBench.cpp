// The cash-closing report of a busy day: 1 000 sales of one point of sale
// with 4 items and 2 receivables each, 20 expenses, 10 sellers, on a fresh
// database with every table (embedded engine).
//
// The reference, in the same process, reads the rows the report covers with
// three plain selects (the day's sales, their items, their receivables);
// the report runs eleven grouped queries over the same rows and lays out
// the lines. Quote the ratio of the two.

#include "BenchSupport.h"

#include "cash/CashClosingReport.h"
#include "data/DatabaseSchema.h"
#include "platform/db/Connection.h"

#include <QDate>
#include <QFile>

#include <memory>

namespace pdv::bench {
namespace {

constexpr int kSales = 1000;
constexpr int kCostCentre = 7;
const QDate kDay(2026, 12, 15);

class ClosingDatabase {
public:
    static ClosingDatabase& instance()
    {
        static ClosingDatabase database;
        return database;
    }

    bool ready() const { return m_error.isEmpty(); }
    const QString& error() const { return m_error; }
    Connection& connection() { return *m_connection; }

private:
    ClosingDatabase()
    {
        const QString path = dataFolder() + QStringLiteral("/closing.fdb");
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
        bool ok = run(QStringLiteral("INSERT INTO CTR_CENTROSCUSTO (ID_CENTROCUSTO, TX_TITULO, TP_SITUACAO) VALUES (?, ?, 'A')"),
                      {kCostCentre, QStringLiteral("LOJA CENTRO")});
        const char* forms[] = {"DINHEIRO", "CARTAO CREDITO", "CARTAO DEBITO", "CHEQUE"};
        for (int f = 0; f < 4; ++f)
            ok = ok && run(QStringLiteral("INSERT INTO CTR_FORMASRECEBIMENTO (ID_FORMARECEBIMENTO, TX_DESCRICAO) VALUES (?, ?)"),
                           {f + 1, QLatin1String(forms[f])});
        for (int s = 1; s <= 10; ++s)
            ok = ok && run(QStringLiteral("INSERT INTO STR_VENDEDORES (ID_VENDEDOR, TX_NOME) VALUES (?, ?)"),
                           {s, QStringLiteral("VENDEDOR %1").arg(s)});
        for (int p = 1; p <= 200; ++p)
            ok = ok && run(QStringLiteral("INSERT INTO STR_PRODUTOS (ID_PRODUTO, CD_PRODUTO, TX_DESCRICAO) VALUES (?, ?, ?)"),
                           {p, QStringLiteral("%1").arg(p, 5, 10, QLatin1Char('0')), QStringLiteral("PRODUTO %1").arg(p)});
        const QDateTime day = kDay.startOfDay();
        int item = 0;
        int receivable = 0;
        for (int v = 1; ok && v <= kSales; ++v) {
            const double total = v % 50 == 0 ? -10.0 : 25.0 + v % 7;
            ok = run(QStringLiteral("INSERT INTO STR_VENDAS (ID_VENDA, CD_VENDA, CD_PEDIDO_CLIENTE, TP_VENDA, TP_SITUACAO, "
                                    "VL_TOTAL, PR_DESCONTO, ID_VENDEDOR, NR_ITENS, DT_CAIXA, ID_CENTROCUSTO) "
                                    "VALUES (?, ?, ?, ?, ?, ?, 0, ?, 4, ?, ?)"),
                     {v, QStringLiteral("%1").arg(v, 6, 10, QLatin1Char('0')), QString(),
                      v % 3 ? QStringLiteral("C") : QStringLiteral("B"), v % 40 == 0 ? QStringLiteral("X") : QStringLiteral("E"),
                      total, v % 10 + 1, day, kCostCentre});
            for (int i = 0; ok && i < 4; ++i)
                ok = run(QStringLiteral("INSERT INTO STR_VENDAS_PRODUTOS (ID_ITEM, ID_VENDA, ID_PRODUTO, NR_QUANTIDADE, TP_PRODUTO) "
                                        "VALUES (?, ?, ?, ?, 'P')"),
                         {++item, v, (v * 4 + i) % 200 + 1, total < 0 ? -1.0 : 1.0});
            for (int r = 0; ok && r < 2; ++r)
                ok = run(QStringLiteral("INSERT INTO CTR_RECEBIMENTOS (ID_RECEBIMENTO, TP_RECEBIMENTO, TP_LANCAMENTO, "
                                        "ID_LANCAMENTO, ID_FORMA_DEBITO, VL_DOCUMENTO, DT_EMISSAO, ID_CENTROCUSTO) "
                                        "VALUES (?, 'R', 'STR', ?, ?, ?, ?, ?)"),
                         {++receivable, v, (v + r) % 4 + 1, total / 2, day, kCostCentre});
        }
        for (int e = 1; ok && e <= 20; ++e)
            ok = run(QStringLiteral("INSERT INTO CTR_PAGAMENTOS (ID_PAGAMENTO, TX_DESCRICAO, VL_DOCUMENTO, DT_PAGAMENTO, "
                                    "ID_CENTROCUSTO) VALUES (?, ?, ?, ?, ?)"),
                     {e, QStringLiteral("DESPESA %1").arg(e), 3.5, day, kCostCentre});
        return ok ? c.commit() : (c.rollback(), false);
    }

    std::unique_ptr<Connection> m_connection;
    QString m_error;
};

void BM_ClosingReport(benchmark::State& state)
{
    ClosingDatabase& database = ClosingDatabase::instance();
    if (!database.ready()) {
        state.SkipWithError(qPrintable(database.error()));
        return;
    }
    CashClosingReport::Input input;
    input.date = kDay;
    input.costCentre = kCostCentre;
    input.issuedAt = kDay.startOfDay();
    for (auto _ : state) {
        const auto report = CashClosingReport::Build(database.connection(), input);
        if (!report) {
            state.SkipWithError("the report failed");
            break;
        }
        benchmark::DoNotOptimize(report->lines.size());
    }
}
BENCHMARK(BM_ClosingReport)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

void BM_PlainReadOfTheDay(benchmark::State& state)
{
    ClosingDatabase& database = ClosingDatabase::instance();
    if (!database.ready()) {
        state.SkipWithError(qPrintable(database.error()));
        return;
    }
    const QVariantList params{kDay.startOfDay(), kCostCentre};
    for (auto _ : state) {
        const auto sales = database.connection().select(
            QStringLiteral("SELECT * FROM STR_VENDAS WHERE DT_CAIXA = ? AND ID_CENTROCUSTO = ?"), params);
        const auto items = database.connection().select(
            QStringLiteral("SELECT I.* FROM STR_VENDAS_PRODUTOS I JOIN STR_VENDAS V ON V.ID_VENDA = I.ID_VENDA "
                           "WHERE V.DT_CAIXA = ? AND V.ID_CENTROCUSTO = ?"),
            params);
        const auto receivables = database.connection().select(
            QStringLiteral("SELECT * FROM CTR_RECEBIMENTOS WHERE DT_EMISSAO = ? AND ID_CENTROCUSTO = ?"), params);
        if (!sales || !items || !receivables) {
            state.SkipWithError("the plain read failed");
            break;
        }
        benchmark::DoNotOptimize(sales->rows.size() + items->rows.size() + receivables->rows.size());
    }
}
BENCHMARK(BM_PlainReadOfTheDay)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

} // namespace
} // namespace pdv::bench

int main(int argc, char** argv)
{
    return pdv::bench::runBenchmarks(argc, argv);
}
