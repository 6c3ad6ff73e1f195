/*
 * Tests stock counting on two levels: InventoryCount called directly, and the window
 * movInventarioPdv operated by keyboard. The fixture sets up one stock, a point of sale with a
 * cash date and three products, one of them inactive. Start() has to succeed before codes are
 * counted; the tests then compare the rows stored in STR_INVENTARIO and STR_INVENTARIO_PRODUCTS
 * with the expected totals.
 */
#include "../data/StoreFixture.h"

#include "stock/InventoryCount.h"
#include "stock/movInventarioPdv.h"

#include <QLineEdit>
#include <QTest>
#include <QTableView>

namespace pdv::test {
namespace {

class InventoryCountTest : public StoreFixture {
protected:
    // Cash date of the point of sale. The count's header must carry this date, and the window
    // shows it.
    const QDate cashDay{2026, 12, 14};
    // Product keys, known only after SetUp() has inserted the products.
    int shirt = 0;
    int trousers = 0;
    int oldModel = 0;

    void SetUp() override
    {
        StoreFixture::SetUp();
        ASSERT_TRUE(insert(QStringLiteral("STR_ESTOQUES"), {{"ID_ESTOQUE", 3}, {"TX_DESCRICAO", QStringLiteral("LOJA")}}));
        // Ties the point of sale to stock 3, whose key must turn up in the header and whose
        // description the window shows.
        addPointOfSale({{"ID_ESTOQUE", 3}, {"DT_CAIXA", cashDay.startOfDay()}});
        shirt = addProduct(QStringLiteral("001"), QStringLiteral("7890000000017"), 50,
                           {{"TX_UNIDADE_ESTOQUE", QStringLiteral("PÇ")}, {"CD_PRODUTO_FABRICANTE", QStringLiteral("FAB-9")}});
        trousers = addProduct(QStringLiteral("002"), QStringLiteral("7890000000024"), 80,
                              {{"TX_UNIDADE_ESTOQUE", QStringLiteral("UN")}});
        // Situation "I" makes this product inactive: its code 003 must be refused although the row
        // exists.
        oldModel = addProduct(QStringLiteral("003"), QStringLiteral("7890000000031"), 10,
                              {{"TP_SITUACAO", QStringLiteral("I")}});
        // The whole list, inactive products too, as a list opened elsewhere may be.
        ASSERT_TRUE(store->tblProdutos.open());
        ASSERT_TRUE(store->tblEstoques.open());
    }

    int headers() { return value(QStringLiteral("SELECT COUNT(*) FROM STR_INVENTARIO")).toInt(); }

    // Product key -> counted quantity, as stored.
    QMap<int, double> counted()
    {
        QMap<int, double> items;
        const auto rows = sistema->connection().select(
            QStringLiteral("SELECT ID_PRODUTO, NR_CONTAGEM FROM STR_INVENTARIO_PRODUTOS"));
        for (int row = 0; rows && row < rows->rows.size(); ++row)
            items[rows->value(row, QStringLiteral("ID_PRODUTO")).toInt()] =
                rows->value(row, QStringLiteral("NR_CONTAGEM")).toDouble();
        return items;
    }
};

TEST_F(InventoryCountTest, TheFirstCountOfADayCreatesOneHeaderForTheStockAndLaterOnesReuseIt)
{
    // Two separate objects stand for two openings on the same day. The first creates the header,
    // the second finds it again and adds to the stored quantity: 1 + 1 = 2.
    for (int run = 0; run < 2; ++run) {
        InventoryCount count(*store);
        ASSERT_TRUE(count.Start());
        EXPECT_EQ(count.Count(QStringLiteral("001"), QStringLiteral("1")), InventoryCount::Scan::Counted);
    }
    EXPECT_EQ(headers(), 1);
    const auto header = sistema->connection().select(QStringLiteral("SELECT * FROM STR_INVENTARIO"));
    // Guards the reads of row 0 below.
    ASSERT_TRUE(header && header->rows.size() == 1);
    EXPECT_EQ(header->value(0, QStringLiteral("DT_INVENTARIO")).toDateTime(), cashDay.startOfDay());
    EXPECT_EQ(header->value(0, QStringLiteral("ID_ESTOQUE")).toInt(), 3);
    EXPECT_EQ(header->value(0, QStringLiteral("TP_SITUACAO")).toString(), QStringLiteral("A"));
    EXPECT_EQ(header->value(0, QStringLiteral("ID_USUARIO")).toInt(), 1);
    EXPECT_EQ(counted(), (QMap<int, double>{{shirt, 2}}));
}

TEST_F(InventoryCountTest, CountsAccumulateWhateverCodeFindsTheProduct)
{
    // The steps build on one another, so their order matters: 12, + 3 = 15, + 2.5 = 17.5, - 4 =
    // 13.5. The shirt is found by bar code, by product code with blanks around it and by the
    // manufacturer's code. A decimal comma is accepted, and a negative quantity corrects the
    // total. Text that is no number counts as 0 but still creates the product's row.
    const struct {
        const char* code;
        const char* quantity;
        InventoryCount::Scan result;
        QMap<int, double> afterwards;
    } steps[] = {
        {"7890000000017", "12", InventoryCount::Scan::Counted, {{shirt, 12}}},
        {" 001 ", "3", InventoryCount::Scan::Counted, {{shirt, 15}}},
        {"FAB-9", "2,5", InventoryCount::Scan::Counted, {{shirt, 17.5}}},
        {"001", "-4", InventoryCount::Scan::Counted, {{shirt, 13.5}}},
        {"002", "muitos", InventoryCount::Scan::Counted, {{shirt, 13.5}, {trousers, 0}}},
        {"003", "1", InventoryCount::Scan::UnknownCode, {{shirt, 13.5}, {trousers, 0}}}, // inactive
        {"999", "1", InventoryCount::Scan::UnknownCode, {{shirt, 13.5}, {trousers, 0}}},
    };
    InventoryCount count(*store);
    ASSERT_TRUE(count.Start());
    for (const auto& s : steps) {
        SCOPED_TRACE(s.code);
        EXPECT_EQ(count.Count(QLatin1String(s.code), QLatin1String(s.quantity)), s.result);
        EXPECT_EQ(counted(), s.afterwards);
    }
    // The stored item carries the product's stock unit.
    EXPECT_EQ(value(QStringLiteral("SELECT TX_UNIDADE FROM STR_INVENTARIO_PRODUTOS WHERE ID_PRODUTO = ?"), {shirt}).toString(),
              QStringLiteral("PÇ"));
}

TEST_F(InventoryCountTest, ScanningInTheWindow)
{
    store->PointOfSaleMode = QStringLiteral("LOJA");
    movInventarioPdv window(modules);
    ASSERT_TRUE(window.isReady());
    window.show();
    window.activateWindow();
    // Focus and typed keys depend on the window being active.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Lançamento de Inventário no PDV"));
    EXPECT_EQ(window.edtDataInventario()->text(), QStringLiteral("14/12/2026"));
    EXPECT_EQ(window.edtEstoque()->text(), QStringLiteral("LOJA"));
    EXPECT_EQ(window.edtQuantidade()->text(), QStringLiteral("1"));
    ASSERT_TRUE(window.edtCodigo()->hasFocus());

    // Code, Enter, quantity, Enter: leaving the quantity counts.
    QTest::keyClicks(window.edtCodigo(), QStringLiteral("7890000000017"));
    QTest::keyClick(window.edtCodigo(), Qt::Key_Return);
    ASSERT_TRUE(window.edtQuantidade()->hasFocus());
    // The suggested 1 is selected, so typing 12 replaces it; otherwise the field would hold 112 or
    // 121.
    EXPECT_EQ(window.edtQuantidade()->selectedText(), QStringLiteral("1"));
    QTest::keyClicks(window.edtQuantidade(), QStringLiteral("12"));
    QTest::keyClick(window.edtQuantidade(), Qt::Key_Return);

    EXPECT_EQ(counted(), (QMap<int, double>{{shirt, 12}}));
    // After the count the code is empty, the quantity is back at 1 and the focus returns to the
    // code, ready for the next scan.
    EXPECT_TRUE(window.edtCodigo()->text().isEmpty());
    EXPECT_EQ(window.edtQuantidade()->text(), QStringLiteral("1"));
    EXPECT_TRUE(window.edtCodigo()->hasFocus());
    QAbstractItemModel* grid = window.grdItens()->model();
    ASSERT_EQ(grid->rowCount(), 1);
    EXPECT_EQ(grid->index(0, 0).data().toString(), QStringLiteral("001"));
    EXPECT_EQ(grid->index(0, 1).data().toString(), QStringLiteral("PRODUTO 001"));
    EXPECT_EQ(grid->index(0, 2).data().toString(), QStringLiteral("12"));
    EXPECT_EQ(grid->index(0, 3).data().toString(), QStringLiteral("PÇ"));

    // A correction typed in the grid.
    EXPECT_TRUE(grid->setData(grid->index(0, 2), QStringLiteral("10,5")));
    EXPECT_EQ(counted(), (QMap<int, double>{{shirt, 10.5}}));
    // The grid refuses text that is no number, whereas the scan takes it as 0.
    EXPECT_FALSE(grid->setData(grid->index(0, 2), QStringLiteral("dez")));
    EXPECT_FALSE(grid->flags(grid->index(0, 1)) & Qt::ItemIsEditable);

    // An unknown code is refused and nothing changes.
    window.edtCodigo()->setText(QStringLiteral("003"));
    // Calls the count directly, without key presses. The code is cleared even when refused.
    EXPECT_EQ(window.Contar(), InventoryCount::Scan::UnknownCode);
    EXPECT_EQ(dialogs.texts(), QStringList{QStringLiteral("CÓDIGO NÃO CADASTRADO")});
    EXPECT_TRUE(window.edtCodigo()->text().isEmpty());
    EXPECT_EQ(counted(), (QMap<int, double>{{shirt, 10.5}}));
}

TEST_F(InventoryCountTest, TheHeadersGetTheirFormerSelectionBackAndTheProductFilterStays)
{
    // The header list belongs to the store and is shared, so the count may change its selection
    // only for as long as it lives.
    Dataset& headersList = store->tblInventario;
    const QString former = headersList.sql();
    {
        InventoryCount count(*store);
        ASSERT_TRUE(count.Start());
        EXPECT_NE(headersList.sql(), former);
    }
    EXPECT_EQ(headersList.sql(), former);
    // SetUp() opened the list with inactive products too. That 003 can no longer be found shows
    // that the count's filter on products outlasts it.
    EXPECT_FALSE(store->tblProdutos.locate(QStringLiteral("CD_PRODUTO"), QStringLiteral("003")));
}

} // namespace
} // namespace pdv::test
