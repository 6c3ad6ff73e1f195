// The product search window on a catalogue of 100 000 products: the first
// product for a prefix the cashier types, and the ordering built when the
// window opens or the searched field changes.
//
// The reference is isql-fb running the same select on a copy of the same
// database: the first active product whose description starts with the
// prefix (capitals not mattering), in description order. Its figure is the
// time of a script of those selects less the time of an empty script,
// divided by the number of selects; the ratio is printed at the end.

#include "BenchStore.h"
#include "BenchSupport.h"

#include "stock/ProductSearch.h"

#include <QElapsedTimer>
#include <QFile>

#include <random>

namespace pdv::bench {
namespace {

constexpr int kProducts = 100000;
constexpr int kPrefixes = 1000;
constexpr int kIsqlSelects = 100;
constexpr unsigned kSeed = 20261215;

const char* const kNouns[] = {"PARAFUSO", "PORCA", "ARRUELA", "MARTELO", "ALICATE", "CHAVE", "TORNEIRA", "REGISTRO",
                              "LAMPADA", "TOMADA", "INTERRUPTOR", "FITA", "COLA", "TINTA", "PINCEL", "ROLO",
                              "LIXA", "SERROTE", "TRENA", "NIVEL", "BROCA", "DISCO", "MANGUEIRA", "CANO"};
const char* const kQualities[] = {"SEXTAVADO", "ALLEN", "INOX", "GALVANIZADO", "BRANCO", "PRETO", "AZUL", "REFORCADO",
                                  "PROFISSIONAL", "ECONOMICO", "ACRILICO", "METALICO", "FLEXIVEL", "DUPLO"};

double g_isqlMsPerSelect = 0;
double g_oursUsPerSearch = 0;

class SearchDatabase {
public:
    static SearchDatabase& instance()
    {
        static SearchDatabase db;
        return db;
    }

    const QString& error() const { return m_error; }
    dtmStore& store() { return m_shop.store(); }
    const QStringList& prefixes() const { return m_prefixes; }
    QString path() const { return dataFolder() + QStringLiteral("/product-search.fdb"); }

private:
    SearchDatabase()
    {
        if (!m_shop.start(dataFolder(), QStringLiteral("product-search.fdb"), [this](Connection& c) { return addShop(c); }))
            m_error = m_shop.error();
    }

    static QString description(std::mt19937& random, int i)
    {
        const auto noun = kNouns[random() % std::size(kNouns)];
        const auto quality = kQualities[random() % std::size(kQualities)];
        return QStringLiteral("%1 %2 %3MM REF%4").arg(QLatin1String(noun), QLatin1String(quality)).arg(random() % 40 + 1).arg(i);
    }

    bool addShop(Connection& c)
    {
        std::mt19937 random(kSeed);
        bool ok = c.beginTransaction()
                  && c.execute(QStringLiteral("INSERT INTO STR_CONFIGURACAO (ID_CONFIGURACAO, TP_TABELA) VALUES (1, 'A')"))
                  && c.execute(QStringLiteral("INSERT INTO STR_PONTOSVENDA (ID_PONTOVENDA, TX_NOME, TP_TABELA_A) "
                                              "VALUES (1, 'CAIXA 1', 'S')"));
        for (int i = 0; ok && i < kProducts; ++i) {
            const QString text = description(random, i);
            if (i % (kProducts / kPrefixes) == 0)
                m_prefixes << text.left(3 + static_cast<int>(random() % 6)).toLower();
            ok = c.execute(QStringLiteral("INSERT INTO STR_PRODUTOS (ID_PRODUTO, CD_PRODUTO, CD_EAN, TX_DESCRICAO, "
                                          "TP_SITUACAO, VL_VENDA_A) VALUES (?, ?, ?, ?, 'A', ?)"),
                           {i + 1, QString::number(i + 1).rightJustified(6, QLatin1Char('0')),
                            QStringLiteral("789%1").arg(i + 1, 10, 10, QLatin1Char('0')), text, 1.0 + (i % 50) * 0.37});
        }
        if (ok && c.commit())
            return true;
        c.rollback();
        return false;
    }

    BenchStore m_shop;
    QStringList m_prefixes;
    QString m_error;
};

// isql-fb: the selects of the first `kIsqlSelects` prefixes, on a copy of
// the database (the embedded engine of this program holds the file).
void BM_IsqlFirstProductForPrefix(benchmark::State& state)
{
    SearchDatabase& db = SearchDatabase::instance();
    if (!db.error().isEmpty()) {
        state.SkipWithError(qPrintable(db.error()));
        return;
    }
    const QString copy = dataFolder() + QStringLiteral("/product-search-isql.fdb");
    QFile::remove(copy);
    if (!QFile::copy(db.path(), copy)) {
        state.SkipWithError("the database could not be copied for isql-fb");
        return;
    }
    QStringList selects{QStringLiteral("SET LIST ON;")};
    for (int i = 0; i < kIsqlSelects; ++i)
        selects << QStringLiteral("SELECT FIRST 1 ID_PRODUTO, CD_PRODUTO, TX_DESCRICAO FROM STR_PRODUTOS WHERE TP_SITUACAO = 'A' "
                                  "AND UPPER(TX_DESCRICAO) STARTING WITH '%1' ORDER BY TX_DESCRICAO;")
                       .arg(db.prefixes().at(i).toUpper());
    const QString full = dataFolder() + QStringLiteral("/product-search-full.sql");
    const QString base = dataFolder() + QStringLiteral("/product-search-base.sql");
    if (!writeLines(full, selects) || !writeLines(base, {QStringLiteral("SET LIST ON;")})) {
        state.SkipWithError("the isql-fb scripts could not be written");
        return;
    }
    auto run = [&](const QString& script, double& ms) {
        QElapsedTimer timer;
        timer.start();
        const QString failed = runCommand(QStringLiteral("isql-fb"),
                                          {QStringLiteral("-q"), QStringLiteral("-bail"), QStringLiteral("-user"),
                                           QStringLiteral("SYSDBA"), QStringLiteral("-ch"), QStringLiteral("WIN1252"),
                                           QStringLiteral("-i"), script, copy});
        ms = timer.nsecsElapsed() / 1e6;
        return failed;
    };
    for (auto _ : state) {
        double fullMs = 0, baseMs = 0;
        QString failed = run(base, baseMs);
        if (failed.isEmpty())
            failed = run(full, fullMs);
        if (!failed.isEmpty()) {
            state.SkipWithError(qPrintable(failed));
            return;
        }
        const double perSelect = std::max(0.0, fullMs - baseMs) / kIsqlSelects;
        g_isqlMsPerSelect = perSelect;
        state.SetIterationTime(perSelect / 1000.0);
    }
    QFile::remove(copy);
}
BENCHMARK(BM_IsqlFirstProductForPrefix)->Unit(benchmark::kMicrosecond)->UseManualTime()->Iterations(3);

// The ordering of the list by description, as the window builds it when it
// opens (the cost of the first keystroke's preparation).
void BM_SearchOrderByDescription(benchmark::State& state)
{
    SearchDatabase& db = SearchDatabase::instance();
    if (!db.error().isEmpty()) {
        state.SkipWithError(qPrintable(db.error()));
        return;
    }
    ProductSearch search(db.store().tblProdutos);
    for (auto _ : state)
        search.setField(ProductSearch::Field::Description);
    if (search.rowCount() != kProducts)
        state.SkipWithError("the product list does not hold every product");
}
BENCHMARK(BM_SearchOrderByDescription)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

// The first product for a typed prefix, as the window finds it.
void BM_SearchFirstProductForPrefix(benchmark::State& state)
{
    SearchDatabase& db = SearchDatabase::instance();
    if (!db.error().isEmpty()) {
        state.SkipWithError(qPrintable(db.error()));
        return;
    }
    ProductSearch search(db.store().tblProdutos);
    search.setField(ProductSearch::Field::Description);
    const QStringList& prefixes = db.prefixes();
    int found = 0;
    QElapsedTimer timer;
    timer.start();
    for (auto _ : state) {
        found = 0;
        for (const QString& prefix : prefixes)
            found += search.Find(prefix) >= 0 ? 1 : 0;
    }
    const double usPerSearch = timer.nsecsElapsed() / 1e3 / (static_cast<double>(state.iterations()) * prefixes.size());
    if (found != prefixes.size())
        state.SkipWithError("a typed prefix found no product");
    state.SetItemsProcessed(state.iterations() * prefixes.size());
    g_oursUsPerSearch = usPerSearch; // the last run is the measured one
}
BENCHMARK(BM_SearchFirstProductForPrefix)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
} // namespace pdv::bench

int main(int argc, char** argv)
{
    using namespace pdv::bench;
    const int result = runBenchmarks(argc, argv);
    if (g_isqlMsPerSelect > 0 && g_oursUsPerSearch > 0)
        note(QStringLiteral("first product for a typed prefix: ours %1 us, isql-fb %2 us a select, isql-fb/ours %3")
                 .arg(g_oursUsPerSearch, 0, 'f', 2)
                 .arg(g_isqlMsPerSelect * 1000, 0, 'f', 0)
                 .arg(g_isqlMsPerSelect * 1000 / g_oursUsPerSearch, 0, 'f', 0));
    return result;
}
