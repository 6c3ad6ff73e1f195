// The product list of a point of sale: opening it at start-up and finding
// products in it by bar code as items are rung up, on a shop database of
// 100 000 active products.
//
// The references are isql-fb doing the same work on the same file (the same
// select; the same bar codes looked up with a select each). scripts/bench.sh
// runs them after this program has ended, with the bar-code sample this
// program writes beside the database, and prints the ratios.

#include "BenchSupport.h"

#include "data/DatabaseSchema.h"
#include "platform/db/Connection.h"
#include "platform/db/Dataset.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QElapsedTimer>
#include <QFile>

#include <array>
#include <chrono>
#include <cmath>
#include <memory>
#include <random>
#include <utility>
#include <vector>

namespace pdv::bench {
namespace {

constexpr int kProductCount = 100000;
constexpr int kScanCount = 10000;
// Part of the cache key of the product database, with the schema script:
// change it whenever the generated rows change, so that the next run builds
// the file again instead of measuring stale rows.
constexpr char kDataVersion[] = "product-list-1";
constexpr unsigned kRowSeed = 20261215;
constexpr unsigned kSampleSeed = 4242;

const QString kBarCodeField = QStringLiteral("CD_EAN");

// The select of the product dataset when the shop keeps no stock per point
// of sale: every active product.
QString productListSql()
{
    return QStringLiteral("SELECT * FROM STR_PRODUTOS WHERE TP_SITUACAO = 'A'");
}

// ---------------------------------------------------------------------------
// The rows: what a supermarket or general store keeps for its products.

struct ProductKind {
    const char* name;
    const char* ncm;
    const char* cest; // empty when the item is outside tax substitution
    const char* unit;
    std::array<const char*, 3> sizes;
    std::array<double, 3> sizeFactors; // price of each size against the first
    const char* packUnit;
    int packQuantity;
    const char* cst;   // origin and tax situation
    const char* csosn; // the same for a small-business shop
    double icms;       // ICMS rate on sale; 0 under tax substitution
    double cost;       // typical cost of the first size
    bool weighed;      // sold by weight on the scale
};

const ProductKind kKinds[] = {
    {"ARROZ TIPO 1", "10063021", "", "UN", {"1KG", "2KG", "5KG"}, {1, 1.9, 4.5}, "FD", 10, "000", "102", 7, 4.50, false},
    {"FEIJÃO CARIOCA", "07133399", "", "UN", {"500G", "1KG", "2KG"}, {1, 1.9, 3.7}, "FD", 10, "000", "102", 7, 4.20, false},
    {"AÇÚCAR CRISTAL", "17019900", "", "UN", {"1KG", "2KG", "5KG"}, {1, 1.9, 4.6}, "FD", 10, "000", "102", 7, 3.10, false},
    {"CAFÉ TORRADO E MOÍDO", "09012100", "", "UN", {"250G", "500G", "1KG"}, {1, 1.9, 3.6}, "CX", 20, "000", "102", 7, 8.90, false},
    {"LEITE UHT INTEGRAL", "04012010", "", "UN", {"1L", "1L ZERO LACTOSE", "200ML"}, {1, 1.4, 0.4}, "CX", 12, "000", "102", 7, 3.90, false},
    {"ÓLEO DE SOJA", "15079011", "", "UN", {"900ML", "1,5L", "2L"}, {1, 1.6, 2.1}, "CX", 20, "000", "102", 12, 5.60, false},
    {"MACARRÃO ESPAGUETE", "19021900", "", "UN", {"500G", "1KG", "500G INTEGRAL"}, {1, 1.9, 1.4}, "FD", 20, "000", "102", 12, 2.90, false},
    {"BISCOITO RECHEADO CHOCOLATE", "19053100", "1706200", "UN", {"100G", "140G", "200G"}, {1, 1.3, 1.8}, "CX", 48, "060", "500", 0, 1.80, false},
    {"REFRIGERANTE COLA", "22021000", "0300700", "UN", {"350ML", "600ML", "2L"}, {1, 1.5, 2.8}, "FD", 6, "060", "500", 0, 2.20, false},
    {"CERVEJA PILSEN LATA", "22030000", "0302100", "UN", {"269ML", "350ML", "473ML"}, {1, 1.2, 1.6}, "CX", 12, "060", "500", 0, 2.40, false},
    {"ÁGUA MINERAL SEM GÁS", "22011000", "0300400", "UN", {"500ML", "1,5L", "5L"}, {1, 1.8, 3.9}, "FD", 12, "060", "500", 0, 0.90, false},
    {"SABÃO EM PÓ", "34022000", "1100100", "UN", {"500G", "1KG", "2KG"}, {1, 1.8, 3.4}, "CX", 20, "060", "500", 0, 6.40, false},
    {"DETERGENTE LÍQUIDO NEUTRO", "34022000", "", "UN", {"500ML", "1L", "5L"}, {1, 1.8, 7.5}, "CX", 24, "000", "102", 18, 1.60, false},
    {"SHAMPOO", "33051000", "2002800", "UN", {"200ML", "350ML", "1L"}, {1, 1.5, 3.6}, "CX", 12, "060", "500", 0, 7.50, false},
    {"CREME DENTAL", "33061000", "2003700", "UN", {"50G", "90G", "180G"}, {1, 1.6, 2.9}, "CX", 12, "060", "500", 0, 2.90, false},
    {"PAPEL HIGIÊNICO FOLHA DUPLA", "48181000", "", "PCT", {"4 ROLOS", "12 ROLOS", "16 ROLOS"}, {1, 2.8, 3.6}, "FD", 8, "000", "102", 18, 5.90, false},
    {"FARINHA DE TRIGO", "11010010", "", "UN", {"1KG", "5KG", "1KG INTEGRAL"}, {1, 4.6, 1.3}, "FD", 10, "000", "102", 7, 3.30, false},
    {"MOLHO DE TOMATE TRADICIONAL", "21032010", "1703200", "UN", {"300G", "340G", "520G"}, {1, 1.1, 1.6}, "CX", 24, "060", "500", 0, 1.70, false},
    {"SARDINHA EM ÓLEO", "16041310", "1703700", "UN", {"125G", "250G", "125G C/ TOMATE"}, {1, 1.9, 1.05}, "CX", 50, "060", "500", 0, 3.40, false},
    {"CHOCOLATE AO LEITE", "18063210", "1700200", "UN", {"25G", "90G", "170G"}, {1, 3.1, 5.4}, "CX", 20, "060", "500", 0, 1.20, false},
    {"QUEIJO MUSSARELA", "04069010", "", "KG", {"FATIADO", "PEÇA", "RALADO"}, {1, 0.9, 1.2}, "PC", 1, "000", "102", 7, 32.90, true},
    {"BANANA PRATA", "08039000", "", "KG", {"", "CLIMATIZADA", "ORGÂNICA"}, {1, 1.1, 1.8}, "CX", 1, "000", "102", 0, 4.10, true},
    {"PARAFUSO SEXTAVADO ZINCADO", "73181500", "1000600", "UN", {"1/4 X 1\"", "5/16 X 2\"", "3/8 X 3\""}, {1, 1.7, 2.9}, "CX", 100, "060", "500", 0, 0.35, false},
    {"LÂMPADA LED BULBO", "85395200", "1200100", "UN", {"9W", "12W", "15W"}, {1, 1.3, 1.6}, "CX", 10, "060", "500", 0, 6.80, false},
};

const char* const kBrands[] = {"BOA SAFRA", "DONA CLARA", "SÃO JORGE", "PRIMOR", "ESTRELA DO SUL",
                               "BOM GOSTO", "NOVA ERA", "TRÊS PALMEIRAS", "VALE VERDE", "SERRANA"};

// A valid-looking EAN-13: Brazil's GS1 prefix, nine digits spread so that
// neighbouring products do not get neighbouring codes, and the check digit.
// Unique for every index below 126 000.
QString barCode(int index)
{
    const qint64 item = (static_cast<qint64>(index) * 7919 + 104729) % 1000000000;
    QString digits = QStringLiteral("789") + QString::number(item).rightJustified(9, QLatin1Char('0'));
    int sum = 0;
    for (int i = 0; i < 12; ++i)
        sum += digits.at(i).digitValue() * (i % 2 == 0 ? 1 : 3);
    digits += QChar(u'0' + (10 - sum % 10) % 10);
    return digits;
}

double cents(double value)
{
    return std::round(value * 100.0) / 100.0;
}

using Column = std::pair<const char*, QVariant>;

// The columns of product number `index` (0-based), a real shop's way:
// codes, descriptions, tax codes, units, cost and the six price tables.
std::vector<Column> productRow(int index, std::mt19937& random)
{
    constexpr int kindCount = static_cast<int>(std::size(kKinds));
    constexpr int brandCount = static_cast<int>(std::size(kBrands));
    const int kindIndex = index % kindCount;
    const ProductKind& kind = kKinds[kindIndex];
    const int brandIndex = static_cast<int>(random() % brandCount);
    const int size = static_cast<int>(random() % 3);
    std::uniform_real_distribution<double> spread(0.85, 1.25);
    std::uniform_real_distribution<double> margin(25.0, 60.0);

    const QString description = QStringLiteral("%1 %2 %3")
                                    .arg(QString::fromUtf8(kind.name), QString::fromUtf8(kBrands[brandIndex]),
                                         QString::fromUtf8(kind.sizes[static_cast<size_t>(size)]))
                                    .trimmed();
    const double purchase = cents(kind.cost * kind.sizeFactors[static_cast<size_t>(size)] * spread(random));
    const double cost = cents(purchase * 1.04); // freight and other costs on top
    const double marginA = cents(margin(random));
    const std::array<double, 6> margins = {marginA, marginA - 5, marginA - 10, marginA + 10, marginA + 15, marginA - 15};
    const QDateTime registered(QDate(2019, 3, 1).addDays(index % 2000), QTime(9, 0).addSecs(index % 28800));
    const QDateTime updated(QDate(2026, 11, 1).addDays(index % 30), QTime(8, 0).addSecs(index % 36000));
    const QString unit = QString::fromUtf8(kind.unit);

    std::vector<Column> row = {
        {"ID_PRODUTO", index + 1},
        {"CD_PRODUTO", QString::number(index + 1).rightJustified(5, QLatin1Char('0'))},
        {"CD_EAN", barCode(index)},
        {"TX_DESCRICAO", description},
        {"TX_DESCRICAO_REDUZIDA", description.left(40)},
        {"TP_SITUACAO", QStringLiteral("A")},
        {"TP_PRODUTO", QStringLiteral("R")},
        {"ID_GRUPO", kindIndex + 1},
        {"ID_CLASSE", kindIndex / 4 + 1},
        {"ID_FABRICANTE", brandIndex + 1},
        {"CD_PRODUTO_FABRICANTE", QStringLiteral("%1-%2").arg(brandIndex + 1, 3, 10, QLatin1Char('0')).arg(index % 9973)},
        {"CD_CLASSIFICACAO_FISCAL", QString::fromUtf8(kind.ncm)},
        {"CD_CEST", *kind.cest ? QVariant(QString::fromUtf8(kind.cest)) : QVariant()},
        {"CD_SITUACAO_TRIBUTARIA", QString::fromUtf8(kind.cst)},
        {"CD_CST", QString::fromUtf8(kind.cst).mid(1)},
        {"CD_CSOSN", QString::fromUtf8(kind.csosn)},
        {"TP_ICMS_VENDA", kind.icms > 0 ? QStringLiteral("S") : QStringLiteral("N")},
        {"PR_ICMS_VENDA", kind.icms},
        {"PR_ICMS_COMPRA", kind.icms},
        {"TX_UNIDADE_ESTOQUE", unit},
        {"TX_UNIDADE_EMBALAGEM", QString::fromUtf8(kind.packUnit)},
        {"NR_QUANTIDADE_EMBALAGEM", static_cast<double>(kind.packQuantity)},
        {"TX_UNIDADE_COMPRA", QString::fromUtf8(kind.packUnit)},
        {"NR_FATOR_COMPRA", static_cast<double>(kind.packQuantity)},
        {"TP_FATOR_COMPRA", QStringLiteral("M")},
        {"NR_DECIMAIS", kind.weighed ? 3 : 0},
        {"TP_BALANCA", kind.weighed ? QStringLiteral("S") : QStringLiteral("N")},
        {"TP_ESTOQUE", QStringLiteral("N")},
        {"TP_CALCULO", QStringLiteral("N")},
        {"TP_VENDAS", QStringLiteral("S")},
        {"TP_COMPRAS", QStringLiteral("S")},
        {"VL_COMPRA", purchase},
        {"VL_FRETE", cents(purchase * 0.03)},
        {"VL_OUTROS", cents(purchase * 0.01)},
        {"VL_CUSTO", cost},
        {"DT_CUSTO", updated},
        {"PR_MARGEM_A", margins[0]},
        {"PR_MARGEM_B", margins[1]},
        {"PR_MARGEM_C", margins[2]},
        {"PR_MARGEM_D", margins[3]},
        {"PR_MARGEM_E", margins[4]},
        {"PR_MARGEM_F", margins[5]},
        {"VL_VENDA_A", cents(cost * (1 + margins[0] / 100))},
        {"VL_VENDA_B", cents(cost * (1 + margins[1] / 100))},
        {"VL_VENDA_C", cents(cost * (1 + margins[2] / 100))},
        {"VL_VENDA_D", cents(cost * (1 + margins[3] / 100))},
        {"VL_VENDA_E", cents(cost * (1 + margins[4] / 100))},
        {"VL_VENDA_F", cents(cost * (1 + margins[5] / 100))},
        {"TX_LOCALIZACAO", QStringLiteral("CORREDOR %1 PRATELEIRA %2").arg(kindIndex / 2 + 1).arg(size + 1)},
        {"DT_CADASTRO", registered},
        {"ID_USUARIO", 1},
        {"DT_ATUALIZACAO", updated},
    };
    return row;
}

QString insertSql(const std::vector<Column>& row)
{
    QStringList names;
    QStringList marks;
    for (const Column& c : row) {
        names << QString::fromLatin1(c.first);
        marks << QStringLiteral("?");
    }
    return QStringLiteral("INSERT INTO STR_PRODUTOS (%1) VALUES (%2)").arg(names.join(QStringLiteral(", ")),
                                                                           marks.join(QStringLiteral(", ")));
}

// The bar codes a day of sales scans: products drawn at random (repeats
// included), always the same draw so that runs and the reference agree.
QStringList barCodeSample()
{
    std::mt19937 random(kSampleSeed);
    std::uniform_int_distribution<int> product(0, kProductCount - 1);
    QStringList codes;
    codes.reserve(kScanCount);
    for (int i = 0; i < kScanCount; ++i)
        codes << barCode(product(random));
    return codes;
}

// ---------------------------------------------------------------------------

// The benchmark's shop database with its products, built the first time
// (or when the rows or the schema changed) and kept in the data folder;
// open on one connection for the whole run, its pages warmed by one read of
// the product list, as the reference warms isql-fb's.
class ProductDatabase {
public:
    static ProductDatabase& instance()
    {
        static ProductDatabase database;
        return database;
    }

    bool ready() const { return m_error.isEmpty(); }
    const QString& error() const { return m_error; }
    Connection& connection() { return m_connection; }
    const QStringList& sample() const { return m_sample; }

    // The product list opened once and kept, its bar-code index already
    // built; null when it does not open.
    Dataset* indexedProductList()
    {
        if (!m_indexedList) {
            auto list = std::make_unique<Dataset>(m_connection, QStringLiteral("tblProdutos"));
            list->setSql(productListSql());
            if (!list->open() || !list->locate(kBarCodeField, m_sample.first()))
                return nullptr;
            m_indexedList = std::move(list);
        }
        return m_indexedList.get();
    }

private:
    ProductDatabase()
    {
        const QString folder = dataFolder();
        const QString path = folder + QStringLiteral("/products.fdb");
        if (!ensureBuilt(path))
            return;
        m_sample = barCodeSample();
        if (!writeLines(folder + QStringLiteral("/barcodes.txt"), m_sample)) {
            m_error = QStringLiteral("cannot write the bar-code sample in ") + folder;
            return;
        }
        ConnectionOptions options;
        options.databaseName = path;
        m_connection.setOptions(options);
        if (!m_connection.open()) {
            m_error = QStringLiteral("cannot open ") + path + QStringLiteral(": ") + m_connection.lastError().text();
            return;
        }
        Dataset warmUp(m_connection);
        warmUp.setSql(productListSql());
        if (!warmUp.open() || warmUp.recordCount() != kProductCount)
            m_error = QStringLiteral("the product list of ") + path + QStringLiteral(" does not hold the products");
    }

    static QByteArray stamp()
    {
        return QByteArray(kDataVersion) + ':'
               + QCryptographicHash::hash(DatabaseSchema::shopScript().toUtf8(), QCryptographicHash::Sha1).toHex();
    }

    bool ensureBuilt(const QString& path)
    {
        QFile stampFile(path + QStringLiteral(".stamp"));
        if (QFile::exists(path) && stampFile.open(QIODevice::ReadOnly) && stampFile.readAll() == stamp())
            return true;
        stampFile.close();
        QFile::remove(stampFile.fileName());
        QFile::remove(path);
        note(QStringLiteral("Building %1 with %2 products (once; kept for the next runs)...").arg(path).arg(kProductCount));
        QElapsedTimer timer;
        timer.start();
        if (!build(path)) {
            QFile::remove(path);
            return false;
        }
        if (!stampFile.open(QIODevice::WriteOnly | QIODevice::Truncate) || stampFile.write(stamp()) < 0) {
            m_error = QStringLiteral("cannot write ") + stampFile.fileName();
            return false;
        }
        note(QStringLiteral("Built in %1 s.").arg(timer.elapsed() / 1000.0, 0, 'f', 1));
        return true;
    }

    // All the products go in one transaction through one parameterised
    // INSERT, which the connection prepares once and runs for every row.
    bool build(const QString& path)
    {
        ConnectionOptions options;
        options.databaseName = path;
        Connection c(options);
        if (!c.create() || !DatabaseSchema::createShopTables(c) || !c.beginTransaction()) {
            m_error = QStringLiteral("cannot create ") + path + QStringLiteral(": ") + c.lastError().text();
            return false;
        }
        std::mt19937 random(kRowSeed);
        QString sql;
        QVariantList values;
        for (int index = 0; index < kProductCount; ++index) {
            const std::vector<Column> row = productRow(index, random);
            if (sql.isEmpty())
                sql = insertSql(row);
            values.clear();
            for (const Column& column : row)
                values << column.second;
            if (!c.execute(sql, values)) {
                m_error = QStringLiteral("cannot insert product %1: %2").arg(index + 1).arg(c.lastError().text());
                c.rollback();
                return false;
            }
        }
        if (!c.commit()) {
            m_error = QStringLiteral("cannot commit the products: ") + c.lastError().text();
            return false;
        }
        c.close();
        return true;
    }

    Connection m_connection;
    QStringList m_sample;
    QString m_error;
    std::unique_ptr<Dataset> m_indexedList; // declared last: it goes before the connection
};

bool prepared(benchmark::State& state, ProductDatabase& database)
{
    if (database.ready())
        return true;
    state.SkipWithError(qPrintable(database.error()));
    return false;
}

// Every bar code of the sample located in `products`; false at the first
// one not found, which would make the measure meaningless.
bool scanSample(Dataset& products, const QStringList& codes)
{
    for (const QString& code : codes) {
        if (!products.locate(kBarCodeField, code))
            return false;
    }
    return true;
}

// ---------------------------------------------------------------------------
// (a) Opening the product list: the select of every active product read
// into a Dataset on the open connection, as the point of sale does at
// start-up (100 000 rows, every column of STR_PRODUTOS). Closing the dataset
// (freeing the rows) is left out of the measure.
void BM_OpenProductList(benchmark::State& state)
{
    ProductDatabase& database = ProductDatabase::instance();
    if (!prepared(state, database))
        return;
    Dataset products(database.connection(), QStringLiteral("tblProdutos"));
    products.setSql(productListSql());
    for (auto _ : state) {
        const bool opened = products.open();
        state.PauseTiming();
        const int rows = products.recordCount();
        products.close();
        state.ResumeTiming();
        if (!opened || rows != kProductCount) {
            state.SkipWithError("the product list did not open with every product");
            break;
        }
    }
    state.SetItemsProcessed(state.iterations() * kProductCount);
}
BENCHMARK(BM_OpenProductList)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);

// (b) The 10 000 bar codes of the sample located in a freshly opened list,
// the first locate building the bar-code index on the 100 000 loaded rows:
// the figure compared with isql-fb's 10 000 selects. Reopening the list
// stays outside the measure. The first scan alone is reported too
// ("first_scan_ms"): the wait the cashier sees on the first item of the day.
void BM_ScanBarCodesWithIndexBuild(benchmark::State& state)
{
    ProductDatabase& database = ProductDatabase::instance();
    if (!prepared(state, database))
        return;
    Dataset products(database.connection(), QStringLiteral("tblProdutos"));
    products.setSql(productListSql());
    const QStringList& sample = database.sample();
    const QStringList rest = sample.mid(1);
    double firstScanMs = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const bool opened = products.open();
        state.ResumeTiming();
        const auto start = std::chrono::steady_clock::now();
        const bool first = opened && products.locate(kBarCodeField, sample.first());
        firstScanMs += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        if (!first || !scanSample(products, rest)) {
            state.SkipWithError("a bar code of the sample was not found");
            break;
        }
    }
    state.SetItemsProcessed(state.iterations() * kScanCount);
    state.counters["first_scan_ms"] = benchmark::Counter(firstScanMs, benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_ScanBarCodesWithIndexBuild)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);

// (b) without the index build: the same 10 000 scans once the index exists,
// the cost of every scan after the first of the day.
void BM_ScanBarCodesIndexReady(benchmark::State& state)
{
    ProductDatabase& database = ProductDatabase::instance();
    if (!prepared(state, database))
        return;
    Dataset* products = database.indexedProductList();
    if (!products) {
        state.SkipWithError("the product list did not open");
        return;
    }
    for (auto _ : state) {
        if (!scanSample(*products, database.sample())) {
            state.SkipWithError("a bar code of the sample was not found");
            break;
        }
    }
    state.SetItemsProcessed(state.iterations() * kScanCount);
}
BENCHMARK(BM_ScanBarCodesIndexReady)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(1.0);

} // namespace
} // namespace pdv::bench

int main(int argc, char** argv)
{
    return pdv::bench::runBenchmarks(argc, argv);
}
