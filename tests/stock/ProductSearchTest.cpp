/*
 * Checks the product search at two levels: ProductSearch alone, which orders the open product list
 * by a chosen field and finds a row for a typed text, and the window built on it, with its
 * headings, price editing and ways of closing. Both read store->tblProdutos, which the fixture
 * opens after storing its products. Choosing a field changes the row order, so the window tests
 * that address row 0 select the code order first. Accepting the window moves the shared dataset to
 * the chosen product, and cancelling leaves it in place.
 */
#include "../data/StoreFixture.h"

#include "stock/ProductSearch.h"
#include "stock/cadProdutosPdv.h"

#include "platform/ui/DatasetNavigator.h"

#include <QLineEdit>
#include <QRadioButton>
#include <QTableView>
#include <QTest>

namespace pdv::test {
namespace {

class ProductSearchTest : public StoreFixture {
protected:
    void SetUp() override
    {
        StoreFixture::SetUp();
        // Three price tables have names, but the point of sale below offers only A and C. Table B
        // is there to prove that a name alone does not bring a column into the grid.
        configure({{"TX_TABELA_A", QStringLiteral("VAREJO")}, {"TX_TABELA_B", QStringLiteral("ATACADO")},
                   {"TX_TABELA_C", QStringLiteral("PROMOÇÃO")}});
        addPointOfSale({{"TP_TABELA_A", QStringLiteral("S")}, {"TP_TABELA_B", QStringLiteral("N")},
                        {"TP_TABELA_C", QStringLiteral("S")}});
        // The bolt has different prices in tables A and C, 1.5 and 1.25, so a price shown under
        // the wrong heading would be noticed.
        bolt = addProduct(QStringLiteral("0100"), QStringLiteral("7891000000100"), 1.5,
                          {{"TX_DESCRICAO", QStringLiteral("PARAFUSO SEXTAVADO 3MM")}, {"VL_VENDA_C", 1.25},
                           {"CD_PRODUTO_FABRICANTE", QStringLiteral("FAB-77")}});
        // The lower-case name checks that order and search ignore capitals: it must sort before
        // the bolt's "PARAFUSO SEXTAVADO 3MM".
        allen = addProduct(QStringLiteral("0200"), QStringLiteral("7891000000200"), 2.0,
                           {{"TX_DESCRICAO", QStringLiteral("parafuso allen")}, {"CD_PRODUTO_FABRICANTE", QStringLiteral("XK-1")}});
        bread = addProduct(QStringLiteral("0300"), QStringLiteral("7892000000300"), 9.9,
                           {{"TX_DESCRICAO", QStringLiteral("PÃO DE QUEIJO")}});
        ASSERT_TRUE(store->OpenProductList(false));
    }

    int productAt(const ProductSearch& search, int row)
    {
        // A search row is a position in the chosen field's order, not a record number. recNoAt
        // translates it, and the key is then read from that record rather than from the dataset's
        // current one.
        return store->tblProdutos.valueAt(search.recNoAt(row), QStringLiteral("ID_PRODUTO")).toInt();
    }

    QStringList headers(const QTableView* grid)
    {
        QStringList titles;
        for (int c = 0; c < grid->model()->columnCount(); ++c)
            titles << grid->model()->headerData(c, Qt::Horizontal).toString();
        return titles;
    }

    int bolt = 0, allen = 0, bread = 0;
};

TEST_F(ProductSearchTest, FindsTheFirstProductByTheStartOrPartOfItsNameOrByItsCodes)
{
    using Field = ProductSearch::Field;
    // The expected product is a pointer to a fixture member so that null can mean no match,
    // without reserving a key value for it.
    struct Case {
        Field field;
        const char* typed;
        int* found; // null: nothing
    } cases[] = {
        {Field::Description, "paraf", &allen},        // "PARAFUSO ALLEN" comes before "PARAFUSO SEXTAVADO"
        {Field::Description, "parafuso s", &bolt},
        {Field::Description, "pao", &bread},          // accents and capitals do not matter
        {Field::Description, "queijo", &bread},       // part of the name
        {Field::Description, "martelo", nullptr},
        {Field::Code, "03", &bread},
        {Field::Code, "queijo", nullptr},             // only descriptions are searched inside
        {Field::Ean, "7892", &bread},
        {Field::Ean, "7891", &bolt},
        {Field::ManufacturerCode, "xk", &allen},
        {Field::ManufacturerCode, "FAB-7", &bolt},
        {Field::Description, "", nullptr},
    };
    // One search serves all the cases, so each setField also has to undo the order left by the
    // case before.
    ProductSearch search(store->tblProdutos);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.typed) + " in " + ProductSearch::FieldName(c.field).toStdString());
        search.setField(c.field);
        // Choosing a field only reorders the list; it never filters products out, so three rows
        // remain.
        ASSERT_EQ(search.rowCount(), 3);
        // Several products can match, and the first in the field's order wins. "7891" begins the
        // EANs of both the bolt and the allen screw; 7891000000100 sorts before 7891000000200, so
        // the bolt is found.
        const int row = search.Find(QString::fromUtf8(c.typed));
        if (!c.found) {
            EXPECT_EQ(row, -1);
            continue;
        }
        ASSERT_GE(row, 0);
        EXPECT_EQ(productAt(search, row), *c.found);
    }
}

TEST_F(ProductSearchTest, ShowsThePricesOfTheTablesThePointOfSaleOffersUnderTheirNames)
{
    cadProdutosPdv window(modules);
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Produtos"));
    // ATACADO is missing because its table is switched off. The offered prices close up, so table
    // C stands in column 4, right after table A in column 3.
    EXPECT_EQ(headers(window.grdProdutos()), (QStringList{QStringLiteral("Código"), QStringLiteral("Descrição"),
                                                          QStringLiteral("Código EAN"), QStringLiteral("VAREJO"),
                                                          QStringLiteral("PROMOÇÃO")}));
    // In code order the bolt's 0100 comes first, which lets the cells below be read from row 0.
    window.ChooseField(ProductSearch::Field::Code);
    const QAbstractItemModel* grid = window.grdProdutos()->model();
    EXPECT_EQ(grid->index(0, 0).data().toString(), QStringLiteral("0100"));
    EXPECT_EQ(grid->index(0, 3).data().toString(), QStringLiteral("1,50"));
    EXPECT_EQ(grid->index(0, 4).data().toString(), QStringLiteral("1,25"));
    EXPECT_TRUE(window.rbtOpcao(ProductSearch::Field::Code)->isChecked());
}

TEST_F(ProductSearchTest, PricesChangeInTheGridOnlyWhereThePointOfSaleAllowsIt)
{
    // The permitted pass comes last because it changes the stored price; the earlier ones must
    // still find 1.25.
    for (const char* allowed : {"N", "", "S"}) {
        SCOPED_TRACE(std::string("TP_PRECOS ") + allowed);
        ASSERT_TRUE(sql(QStringLiteral("UPDATE STR_PONTOSVENDA SET TP_PRECOS = ?"), {QString::fromLatin1(allowed)}));
        // The update goes past the open dataset, so it is refreshed before a window is built on
        // the new flag.
        ASSERT_TRUE(store->tblPontosVenda.refresh());
        const bool mayChange = QLatin1String(allowed) == QLatin1String("S");
        cadProdutosPdv window(modules);
        window.ChooseField(ProductSearch::Field::Code);
        QAbstractItemModel* grid = window.grdProdutos()->model();
        for (int column = 0; column < grid->columnCount(); ++column) {
            // Columns 0 to 2 hold code, description and EAN; from 3 on they are prices. The right
            // to change prices opens only the latter for a stored product.
            const bool price = column >= 3;
            EXPECT_EQ(bool(grid->flags(grid->index(0, column)) & Qt::ItemIsEditable), mayChange && price) << column;
        }
        EXPECT_EQ(grid->setData(grid->index(0, 4), QStringLiteral("1,10")), mayChange);
        // The name is refused even when prices may change, so the result does not depend on the
        // flag.
        EXPECT_FALSE(grid->setData(grid->index(0, 1), QStringLiteral("OUTRO NOME")));
        if (mayChange) {
            // Text that is not a number is refused without disturbing the 1,10 typed just before,
            // which is the value the post then stores.
            EXPECT_FALSE(grid->setData(grid->index(0, 4), QStringLiteral("um real")));
            // The typed price waits for "Confirmar", as a record being typed does.
            EXPECT_TRUE(window.navPrincipal()->run(DatasetNavigator::Button::Post));
            // Posting a price also fills the product's update date, which the fixture did not set.
            EXPECT_FALSE(
                stored(QStringLiteral("STR_PRODUTOS"), QStringLiteral("DT_ATUALIZACAO"), QStringLiteral("ID_PRODUTO"), bolt).isNull());
        }
        EXPECT_DOUBLE_EQ(stored(QStringLiteral("STR_PRODUTOS"), QStringLiteral("VL_VENDA_C"), QStringLiteral("ID_PRODUTO"), bolt)
                             .toDouble(),
                         mayChange ? 1.10 : 1.25);
        EXPECT_EQ(stored(QStringLiteral("STR_PRODUTOS"), QStringLiteral("TX_DESCRICAO"), QStringLiteral("ID_PRODUTO"), bolt),
                  QVariant(QStringLiteral("PARAFUSO SEXTAVADO 3MM")));
    }
}

TEST_F(ProductSearchTest, EnterOrADoubleClickChooseTheProductAndEscapeCancels)
{
    enum class Gesture { EnterInSearch, EnterInGrid, DoubleClick, Escape };
    struct Case {
        const char* what;
        Gesture gesture;
        int result;
    } cases[] = {
        {"Enter in Procurar", Gesture::EnterInSearch, QDialog::Accepted},
        {"Enter in the grid", Gesture::EnterInGrid, QDialog::Accepted},
        {"a double-click on a row", Gesture::DoubleClick, QDialog::Accepted},
        {"Escape", Gesture::Escape, QDialog::Rejected},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The dataset starts on a product other than the one searched for, so that a choice, which
        // moves it, can be told from a cancellation, which must not.
        ASSERT_TRUE(store->tblProdutos.locate(QStringLiteral("ID_PRODUTO"), allen));
        cadProdutosPdv window(modules);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        QTest::keyClicks(window.edtProcurar(), QStringLiteral("pao"));
        // The search is called directly with the typed text, so the grid stands on the bread
        // before the gesture, whatever the typing itself has set off.
        window.Procurar(window.edtProcurar()->text());
        QTableView* grid = window.grdProdutos();
        switch (c.gesture) {
        case Gesture::EnterInSearch:
            QTest::keyClick(window.edtProcurar(), Qt::Key_Return);
            break;
        case Gesture::EnterInGrid:
            // Key_Enter is the keypad's key and Key_Return the main one, so the two Enter cases
            // cover both between them.
            QTest::keyClick(grid, Qt::Key_Enter);
            break;
        case Gesture::DoubleClick: {
            // visualRect answers in viewport coordinates, so the clicks must be sent to the
            // viewport and not to the table view itself.
            const QRect cell = grid->visualRect(grid->currentIndex());
            // A real double-click: the first click, then the second.
            QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
            QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
            break;
        }
        case Gesture::Escape:
            // Escape is pressed in the grid, so it has to close the window from there too, not
            // only from the search box.
            QTest::keyClick(grid, Qt::Key_Escape);
            break;
        }
        EXPECT_FALSE(window.isVisible());
        EXPECT_EQ(window.result(), c.result);
        const bool chosen = c.result == QDialog::Accepted;
        // On Escape the grid stood on the bread, yet the dataset must still be on the allen screw:
        // moving about in the grid alone chooses nothing for the caller.
        EXPECT_EQ(store->tblProdutos.field(QStringLiteral("ID_PRODUTO")).asInteger(), chosen ? bread : allen);
        EXPECT_EQ(window.chosenCode(), chosen ? QStringLiteral("0300") : QString());
    }
}

} // namespace
} // namespace pdv::test
