/*
 * Drives the item grid of the sale screen as a user would, by opening a cell editor, typing or
 * choosing, and pressing Return, or by moving the focus. The fixture prepares products and a sale
 * with one item, and a test may change data or settings before it opens the screen. After each
 * action the pending events are processed, and the outcome is then read from the dataset, the
 * stored row or the widgets. The screen is destroyed before the fixture is torn down.
 */
#include "SaleScreenFixture.h"

#include "sales/SaleItemsGrid.h"
#include "sales/movVendasPdv.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QLineEdit>
#include <QTableView>

namespace pdv::test {
namespace {

// The sale screen's item grid driven by keys: a sale with one item of
// product 123 (10,00), products 456 (4,00) and 789 (0,50) to choose from.
class SaleItemsGridTest : public SaleScreenFixture {
protected:
    void SetUp() override
    {
        SaleScreenFixture::SetUp();
        addProduct(QStringLiteral("123"), QString(), 10.0, {{"TX_UNIDADE_ESTOQUE", QStringLiteral("UN")}});
        addProduct(QStringLiteral("456"), QString(), 4.0,
                   {{"TX_UNIDADE_ESTOQUE", QStringLiteral("CX")}, {"TX_DESCRICAO", QStringLiteral("ARRUELA")}});
        addProduct(QStringLiteral("789"), QString(), 0.5, {{"TX_DESCRICAO", QStringLiteral("PARAFUSO")}});
        openSale();
        // The quantity of 2 is the base of the totals expected below: 20,00 for product 123, 8,00
        // for 456 and 1,00 for 789.
        ASSERT_EQ(scan(QStringLiteral("123"), QStringLiteral("2")).outcome, SaleItemEntry::Outcome::Added);
    }

    // Not part of SetUp, because some tests must first change products, finishes or settings that
    // the screen is to find when it opens.
    void openScreen()
    {
        screen = std::make_unique<movVendasPdv>(modules);
        // Answers the certificate question with yes before the screen is shown, so the tests need
        // no certificate.
        screen->certificadoValido = [] { return true; };
        screen->show();
        screen->activateWindow();
        // Focus changes and key presses depend on an active window, so the tests wait for it.
        ASSERT_TRUE(QTest::qWaitForWindowActive(screen.get()));
        settle();
    }

    void TearDown() override
    {
        // The screen was built on the fixture's modules and has to go before the fixture takes
        // them down.
        screen.reset();
        SaleScreenFixture::TearDown();
    }

    // Handling one event may post another, such as a focus change or the closing of an editor, so
    // the queue is worked through three times.
    static void settle()
    {
        for (int i = 0; i < 3; ++i)
            QCoreApplication::processEvents();
    }

    // Opens the editor of `column` on the first item.
    QComboBox* editCell(int column)
    {
        // The grid must have the focus and the cell must be current before editing starts. The
        // editor is then found by its object name, cbx followed by the field name of the column.
        // The result is null if no such editor opened, which is why callers check it first.
        QTableView* grid = screen->grdProdutos();
        grid->setFocus(Qt::OtherFocusReason);
        const QModelIndex cell = screen->itemsModel()->index(0, column);
        grid->setCurrentIndex(cell);
        grid->edit(cell);
        settle();
        return grid->findChild<QComboBox*>(QStringLiteral("cbx") + screen->itemsModel()->fieldAt(column));
    }

    static QStringList texts(const QComboBox* box)
    {
        QStringList list;
        for (int i = 0; i < box->count(); ++i)
            list << box->itemText(i);
        return list;
    }

    std::unique_ptr<movVendasPdv> screen;
};

// Changing the code replaces the product of the existing line. Description, unit and price follow
// the new product while the quantity stays, so the total becomes 2 * 4,00 = 8,00.
TEST_F(SaleItemsGridTest, ACodeTypedInTheCodeCellChangesTheItemsProduct)
{
    openScreen();
    QComboBox* editor = editCell(0);
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(texts(editor), (QStringList{QStringLiteral("123"), QStringLiteral("456"), QStringLiteral("789")}));
    EXPECT_EQ(editor->currentText(), QStringLiteral("123"));

    // With the old text selected, the first key replaces it; otherwise 45 would be added to 123.
    editor->lineEdit()->selectAll();
    QTest::keyClicks(editor->lineEdit(), QStringLiteral("45"));
    EXPECT_EQ(editor->currentText(), QStringLiteral("456")); // completed in place
    QTest::keyClick(editor->lineEdit(), Qt::Key_Return);
    settle();

    EXPECT_EQ(itemValue(1, "CD_PRODUTO").toString(), QStringLiteral("456"));
    EXPECT_EQ(itemValue(1, "TX_UNIDADE").toString(), QStringLiteral("CX"));
    EXPECT_DOUBLE_EQ(itemValue(1, "VL_TOTAL").toDouble(), 8.0);
    // Browse shows that Return also posted the item and left no edit open.
    EXPECT_EQ(items().state(), Dataset::State::Browse);
    EXPECT_EQ(screen->edtValorTotal()->text(), QStringLiteral("8,00"));
    EXPECT_EQ(screen->itemsModel()->index(0, 1).data().toString(), QStringLiteral("ARRUELA"));
}

TEST_F(SaleItemsGridTest, TheDescriptionCellListsByDescriptionAndAnUnknownCodeChangesNothing)
{
    openScreen();
    QComboBox* description = editCell(1);
    ASSERT_NE(description, nullptr);
    // Sorted by description, so the order differs from that of the code list. Index 1 is PARAFUSO,
    // product 789, and the total becomes 2 * 0,50 = 1,00.
    EXPECT_EQ(texts(description),
              (QStringList{QStringLiteral("ARRUELA"), QStringLiteral("PARAFUSO"), QStringLiteral("PRODUTO 123")}));
    description->setCurrentIndex(1);
    QTest::keyClick(description, Qt::Key_Return);
    settle();
    EXPECT_EQ(itemValue(1, "CD_PRODUTO").toString(), QStringLiteral("789"));
    EXPECT_DOUBLE_EQ(itemValue(1, "VL_TOTAL").toDouble(), 1.0);

    QComboBox* code = editCell(0);
    ASSERT_NE(code, nullptr);
    code->lineEdit()->selectAll();
    // No product has this code, so Return must leave the line on product 789.
    QTest::keyClicks(code->lineEdit(), QStringLiteral("999"));
    QTest::keyClick(code->lineEdit(), Qt::Key_Return);
    settle();
    EXPECT_EQ(itemValue(1, "CD_PRODUTO").toString(), QStringLiteral("789"));
}

TEST_F(SaleItemsGridTest, TheUnitCellOffersTheProductsUnits)
{
    // A second unit for the product makes the list offer a choice. It is written by SQL, so the
    // product list has to be refreshed before the screen opens.
    ASSERT_TRUE(sql(QStringLiteral("UPDATE STR_PRODUTOS SET TX_UNIDADE_EMBALAGEM = 'CX12' WHERE CD_PRODUTO = '123'")));
    ASSERT_TRUE(store->tblProdutos.refresh());
    openScreen();
    QComboBox* unit = editCell(2);
    ASSERT_NE(unit, nullptr);
    EXPECT_EQ(texts(unit), (QStringList{QStringLiteral("UN"), QStringLiteral("CX12")}));
    unit->setCurrentIndex(1);
    QTest::keyClick(unit, Qt::Key_Return);
    settle();
    // Read from the stored row, to show that the unit was saved and not merely displayed.
    EXPECT_EQ(stored(QStringLiteral("STR_VENDAS_PRODUTOS"), QStringLiteral("TX_UNIDADE"), QStringLiteral("ID_ITEM"),
                     items().value(QStringLiteral("ID_ITEM")))
                  .toString(),
              QStringLiteral("CX12"));
}

TEST_F(SaleItemsGridTest, LeavingTheGridDropsALineWithoutProduct)
{
    openScreen();
    // The line has an ID and a sale but no product, like one that was begun and abandoned.
    ASSERT_TRUE(insert(QStringLiteral("STR_VENDAS_PRODUTOS"),
                       {{"ID_ITEM", 9001}, {"ID_VENDA", sale().value(QStringLiteral("ID_VENDA"))}}));
    ASSERT_TRUE(items().refresh());
    ASSERT_EQ(screen->itemsModel()->rowCount(), 2);

    screen->grdProdutos()->setFocus(Qt::OtherFocusReason);
    settle();
    EXPECT_EQ(storedItems(), 2); // entering the grid removes nothing
    // Moving the focus out of the grid triggers the removal. The line with a product stays, and
    // the total remains 2 * 10,00.
    screen->edtProduto()->setFocus(Qt::OtherFocusReason);
    settle();
    EXPECT_EQ(storedItems(), 1);
    EXPECT_EQ(screen->itemsModel()->rowCount(), 1);
    EXPECT_EQ(screen->edtValorTotal()->text(), QStringLiteral("20,00"));
}

TEST_F(SaleItemsGridTest, InTheApplicationLayoutApplicationAndFinishComeFromTheirLists)
{
    const QVariant product = store->tblProdutos.lookup(QStringLiteral("CD_PRODUTO"), {QStringLiteral("123")},
                                                       QStringLiteral("ID_PRODUTO"));
    ASSERT_TRUE(insert(QStringLiteral("STR_PRODUTOS_APLICACOES"),
                       {{"ID_APLICACAO", 1}, {"ID_PRODUTO", product}, {"TX_DESCRICAO", QStringLiteral("PAREDE")},
                        {"PR_CALCULO", 12.5}}));
    ASSERT_TRUE(insert(QStringLiteral("STR_ACABAMENTOS"),
                       {{"ID_ACABAMENTO", 7}, {"TX_DESCRICAO", QStringLiteral("FOSCO")}, {"PR_CALCULO", 3.0}}));
    // The finishes are master data, read with the sale's lists.
    ASSERT_TRUE(store->tblAcabamentos.isActive() ? store->tblAcabamentos.refresh() : store->tblAcabamentos.open());
    // Set before the screen is built. With this setting columns 2 and 3 hold application and
    // finish; without it column 2 is the unit.
    configure({{"TP_APLICACAO", QStringLiteral("P")}});
    openScreen();
    ASSERT_EQ(screen->itemsModel()->fieldAt(2), QStringLiteral("ID_APLICACAO"));
    ASSERT_EQ(screen->itemsModel()->fieldAt(3), QStringLiteral("ID_ACABAMENTO"));

    // Each list holds the single row inserted above, so index 0 is the application first and the
    // finish second.
    for (int column : {2, 3}) {
        QComboBox* list = editCell(column);
        ASSERT_NE(list, nullptr) << column;
        ASSERT_EQ(list->count(), 1) << column;
        list->setCurrentIndex(0);
        QTest::keyClick(list, Qt::Key_Return);
        settle();
    }
    const QVariant item = items().value(QStringLiteral("ID_ITEM"));
    const QString table = QStringLiteral("STR_VENDAS_PRODUTOS");
    // Choosing an entry copies its percentage to the sale item as well. The cells show the
    // description although their fields hold an ID.
    EXPECT_DOUBLE_EQ(stored(table, QStringLiteral("PR_APLICACAO"), QStringLiteral("ID_ITEM"), item).toDouble(), 12.5);
    EXPECT_DOUBLE_EQ(stored(table, QStringLiteral("PR_ACABAMENTO"), QStringLiteral("ID_ITEM"), item).toDouble(), 3.0);
    EXPECT_EQ(screen->itemsModel()->index(0, 2).data().toString(), QStringLiteral("PAREDE"));
    EXPECT_EQ(screen->itemsModel()->index(0, 3).data().toString(), QStringLiteral("FOSCO"));
}

} // namespace
} // namespace pdv::test
