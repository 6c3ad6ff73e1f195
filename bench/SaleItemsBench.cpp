// Ringing up a sale: 1 000 items appended and posted through the store data
// module's hooks (key from NextKey, copies from the product and the
// configuration, tax amounts, kind and stamps, each post committed alone),
// on a sale with the point of sale's product list open and each product
// found by its code first, as a scan finds it.
//
// The reference is the same 1 000 rows written by plain parameterised
// INSERTs through Connection::execute on the same engine and database, each
// committed on its own: the cost of the writes alone. The program prints
// both and their ratio at the end.

#include "BenchStore.h"
#include "BenchSupport.h"


#include "data/DataModules.h"
#include "data/dtmSistema.h"
#include "data/dtmStore.h"
#include "platform/db/Connection.h"

#include <QFile>

#include <chrono>
#include <ctime>
#include <memory>
#include <vector>

namespace pdv::bench {
namespace {

constexpr int kItems = 1000;
constexpr int kProducts = 2000;
// Keys of the reference rows, far above those the hooks take.
constexpr int kPlainKeyBase = 100000000;

// One written item row: its columns and values, as the hooks left it.
struct Row {
    QString insert;
    QVariantList values;
    int keyColumn = -1;
};

// Wall-clock and processor time (of the whole process, the embedded
// engine's threads included) of every measured iteration. The machines are
// shared and their disks busy, so the processor time is the steadier figure.
struct Measure {
    double seconds = 0;
    double cpuSeconds = 0;
    int runs = 0;

    double msPerRun() const { return seconds / runs * 1000.0; }
    double cpuMsPerRun() const { return cpuSeconds / runs * 1000.0; }
};

struct Timings {
    Measure hooks;
    Measure plain;
};

Timings& timings()
{
    static Timings t;
    return t;
}

// A fresh shop database for every run, with the store module started on it
// and opened as the main window opens it: configuration, point of sale,
// series, salespeople, the product list and the sale datasets.
class SaleItemsDatabase {
public:
    static SaleItemsDatabase& instance()
    {
        static SaleItemsDatabase database;
        return database;
    }

    bool ready() const { return m_error.isEmpty() && m_shop.firstMessage().isEmpty(); }
    QString error() const { return m_error.isEmpty() ? m_shop.firstMessage() : m_error; }
    dtmStore& store() { return m_shop.store(); }
    Connection& connection() { return m_shop.connection(); }
    const QStringList& scans() const { return m_scans; }
    const std::vector<Row>& rows() const { return m_rows; }

    // One sale of kItems items through the hooks; false at the first refusal.
    bool ringUpSale()
    {
        Dataset& sales = store().tblVendas;
        Dataset& items = store().tblVendasProdutos;
        Dataset& products = store().tblProdutos;
        if (!sales.append() || !sales.field(QStringLiteral("ID_VENDEDOR")).setInteger(1))
            return false;
        for (const QString& code : m_scans) {
            if (!products.locate(QStringLiteral("CD_PRODUTO"), code) || !items.append())
                return false;
            const double price = products.field(QStringLiteral("VL_VENDA_A")).asFloat();
            const bool set = items.field(QStringLiteral("TX_UNIDADE")).setString(QStringLiteral("UN"))
                             && items.field(QStringLiteral("NR_QUANTIDADE")).setFloat(1)
                             && items.field(QStringLiteral("VL_UNITARIO")).setFloat(price)
                             && items.field(QStringLiteral("VL_SUBTOTAL")).setFloat(price)
                             && items.field(QStringLiteral("VL_TOTAL")).setFloat(price)
                             && items.field(QStringLiteral("VL_ICMS_BC")).setFloat(price)
                             && items.field(QStringLiteral("PR_ICMS")).setFloat(18);
            if (!set || !items.post())
                return false;
        }
        return sales.post() && m_shop.firstMessage().isEmpty();
    }

    // The kItems rows as plain INSERTs of the same values, each committed on
    // its own; keys from `firstKey` on.
    bool insertPlainRows(int firstKey)
    {
        int key = firstKey;
        for (const Row& row : m_rows) {
            QVariantList values = row.values;
            values[row.keyColumn] = key++;
            if (!connection().execute(row.insert, values))
                return false;
        }
        return true;
    }

    int nextPlainKey = kPlainKeyBase;

private:
    SaleItemsDatabase()
    {
        if (!m_shop.start(dataFolder(), QStringLiteral("sale-items.fdb"), [this](Connection& c) { return addShop(c); })) {
            m_error = m_shop.error();
            return;
        }
        dtmStore& s = m_shop.store();
        for (int i = 0; i < kItems; ++i)
            m_scans << productCode((i * 7919) % kProducts);
        // A first sale, not measured: warms the engine and gives the rows
        // the reference writes.
        if (!ringUpSale() || !captureRows(s.tblVendas.field(QStringLiteral("ID_VENDA")).asInteger()))
            m_error = QStringLiteral("the first sale failed: ") + error();
    }

    static QString productCode(int index) { return QString::number(index + 1).rightJustified(6, QLatin1Char('0')); }

    // Configuration, point of sale, salesperson and products, in one
    // transaction.
    bool addShop(Connection& c)
    {
        bool ok = c.beginTransaction()
                  && c.execute(QStringLiteral("INSERT INTO STR_CONFIGURACAO (ID_CONFIGURACAO, ID_ESTOQUE_VENDA, TP_TABELA, "
                                              "CD_IPI, CD_PIS, CD_COFINS, TP_NFE_TRIBUTOS, NR_NFE_TRIBUTOS) "
                                              "VALUES (1, 1, 'A', '99', '49', '49', 'S', 12.5)"))
                  && c.execute(QStringLiteral("INSERT INTO STR_PONTOSVENDA (ID_PONTOVENDA, TX_NOME, ID_ESTOQUE, "
                                              "TP_VENDA_INICIO, ID_CONTA_CREDITO) VALUES (1, 'CAIXA 1', 1, 'B', 1)"))
                  && c.execute(QStringLiteral("INSERT INTO STR_VENDEDORES (ID_VENDEDOR, TX_NOME, TP_SITUACAO) "
                                              "VALUES (1, 'VENDEDOR', 'A')"))
                  && c.execute(QStringLiteral("INSERT INTO STR_CFOP (ID_CFOP, CD_CFOP, TP_NF) VALUES (1, '5.102', 'S')"));
        for (int i = 0; ok && i < kProducts; ++i) {
            ok = c.execute(QStringLiteral("INSERT INTO STR_PRODUTOS (ID_PRODUTO, CD_PRODUTO, CD_EAN, TX_DESCRICAO, "
                                          "TP_SITUACAO, VL_VENDA_A, CD_CLASSIFICACAO_FISCAL, CD_SITUACAO_TRIBUTARIA, "
                                          "CD_CST, CD_CSOSN, TX_UNIDADE_ESTOQUE) "
                                          "VALUES (?, ?, ?, ?, 'A', ?, '10063021', '000', '000', '102', 'UN')"),
                           {i + 1, productCode(i), QStringLiteral("789%1").arg(i + 1, 10, 10, QLatin1Char('0')),
                            QStringLiteral("PRODUTO %1").arg(i + 1), 1.0 + (i % 50) * 0.37});
        }
        if (ok && c.commit())
            return true;
        c.rollback();
        return false;
    }

    bool captureRows(int sale)
    {
        const auto result = connection().select(
            QStringLiteral("SELECT * FROM STR_VENDAS_PRODUTOS WHERE ID_VENDA = ? ORDER BY ID_ITEM"), {sale});
        if (!result || result->rows.size() != kItems)
            return false;
        for (const QVariantList& values : result->rows) {
            Row row;
            QStringList names;
            QStringList marks;
            for (int i = 0; i < result->columns.size(); ++i) {
                if (values.at(i).isNull())
                    continue;
                if (result->columns.at(i).name == QLatin1String("ID_ITEM"))
                    row.keyColumn = static_cast<int>(row.values.size());
                names << result->columns.at(i).name;
                marks << QStringLiteral("?");
                row.values << values.at(i);
            }
            row.insert = QStringLiteral("INSERT INTO STR_VENDAS_PRODUTOS (%1) VALUES (%2)")
                             .arg(names.join(QLatin1String(", ")), marks.join(QLatin1String(", ")));
            m_rows.push_back(std::move(row));
        }
        return true;
    }

    // No message may appear while measuring: the first one is kept and
    // stops the benchmark.
    BenchStore m_shop;
    QStringList m_scans;
    std::vector<Row> m_rows;
    QString m_error;
};

// Runs `step` once, adding its times to `measure`.
template <typename Step>
bool measured(Measure& measure, Step step)
{
    const auto start = std::chrono::steady_clock::now();
    const std::clock_t cpuStart = std::clock();
    const bool ok = step();
    measure.cpuSeconds += static_cast<double>(std::clock() - cpuStart) / CLOCKS_PER_SEC;
    measure.seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    ++measure.runs;
    return ok;
}

// One iteration: a sale of 1 000 scanned items through the store module.
void BM_SaleItemsThroughStoreHooks(benchmark::State& state)
{
    SaleItemsDatabase& database = SaleItemsDatabase::instance();
    if (!database.ready()) {
        state.SkipWithError(qPrintable(database.error()));
        return;
    }
    for (auto _ : state) {
        const bool ok = measured(timings().hooks, [&] { return database.ringUpSale(); });
        if (!ok) {
            state.SkipWithError(qPrintable(QStringLiteral("a sale item was refused: ") + database.error()));
            break;
        }
    }
    state.SetItemsProcessed(state.iterations() * kItems);
}
BENCHMARK(BM_SaleItemsThroughStoreHooks)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

// One iteration: the same 1 000 rows as plain INSERTs, each committed alone.
void BM_PlainItemInserts(benchmark::State& state)
{
    SaleItemsDatabase& database = SaleItemsDatabase::instance();
    if (!database.ready()) {
        state.SkipWithError(qPrintable(database.error()));
        return;
    }
    for (auto _ : state) {
        const bool ok = measured(timings().plain, [&] { return database.insertPlainRows(database.nextPlainKey); });
        database.nextPlainKey += kItems;
        if (!ok) {
            state.SkipWithError("a plain INSERT failed");
            break;
        }
    }
    state.SetItemsProcessed(state.iterations() * kItems);
}
BENCHMARK(BM_PlainItemInserts)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

} // namespace
} // namespace pdv::bench

int main(int argc, char** argv)
{
    using namespace pdv::bench;
    const int status = runBenchmarks(argc, argv);
    const Timings& t = timings();
    if (t.hooks.runs > 0 && t.plain.runs > 0) {
        std::printf("\n%d items, mean of the measured runs    wall ms   cpu ms\n", kItems);
        std::printf("through the store hooks               %8.0f %8.0f\n", t.hooks.msPerRun(), t.hooks.cpuMsPerRun());
        std::printf("plain parameterised INSERTs           %8.0f %8.0f\n", t.plain.msPerRun(), t.plain.cpuMsPerRun());
        std::printf("ratio hooks / plain                   %8.2f %8.2f\n", t.hooks.msPerRun() / t.plain.msPerRun(),
                    t.hooks.cpuMsPerRun() / t.plain.cpuMsPerRun());
    }
    return status;
}
