// A cashier scanning: 200 bar codes rung into one sale through the sale
// screen's item entry (look-up in a product list of 100 000 products,
// merge check, item post with the store hooks, item and sale totals, the
// sale action log), on the real engine.
//
// The same scans are measured again with a 20 MB action log already in
// place (months of a busy counter): a line of the log must cost the same
// whatever the file's size.
//
// The reference per scan is one plain parameterised INSERT of an item row
// plus one UPDATE of the sale row, each committed on its own: what the
// writes of a scan cost at the least. The three kinds of sale take turns,
// nine sales each; the program prints the median sale's wall and CPU time
// per scan of each and their ratios.

#include "BenchStore.h"
#include "BenchSupport.h"

#include "data/DataModules.h"
#include "data/dtmSistema.h"
#include "data/dtmStore.h"
#include "platform/db/Connection.h"
#include "platform/text/FileScrambler.h"
#include "platform/text/Win1252.h"
#include "sales/SaleItemEntry.h"
#include "sales/SaleTotals.h"

#include <QFile>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <vector>
#include <memory>

namespace pdv::bench {
namespace {

constexpr int kScans = 200;
constexpr int kProducts = 100000;
constexpr int kPlainKeyBase = 100000000;

// Time per scan of one kind of sale, each sale of 200 scans kept apart:
// the summary takes the median sale, so a sale slowed by another program on
// the machine does not move the figure.
struct Measure {
    std::vector<double> wallMs;
    std::vector<double> cpuMs;
    void add(double wallSeconds, double cpuSeconds, int scans)
    {
        wallMs.push_back(wallSeconds / scans * 1000.0);
        cpuMs.push_back(cpuSeconds / scans * 1000.0);
    }
    bool empty() const { return wallMs.empty(); }
    static double median(std::vector<double> values)
    {
        if (values.empty())
            return 0;
        std::sort(values.begin(), values.end());
        const size_t middle = values.size() / 2;
        return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
    }
    double wall() const { return median(wallMs); }
    double cpu() const { return median(cpuMs); }
};
Measure g_entry;
Measure g_plain;
Measure g_largeLog;
constexpr qint64 kLargeLogBytes = 20 * 1024 * 1024;
// Sales of each kind; the kinds take turns, so that a change of load on the
// machine reaches all of them alike.
constexpr int kRounds = 9;

double threadCpuSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

QString barCode(int index)
{
    return QStringLiteral("789%1").arg(index + 1, 10, 10, QLatin1Char('0'));
}

class ScanDatabase {
public:
    // Replaces the action log with `bytes` of scrambled lines.
    bool writeActionLog(qint64 bytes)
    {
        const QByteArray line = Win1252::encode(QStringLiteral(
            "[2026-11-02 09:15:00] Venda: 00012345; NFCe: 000123; Vendendor:VENDEDOR; Ação:Lancou\r\n"));
        QByteArray text;
        text.reserve(bytes + line.size());
        while (text.size() < bytes)
            text += line;
        QFile file(dtmStore::SaleActionLogPath());
        const QByteArray scrambled = FileScrambler(m_shop.sistema().installation().scrambler).scramble(text);
        return file.open(QIODevice::WriteOnly) && file.write(scrambled) == scrambled.size();
    }

    static ScanDatabase& instance()
    {
        static ScanDatabase database;
        return database;
    }

    const QString& error() const { return m_error; }
    const QString& firstMessage() const { return m_shop.firstMessage(); }
    dtmStore& store() { return m_shop.store(); }
    Connection& connection() { return m_shop.connection(); }

    bool newSale()
    {
        Dataset& sale = m_shop.store().tblVendas;
        return sale.append() && sale.field(QStringLiteral("ID_VENDEDOR")).setInteger(1) && sale.post();
    }

    // Scan i of a sale: spread over the list, a few codes twice (merged).
    static QString scanCode(int i) { return barCode((i % 180) * 523 % kProducts); }

    bool scan(int i)
    {
        return m_entry.Enter(scanCode(i), QStringLiteral("1")).outcome == SaleItemEntry::Outcome::Added
               && m_shop.firstMessage().isEmpty();
    }

    bool plainScan(int key, int sale)
    {
        Connection& c = connection();
        return c.execute(QStringLiteral("INSERT INTO STR_VENDAS_PRODUTOS (ID_ITEM, ID_VENDA, ID_PRODUTO, TP_PRODUTO, "
                                        "NR_QUANTIDADE, VL_UNITARIO, VL_SUBTOTAL, VL_DESCONTO, VL_TOTAL, TX_UNIDADE) "
                                        "VALUES (?, ?, ?, 'V', 1, 2.5, 2.5, 0, 2.5, 'UN')"),
                         {key, sale, key % kProducts + 1})
               && c.execute(QStringLiteral("UPDATE STR_VENDAS SET VL_SUBTOTAL = COALESCE(VL_SUBTOTAL, 0) + 2.5, "
                                           "VL_TOTAL = COALESCE(VL_TOTAL, 0) + 2.5, NR_ITENS = COALESCE(NR_ITENS, 0) + 1 WHERE ID_VENDA = ?"),
                            {sale});
    }

private:
    ScanDatabase()
    {
        if (!m_shop.start(dataFolder(), QStringLiteral("sale-scan.fdb"), [this](Connection& c) { return addShop(c); })) {
            m_error = m_shop.error();
            return;
        }
        // Warm-up sale, not measured: builds the list's indexes as the first
        // scans of the day do.
        if (!newSale() || !scan(0))
            m_error = QStringLiteral("the warm-up scan failed: ") + m_shop.firstMessage();
    }

    bool addShop(Connection& c)
    {
        bool ok = c.beginTransaction()
                  && c.execute(QStringLiteral("INSERT INTO STR_CONFIGURACAO (ID_CONFIGURACAO, TP_TABELA) VALUES (1, 'A')"))
                  && c.execute(QStringLiteral("INSERT INTO STR_PONTOSVENDA (ID_PONTOVENDA, TX_NOME, ID_ESTOQUE, "
                                              "TP_VENDA_INICIO, ID_CONTA_CREDITO) VALUES (1, 'CAIXA 1', 1, 'B', 1)"))
                  && c.execute(QStringLiteral("INSERT INTO STR_VENDEDORES (ID_VENDEDOR, TX_NOME, TP_SITUACAO, PR_DESCONTO) "
                                              "VALUES (1, 'VENDEDOR', 'A', 10)"))
                  && c.execute(QStringLiteral("INSERT INTO STR_SERIES (ID_SERIE, CD_SERIE) VALUES (1, 'A-1')"));
        for (int i = 0; ok && i < kProducts; ++i)
            ok = c.execute(QStringLiteral("INSERT INTO STR_PRODUTOS (ID_PRODUTO, CD_PRODUTO, CD_EAN, TX_DESCRICAO, "
                                          "TP_SITUACAO, VL_VENDA_A, TX_UNIDADE_ESTOQUE) VALUES (?, ?, ?, ?, 'A', ?, 'UN')"),
                           {i + 1, QString::number(i + 1).rightJustified(6, QLatin1Char('0')), barCode(i),
                            QStringLiteral("PRODUTO %1").arg(i + 1), 1.0 + (i % 50) * 0.37});
        if (ok && c.commit())
            return true;
        c.rollback();
        return false;
    }

    BenchStore m_shop;
    SaleTotals m_totals{m_shop.modules()};
    SaleItemEntry m_entry{m_shop.modules(), m_totals};
    QString m_error;
};

// Runs `scans` steps as one sale into `measure`; false when a step failed.
template <typename Step>
bool timedSale(Measure& measure, int scans, Step step)
{
    const double cpu = threadCpuSeconds();
    const auto start = std::chrono::steady_clock::now();
    bool ok = true;
    for (int i = 0; ok && i < scans; ++i)
        ok = step(i);
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (ok)
        measure.add(wall, threadCpuSeconds() - cpu, scans);
    return ok;
}

// One round: a sale of 200 scans through the sale entry with a fresh action
// log, the writes of 200 scans as plain statements, and a sale of 200 scans
// with a 20 MB action log already in place (months of a busy counter).
void BM_ScanRounds(benchmark::State& state)
{
    ScanDatabase& db = ScanDatabase::instance();
    if (!db.error().isEmpty()) {
        state.SkipWithError(qPrintable(db.error()));
        return;
    }
    static int key = kPlainKeyBase;
    for (auto _ : state) {
        state.PauseTiming();
        QFile::remove(dtmStore::SaleActionLogPath());
        bool ok = db.newSale();
        state.ResumeTiming();
        ok = ok && timedSale(g_entry, kScans, [&](int i) { return db.scan(i); });

        state.PauseTiming();
        ok = ok && db.newSale();
        const int sale = db.store().tblVendas.field(QStringLiteral("ID_VENDA")).asInteger();
        state.ResumeTiming();
        ok = ok && timedSale(g_plain, kScans, [&](int) { return db.plainScan(key++, sale); });

        state.PauseTiming();
        ok = ok && db.writeActionLog(kLargeLogBytes) && db.newSale();
        state.ResumeTiming();
        ok = ok && timedSale(g_largeLog, kScans, [&](int i) { return db.scan(i); });
        if (!ok) {
            state.SkipWithError(qPrintable(QStringLiteral("a step failed: ") + db.firstMessage()));
            return;
        }
    }
    state.SetItemsProcessed(state.iterations() * kScans * 3);
}
BENCHMARK(BM_ScanRounds)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(kRounds);

} // namespace
} // namespace pdv::bench

int main(int argc, char** argv)
{
    using namespace pdv::bench;
    const int status = runBenchmarks(argc, argv);
    if (g_entry.empty() || g_plain.empty() || g_largeLog.empty())
        return status;
    std::printf("\n%d products, %zu sales of %d scans each kind, median sale, ms per scan\n", kProducts,
                g_entry.wallMs.size(), kScans);
    std::printf("                                      wall      CPU\n");
    std::printf("sale entry (look-up, post, totals)  %7.2f  %7.2f\n", g_entry.wall(), g_entry.cpu());
    std::printf("plain INSERT + UPDATE               %7.2f  %7.2f\n", g_plain.wall(), g_plain.cpu());
    std::printf("sale entry, %lld MB action log      %7.2f  %7.2f\n", kLargeLogBytes / (1024 * 1024),
                g_largeLog.wall(), g_largeLog.cpu());
    std::printf("ratio entry / plain                 %7.2f  %7.2f\n", g_entry.wall() / g_plain.wall(),
                g_entry.cpu() / g_plain.cpu());
    std::printf("ratio large log / fresh log         %7.2f  %7.2f\n", g_largeLog.wall() / g_entry.wall(),
                g_largeLog.cpu() / g_entry.cpu());
    return status;
}
