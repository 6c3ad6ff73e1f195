/*
 * Follows product labels from the marked rows in the database to the printed sheet.
 * ProductLabels::Build turns marked products into one row per label position, with blank rows up
 * to the start position; Layout and ReportEngine place those rows on the page. The window tests
 * add marking, clearing and row colours, and write the report to a PDF whose bar codes are read
 * back by external programs. Products and lots must be inserted before labels are built or the
 * window is opened.
 */
#include "../data/StoreFixture.h"

#include "db/ViewedReport.h"

#include "stock/ProductLabels.h"
#include "stock/impEtiquetasProdutos.h"

#include "platform/report/ReportEngine.h"

#include <QDir>
#include <QProcess>
#include <QTableView>
#include <QTemporaryDir>

namespace pdv::test {
namespace {

class ProductLabelsTest : public StoreFixture {
protected:
    void SetUp() override
    {
        StoreFixture::SetUp();
        ASSERT_TRUE(insert(QStringLiteral("STR_FABRICANTES"),
                           {{"ID_FABRICANTE", 7}, {"CD_FABRICANTE", QStringLiteral("F07")}, {"TX_NOME", QStringLiteral("ACME")}}));
    }

    // A product with a key of our own, marked for `labels` labels.
    void addMarked(int id, const QString& code, const QVariant& labels, Columns columns = {})
    {
        ASSERT_TRUE(insert(QStringLiteral("STR_PRODUTOS"), {{"ID_PRODUTO", id},
                                                            {"CD_PRODUTO", code},
                                                            {"TX_DESCRICAO", QStringLiteral("PRODUTO ") + code},
                                                            {"TP_SITUACAO", QStringLiteral("A")},
                                                            {"TP_IMPRIMIR", QStringLiteral("S")},
                                                            {"NR_ETIQUETAS", labels}}));
        // Sets the extra columns after the insert. The column name has to go into the SQL text,
        // since a placeholder can stand just for a value.
        for (const auto& [name, value] : columns)
            ASSERT_TRUE(sql(QStringLiteral("UPDATE STR_PRODUTOS SET %1 = ? WHERE ID_PRODUTO = ?").arg(QLatin1String(name)),
                            {value, id}));
    }

    // The manufacturing date follows from the lot's key: lot 1 gets 1 March 2026, lot 2 gets 2
    // March. The tests use this to tell which lot a label came from.
    void addLot(int product, int id, const QString& code, bool marked, const QStringList& serials = {})
    {
        ASSERT_TRUE(insert(QStringLiteral("STR_PRODUTOS_LOTES"), {{"ID_LOTE", id},
                                                                  {"ID_PRODUTO", product},
                                                                  {"CD_LOTE", code},
                                                                  {"DT_FABRICACAO", QDate(2026, 3, 1).addDays(id - 1).startOfDay()},
                                                                  {"TX_VALIDADE", QStringLiteral("12/2027")},
                                                                  {"TP_IMPRIMIR", marked ? QStringLiteral("S") : QStringLiteral("N")}}));
        // Serial keys are the lot's key times 100 plus the index, so lot 3 starts at 300. They
        // stay distinct for up to 100 serials per lot.
        for (int i = 0; i < serials.size(); ++i)
            ASSERT_TRUE(insert(QStringLiteral("STR_PRODUTOS_SERIES"),
                               {{"ID_SERIE", id * 100 + i}, {"ID_PRODUTO", product}, {"ID_LOTE", id}, {"CD_SERIE", serials[i]}}));
    }

    // When building fails, the failure is recorded and an empty table with the usual fields is
    // returned, so the caller can go on reading columns.
    ReportMemoryTable labels(int start = 1)
    {
        const auto rows = ProductLabels::Build(sistema->connection(), start);
        EXPECT_TRUE(rows);
        return rows ? *rows : ReportMemoryTable(ProductLabels::Fields);
    }

    // One field over all rows as text; an empty value becomes an empty string.
    static QStringList column(const ReportMemoryTable& rows, const char* field)
    {
        QStringList values;
        for (int row = 0; row < rows.rowCount(); ++row)
            values << rows.value(row, QLatin1String(field)).toString();
        return values;
    }
};

TEST_F(ProductLabelsTest, EachLabelCarriesTheReadyMadeCodesOfItsProductAndLot)
{
    addMarked(42, QStringLiteral("AB-123"), 1,
              {{"VL_VENDA_A", 12.5}, {"VL_VENDA_B", 0.29}, {"VL_VENDA_C", 1.1}, {"ID_FABRICANTE", 7},
               {"CD_EAN", QStringLiteral("7890000000017")}, {"TX_DESCRICAO_REDUZIDA", QStringLiteral("AB CURTO")}});
    // The marked lot comes second on purpose: the label of product 42 has to prefer it to the
    // first lot.
    addLot(42, 1, QStringLiteral("L1"), false);
    addLot(42, 2, QStringLiteral("L7"), true);
    addMarked(43, QStringLiteral("77"), 1, {{"VL_VENDA_A", 3}}); // without lots
    addMarked(44, QStringLiteral("X9"), 1);                      // lots, none marked
    // None of this product's lots is marked, so its label falls back on the first one, M3, for the
    // codes and the serial, but leaves the lot field itself blank.
    addLot(44, 3, QStringLiteral("M3"), false, {QStringLiteral("S-31")});
    addLot(44, 4, QStringLiteral("M4"), false);

    const ReportMemoryTable rows = labels();
    ASSERT_EQ(rows.rowCount(), 3);
    // The composed codes, traced for product 42, code AB-123, lot L7, price 12.50. Code 03 is 98
    // and the key in five digits: 9800042. Code 04 is 99, the key and the lot padded to five
    // places: 99 00042 000L7. Code 05 is the product code and the price in cents, with at least
    // three digits: AB-123-1250, or X9-000 without a price. Code 06 is the digits of the product
    // code and the lot padded to six places: 123 0000L7. Without a lot the padding is all zeros.
    const struct {
        const char* field;
        QStringList values; // in description order: products 77, AB-123, X9
    } expected[] = {
        {"TX_CODIGO_01", {"77", "AB-123", "X9"}},
        {"TX_CODIGO_02", {"", "7890000000017", ""}},
        {"TX_CODIGO_03", {"9800043", "9800042", "9800044"}},
        {"TX_CODIGO_04", {"990004300000", "9900042000L7", "9900044000M3"}},
        {"TX_CODIGO_05", {"77-300", "AB-123-1250", "X9-000"}},
        {"TX_CODIGO_06", {"77000000", "1230000L7", "90000M3"}},
        {"TX_VENDA_A", {"300", "1250", "0"}},
        {"TX_VENDA_B", {"0", "29", "0"}}, // 0,29 x 100 is 28,999... as a double
        {"TX_VENDA_C", {"0", "110", "0"}},
        {"CD_LOTE", {"", "L7", ""}},           // only a marked lot shows
        {"TX_VALIDADE", {"", "12/2027", ""}},
        {"CD_SERIE", {"", "", "S-31"}},        // the first lot's serials
        {"CD_BARRAS", {"77", "AB-123", "X9"}},
        {"CD_FABRICANTE", {"", "F07", ""}},
        {"TX_FABRICANTE", {"", "ACME", ""}},
        {"TX_DESCRICAO_REDUZIDA", {"PRODUTO 77", "AB CURTO", "PRODUTO X9"}},
    };
    // Fields not filled in stay blank, except the short description, which falls back on the full
    // one.
    for (const auto& e : expected) {
        SCOPED_TRACE(e.field);
        EXPECT_EQ(column(rows, e.field), e.values);
    }
    // Row 1 is product 42, and 2 March is the date of its marked lot 2, not of lot 1.
    EXPECT_EQ(rows.value(1, QStringLiteral("DT_FABRICACAO")).toDateTime(), QDate(2026, 3, 2).startOfDay());
    EXPECT_DOUBLE_EQ(rows.value(1, QStringLiteral("VL_VENDA")).toDouble(), 12.5);
}

TEST_F(ProductLabelsTest, StartPositionCountsAndSerialsDecideTheRows)
{
    // Positions before the start come out as blank rows: start 3 with 2 labels gives 2 + 2 = 4
    // rows. A null count leaves just the blanks, and a count of 0 from position 1 gives no row at
    // all. Serials are handed out one per label, and the labels left over have none.
    const struct {
        const char* name;
        int start;
        QVariant labels;
        int serials;
        QStringList codes; // CD_PRODUTO of each position
        QStringList serialColumn;
    } cases[] = {
        {"start at 3", 3, 2, 0, {"", "", "P1", "P1"}, {"", "", "", ""}},
        {"no count", 3, QVariant(), 0, {"", ""}, {"", ""}},
        {"count 0", 1, 0, 0, {}, {}},
        {"five labels, three serials", 1, 5, 3, {"P1", "P1", "P1", "P1", "P1"}, {"S01", "S02", "S03", "", ""}},
    };
    int id = 100;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(sql(QStringLiteral("DELETE FROM STR_PRODUTOS")));
        // A new key in each case keeps the lots of earlier cases from attaching to this product,
        // since only the products are deleted above. The lot uses the same number as its key.
        addMarked(++id, QStringLiteral("P1"), c.labels);
        QStringList serials;
        // Serials are padded to two digits: S01, S02, S03.
        for (int i = 1; i <= c.serials; ++i)
            serials << QStringLiteral("S%1").arg(i, 2, 10, QLatin1Char('0'));
        addLot(id, id, QStringLiteral("L"), true, serials);
        const ReportMemoryTable rows = labels(c.start);
        EXPECT_EQ(column(rows, "CD_PRODUTO"), c.codes);
        EXPECT_EQ(column(rows, "CD_SERIE"), c.serialColumn);
    }
}

TEST_F(ProductLabelsTest, TheStartPositionTypedIsAPositiveNumberOrOne)
{
    // Blanks around a number are ignored. Empty text, words, zero and negative numbers fall back
    // to the first position.
    const struct {
        const char* typed;
        int position;
    } cases[] = {{"3", 3}, {" 12 ", 12}, {"", 1}, {"três", 1}, {"0", 1}, {"-2", 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        EXPECT_EQ(ProductLabels::StartPosition(QString::fromUtf8(c.typed)), c.position);
    }
}

TEST_F(ProductLabelsTest, LabelsFillTheSheetFromTheStartPositionInFourColumns)
{
    addMarked(42, QStringLiteral("AB-123"), 2);
    // Four rows: two blanks, then the two labels of the product.
    const ReportMemoryTable rows = labels(3);
    const ReportLayout layout = ProductLabels::Layout();
    ReportEngine engine(layout, &rows);
    const ReportRun run = engine.run();
    ASSERT_EQ(run.pages.size(), 1u);
    // Bar codes are drawn only where a label has its code: positions 3
    // and 4, at 109,5 and 157,25 mm from the sheet's edge (1 mm inside).
    QList<int> barcodeLefts;
    // Collects the left edges of the images in hundredths of a millimetre, so they can be compared
    // as whole numbers: 110.5 mm gives 11050.
    for (const ReportDrawCommand& command : run.pages[0].commands)
        if (command.kind == ReportDrawCommand::Kind::Image)
            barcodeLefts << qRound(command.rectMm.x() * 100);
    EXPECT_EQ(barcodeLefts, (QList<int>{11050, 15825}));
    // The blank positions still produce a text, an empty one, which is why four are expected
    // although two labels are printed.
    EXPECT_EQ(run.pages[0].texts(), (QStringList{QString(), QString(), QStringLiteral("PRODUTO AB-123"),
                                                 QStringLiteral("PRODUTO AB-123")}));
}

class ProductLabelsWindowTest : public ProductLabelsTest {
protected:
    void SetUp() override
    {
        ProductLabelsTest::SetUp();
        store->PointOfSaleMode = QStringLiteral("LOJA");
    }

    // Replaces the window's report display: the report's name is recorded and its pages go to a
    // PDF file that a test can examine. The callback refers to the fixture, so the window must not
    // outlive it.
    std::unique_ptr<impEtiquetasProdutos> openWindow()
    {
        auto window = std::make_unique<impEtiquetasProdutos>(modules);
        EXPECT_TRUE(window->isReady());
        window->showReport = [this](const ReportLayout& layout, const ReportDataSource* source) {
            shown << layout.name;
            ASSERT_TRUE(WriteViewedReport(*sistema, layout, source, pdf()).ok);
        };
        return window;
    }

    // One fixed name, so a further report in the same test would go to the same path.
    QString pdf() const { return folder.filePath(QStringLiteral("etiquetas.pdf")); }

    // The folder and the files in it are removed together with the fixture.
    QTemporaryDir folder;
    QStringList shown;
};

TEST_F(ProductLabelsWindowTest, ThePrintedSheetsBarCodesReadBackWithAnIndependentReader)
{
    // The reading back depends on two external programs, so both are asked for before anything is
    // prepared.
    PDV_REQUIRE_PART(HasProgram("pdftoppm"), "pdftoppm (poppler-utils) is missing");
    PDV_REQUIRE_PART(HasProgram("zbarimg"), "zbarimg (zbar-tools) is missing");
    addMarked(42, QStringLiteral("AB-123"), 2);
    addMarked(43, QStringLiteral("7781"), 1);
    auto window = openWindow();
    // The answer to the start position prompt has to be ready before Visualizar() asks for it.
    dialogs.type(QStringLiteral("3"));
    window->Visualizar();
    ASSERT_EQ(shown, QStringList{QStringLiteral("Etiquetas de Produtos")});

    // Each label of the first two lines cut out of the sheet and read on
    // its own (a reader takes equal symbols of one picture as one).
    QStringList read;
    for (int position = 0; position < 8; ++position) {
        // Dots per millimetre at 300 dpi, the same resolution as passed to pdftoppm below; the two
        // must change together.
        const double dotsPerMm = 300 / 25.4;
        // Labels are 47.75 by 16.7 mm, four to a line, starting 14 mm from the left and 13 mm from
        // the top. Position index 2 starts at 14 + 2 x 47.75 = 109.5 mm, which is dot 1293, and at
        // 13 mm down, which is dot 154.
        const QRectF label(14 + (position % 4) * 47.75, 13 + (position / 4) * 16.7, 47.75, 16.7);
        const QString image = folder.filePath(QStringLiteral("posicao%1").arg(position + 1));
        // With -singlefile, pdftoppm adds just ".png" to the given name, so the extension is left
        // out here and appended for the reader.
        RunProgram(QStringLiteral("pdftoppm"),
                   {QStringLiteral("-r"), QStringLiteral("300"), QStringLiteral("-gray"), QStringLiteral("-png"),
                    QStringLiteral("-singlefile"), QStringLiteral("-x"), QString::number(qRound(label.x() * dotsPerMm)),
                    QStringLiteral("-y"), QString::number(qRound(label.y() * dotsPerMm)), QStringLiteral("-W"),
                    QString::number(qRound(label.width() * dotsPerMm)), QStringLiteral("-H"),
                    QString::number(qRound(label.height() * dotsPerMm)), pdf(), image});
        QProcess reader;
        reader.start(QStringLiteral("zbarimg"), {QStringLiteral("--quiet"), image + QStringLiteral(".png")});
        ASSERT_TRUE(reader.waitForFinished(60000));
        // zbarimg ends with 4 when the picture holds no bar code.
        ASSERT_TRUE(reader.exitCode() == 0 || reader.exitCode() == 4) << reader.readAllStandardError().toStdString();
        // Trimmed because the reader ends its output with a line break; a label without a bar code
        // gives an empty string.
        read << QString::fromUtf8(reader.readAllStandardOutput()).trimmed();
    }
    // Two blanks for the start at 3, then 7781 before AB-123 because labels follow the
    // description, not the key, and then three unused positions.
    EXPECT_EQ(read, (QStringList{QString(), QString(), QStringLiteral("CODE-39:7781"), QStringLiteral("CODE-39:AB-123"),
                                 QStringLiteral("CODE-39:AB-123"), QString(), QString(), QString()}));
}

TEST_F(ProductLabelsWindowTest, MarksStayOnTheProductsUntilClearedWithTheirLots)
{
    addMarked(42, QStringLiteral("AB-123"), 2);
    addLot(42, 1, QStringLiteral("L1"), true);
    // Inserted without a mark or a label count, so that it can be marked through the window.
    ASSERT_TRUE(insert(QStringLiteral("STR_PRODUTOS"), {{"ID_PRODUTO", 50},
                                                        {"CD_PRODUTO", QStringLiteral("50")},
                                                        {"TX_DESCRICAO", QStringLiteral("OUTRO")},
                                                        {"TP_SITUACAO", QStringLiteral("A")}}));
    auto window = openWindow();
    // AlternarMarca() works on the current row of the product list, so the row has to be found
    // first.
    ASSERT_TRUE(store->tblProdutos.locate(QStringLiteral("ID_PRODUTO"), 50));
    ASSERT_TRUE(window->AlternarMarca());
    EXPECT_EQ(stored(QStringLiteral("STR_PRODUTOS"), QStringLiteral("TP_IMPRIMIR"), QStringLiteral("ID_PRODUTO"), 50).toString(),
              QStringLiteral("S"));
    // Narrows the list to the marked products: 42 from the start and 50 from the step above.
    window->VerSelecionadas();
    EXPECT_EQ(store->tblProdutos.recordCount(), 2);

    window->DesmarcarTodos();
    // Clearing reaches both products and the marked lot, and the marks are stored as "N".
    for (const auto& [table, key, id] : {std::tuple{"STR_PRODUTOS", "ID_PRODUTO", 42}, {"STR_PRODUTOS", "ID_PRODUTO", 50},
                                         {"STR_PRODUTOS_LOTES", "ID_LOTE", 1}}) {
        SCOPED_TRACE(table);
        EXPECT_EQ(stored(QLatin1String(table), QStringLiteral("TP_IMPRIMIR"), QLatin1String(key), id).toString(),
                  QStringLiteral("N"));
    }
    // The label count is cleared to null, not to 0.
    EXPECT_TRUE(stored(QStringLiteral("STR_PRODUTOS"), QStringLiteral("NR_ETIQUETAS"), QStringLiteral("ID_PRODUTO"), 42).isNull());
    EXPECT_EQ(store->tblProdutos.recordCount(), 2); // every active product again

    // The start position is asked for before the window finds that nothing is marked, so an answer
    // is needed here too, and the prompt comes first in the texts.
    dialogs.type(QStringLiteral("1"));
    window->Visualizar();
    EXPECT_EQ(dialogs.texts(), (QStringList{QStringLiteral("Posição de Impressão"),
                                            QStringLiteral("Não existem produtos selecionados para impressão.")}));
    EXPECT_TRUE(shown.isEmpty());
}

TEST_F(ProductLabelsWindowTest, MarkedRowsArePaintedAquaAndTheOthersWhite)
{
    addMarked(42, QStringLiteral("AB-123"), 2);
    ASSERT_TRUE(insert(QStringLiteral("STR_PRODUTOS"), {{"ID_PRODUTO", 50},
                                                        {"CD_PRODUTO", QStringLiteral("50")},
                                                        {"TX_DESCRICAO", QStringLiteral("OUTRO")},
                                                        {"TP_SITUACAO", QStringLiteral("A")}}));
    auto window = openWindow();
    const QAbstractItemModel* grid = window->grdProdutos()->model();
    // Code -> the colour of every cell of its row.
    const auto colours = [grid] {
        QMap<QString, QList<QColor>> rows;
        for (int row = 0; row < grid->rowCount(); ++row)
            for (int column = 0; column < grid->columnCount(); ++column)
                rows[grid->index(row, 0).data().toString()] << grid->index(row, column).data(Qt::BackgroundRole).value<QColor>();
        return rows;
    };
    const QColor aqua(0x00, 0xFF, 0xFF);
    const QColor white(Qt::white);
    // Taken from the grid, so the expectation still fits if columns are added.
    const int columns = grid->columnCount();
    EXPECT_EQ(colours(), (QMap<QString, QList<QColor>>{{QStringLiteral("AB-123"), QList<QColor>(columns, aqua)},
                                                       {QStringLiteral("50"), QList<QColor>(columns, white)}}));

    // Marking and unmarking repaint the row at once.
    ASSERT_TRUE(store->tblProdutos.locate(QStringLiteral("ID_PRODUTO"), 50));
    ASSERT_TRUE(window->AlternarMarca());
    ASSERT_TRUE(store->tblProdutos.locate(QStringLiteral("ID_PRODUTO"), 42));
    ASSERT_TRUE(window->AlternarMarca());
    EXPECT_EQ(colours(), (QMap<QString, QList<QColor>>{{QStringLiteral("AB-123"), QList<QColor>(columns, white)},
                                                       {QStringLiteral("50"), QList<QColor>(columns, aqua)}}));
}

} // namespace
} // namespace pdv::test
