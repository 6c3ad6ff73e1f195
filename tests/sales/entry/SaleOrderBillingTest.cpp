/*
 * Checks the billing of customer orders into a sale, both through the rule itself and through the
 * window that lists the orders. Bill() takes the current order of the order list, copies its
 * header, open items and components to the sale, marks the order items with the sale's ID and
 * updates the state of the order. Remove() undoes this for the current order. A test therefore has
 * to start a sale and select an order before calling either of them. The state of an order is A
 * while nothing is billed, P when it is billed in part and T when no item is left open.
 */
#include "OrderBillingFixture.h"

#include "sales/SaleOrderBilling.h"
#include "sales/movVendasPedidos.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTableView>

namespace pdv::test {
namespace {

class SaleOrderBillingTest : public OrderBillingFixture {
protected:
    void SetUp() override
    {
        OrderBillingFixture::SetUp();
        lamp = addProduct(QStringLiteral("10"), QStringLiteral("7890000000010"), 50.0);
        cable = addProduct(QStringLiteral("11"), QStringLiteral("7890000000011"), 30.0);
        screw = addProduct(QStringLiteral("12"), QStringLiteral("7890000000012"), 2.0);
        addCfop(7, QStringLiteral("5102"));
    }

    // Billing and removal work on the current record of the order list. The refresh brings in
    // orders the test has just inserted, and locate then makes the wanted one current.
    void chooseOrder(int id)
    {
        ASSERT_TRUE(store->tblPedidos.refresh());
        ASSERT_TRUE(store->tblPedidos.locate(QStringLiteral("ID_PEDIDO"), id));
    }

    // Reads the table and not the dataset, so it sees what was really saved.
    QString orderState(int id) { return stored(QStringLiteral("STR_PEDIDOS"), QStringLiteral("TP_SITUACAO"), QStringLiteral("ID_PEDIDO"), id).toString(); }
    // The ID of the sale that billed the order item, or null while the item is still open.
    QVariant billedBy(int item)
    {
        return stored(QStringLiteral("STR_PEDIDOS_PRODUTOS"), QStringLiteral("ID_VENDA"), QStringLiteral("ID_ITEM"), item);
    }

    SaleOrderBilling billing{modules};
    int lamp = 0, cable = 0, screw = 0;
};

// Item 101 already belongs to sale 999 and must be passed over with its mark untouched. Items 102
// and 103 are billed, after which nothing is open and the order goes from P to T.
TEST_F(SaleOrderBillingTest, BillsOnlyTheOpenItemsWithTheHeaderAndComponentsAndTheOrderBecomesTotal)
{
    addOrder(1, Customer, {{"TX_CONTATO", QStringLiteral("PEDRO")}, {"ID_CFOP", 7}, {"VL_FRETE", 12.5},
                           {"TP_SITUACAO", QStringLiteral("P")}});
    addOrderItem(101, 1, lamp, 2, 50, {{"ID_VENDA", 999}});
    // 3 * 30 gives a subtotal of 90, and the 10 % discount brings the total to 81. The batch and
    // the IPI rate must reach the sale item too.
    addOrderItem(102, 1, cable, 3, 30, {{"PR_DESCONTO", 10}, {"CD_LOTE", QStringLiteral("L7")}, {"PR_IPI", 5}});
    addOrderItem(103, 1, screw, 10, 2);
    // A component belongs to an order item, here 102, and must follow it to the sale item made
    // from it.
    ASSERT_TRUE(insert(QStringLiteral("STR_PEDIDOS_COMPONENTES"), {{"ID_ITEM_COMPONENTE", 1}, {"ID_ITEM", 102}, {"ID_COMPONENTE", screw},
                                                                    {"NR_ITEM", 1}, {"NR_QUANTIDADE", 4}, {"TX_UNIDADE", QStringLiteral("UN")}}));
    startSale();
    chooseOrder(1);

    const SaleRuleResult result = billing.Bill();
    EXPECT_TRUE(result.ok);
    EXPECT_TRUE(result.messages.isEmpty());

    EXPECT_EQ(storedItemColumn("ID_PRODUTO"), (QVariantList{cable, screw}));
    EXPECT_EQ(storedItemColumn("ID_PEDIDO_ITEM"), (QVariantList{102, 103}));
    EXPECT_EQ(storedItemColumn("ID_PEDIDO"), (QVariantList{1, 1}));
    EXPECT_EQ(storedItemColumn("CD_LOTE").value(0).toString(), QStringLiteral("L7"));
    EXPECT_TRUE(storedItemColumn("CD_LOTE").value(1).toString().isEmpty());
    EXPECT_EQ(storedItemColumn("VL_SUBTOTAL"), (QVariantList{90.0, 20.0}));
    EXPECT_EQ(storedItemColumn("VL_TOTAL"), (QVariantList{81.0, 20.0}));
    EXPECT_EQ(storedItemColumn("PR_IPI").value(0).toDouble(), 5.0);
    EXPECT_EQ(storedItemColumn("PR_IPI").value(1).toDouble(), 0.0);
    EXPECT_EQ(billedBy(101).toInt(), 999);
    EXPECT_EQ(billedBy(102).toInt(), saleId());
    EXPECT_EQ(billedBy(103).toInt(), saleId());
    EXPECT_EQ(orderState(1), QStringLiteral("T"));

    // The first stored item is the cable from order item 102. The copied component must hang on
    // its new ID, not on that of the order item.
    const QVariant saleItem = storedItemColumn("ID_ITEM").value(0);
    EXPECT_EQ(value(QStringLiteral("SELECT COUNT(*) FROM STR_VENDAS_COMPONENTES WHERE ID_ITEM = ? AND ID_COMPONENTE = ? "
                                   "AND NR_QUANTIDADE = 4"),
                    {saleItem, screw})
                  .toInt(),
              1);
    // The header is compared column by column with the order, so the expected values are not
    // written twice.
    for (const char* column : {"TX_CONTATO", "ID_CFOP", "VL_FRETE", "ID_CLIENTE"}) {
        SCOPED_TRACE(column);
        EXPECT_EQ(stored(QStringLiteral("STR_VENDAS"), QString::fromLatin1(column), QStringLiteral("ID_VENDA"), saleId()),
                  stored(QStringLiteral("STR_PEDIDOS"), QString::fromLatin1(column), QStringLiteral("ID_PEDIDO"), 1));
    }
}

// The item is worth 2 * 50 = 100. For SP the ICMS is 18 % of 100 = 18,00, and the substitution is
// 18 % of the base 134,17 less those 18,00, so 6,1506. For RJ, at 20 %, it is 26,834 - 20 = 6,834.
TEST_F(SaleOrderBillingTest, TheItemIcmsFollowsTheCustomersState)
{
    struct Case {
        const char* state;
        const char* icmsSale; // the product's TP_ICMS_VENDA
        double rate, icms, base, substitution;
        QVariant reduction;
    } cases[] = {
        {"SP", "S", 18, 18.00, 134.17, 6.1506, 6.0},
        {"RJ", "S", 20, 20.00, 134.17, 6.834, 0.0},
        {"MG", "S", 17, 0, 0, 0, QVariant()},   // no state rate: the store's rate only
        {"SP", "N", -1, 0, 0, 0, QVariant()},   // a product without ICMS on sale
    };
    addOrder(1, Customer);
    addOrderItem(101, 1, lamp, 2, 50);
    startSale();
    // One order and one sale serve all cases: the Remove at the end of a pass frees the item, so
    // the next Bill finds it open again.
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.state) + c.icmsSale);
        ASSERT_TRUE(sql(QStringLiteral("UPDATE CTR_CLIENTES SET TX_ESTADO = ? WHERE ID_CLIENTE = 20"), {QString::fromLatin1(c.state)}));
        // No WHERE is needed, as the order has a single product. Customers and products are both
        // changed by SQL and must be refreshed before billing reads them.
        ASSERT_TRUE(sql(QStringLiteral("UPDATE STR_PRODUTOS SET TP_ICMS_VENDA = ?"), {QString::fromLatin1(c.icmsSale)}));
        ASSERT_TRUE(controller->tblClientes.refresh());
        ASSERT_TRUE(store->tblProdutos.refresh());
        chooseOrder(1);
        ASSERT_TRUE(billing.Bill().ok);
        // A negative rate in the table means that the rate is not checked for this case.
        if (c.rate >= 0) {
            EXPECT_EQ(storedItemColumn("PR_ICMS").value(0).toDouble(), c.rate);
        }
        EXPECT_DOUBLE_EQ(storedItemColumn("VL_ICMS").value(0).toDouble(), c.icms);
        EXPECT_DOUBLE_EQ(storedItemColumn("VL_BASE_CALCULO_SUB").value(0).toDouble(), c.base);
        EXPECT_DOUBLE_EQ(storedItemColumn("VL_ICMS_ST").value(0).toDouble(), c.substitution);
        // An invalid variant skips this check, while 0.0 for RJ is a real expected value.
        if (c.reduction.isValid()) {
            EXPECT_EQ(storedItemColumn("PR_ICMS_ST_REDUCAO").value(0).toDouble(), c.reduction.toDouble());
        }
        ASSERT_TRUE(billing.Remove().ok);
        EXPECT_EQ(storedItems(), 0);
    }
}

// The scanned screw takes the first of the two lines and the lamp the second, so the cable finds
// no room. Reaching the limit is no failure: the result is ok with a message, the cable stays open
// and the order is P.
TEST_F(SaleOrderBillingTest, TheLineLimitStopsTheBillingAndTheOrderShowsItIsBilledInPart)
{
    setting("NR_LINHAS_VENDA", 2);
    addOrder(1, Customer);
    addOrderItem(101, 1, lamp, 1, 50);
    addOrderItem(102, 1, cable, 1, 30);
    startSale();
    ASSERT_EQ(scan(QStringLiteral("12")).outcome, SaleItemEntry::Outcome::Added);
    chooseOrder(1);

    const SaleRuleResult result = billing.Bill();
    EXPECT_TRUE(result.ok);
    EXPECT_EQ(result.messages, QStringList{QStringLiteral("O NÚMERO DE ÍTENS ALCANÇOU A QUANTIDADE DE LINHAS DA NOTA FISCAL.")});
    EXPECT_EQ(storedItems(), 2);
    EXPECT_EQ(billedBy(101).toInt(), saleId());
    EXPECT_TRUE(billedBy(102).isNull());
    EXPECT_EQ(orderState(1), QStringLiteral("P"));
}

// Both items of order 1 are the same lamp, so a search by product alone could free one of them
// twice and miss the other. Order 2 shares the sale and must keep its item and its mark.
TEST_F(SaleOrderBillingTest, RemovingAnOrderFreesEachItemItBilledEvenOfTheSameProduct)
{
    addOrder(1, Customer);
    addOrderItem(101, 1, lamp, 1, 50);
    addOrderItem(102, 1, lamp, 2, 50);
    addOrder(2, Customer);
    addOrderItem(201, 2, cable, 1, 30);
    startSale();
    chooseOrder(2);
    ASSERT_TRUE(billing.Bill().ok);
    chooseOrder(1);
    ASSERT_TRUE(billing.Bill().ok);
    ASSERT_EQ(storedItems(), 3);
    ASSERT_EQ(orderState(1), QStringLiteral("T"));

    // Order 1 was selected last and is still the current one, so it is the one removed.
    EXPECT_TRUE(billing.Remove().ok);
    EXPECT_TRUE(billedBy(101).isNull());
    EXPECT_TRUE(billedBy(102).isNull());
    EXPECT_EQ(orderState(1), QStringLiteral("A"));
    EXPECT_EQ(storedItemColumn("ID_PEDIDO"), QVariantList{2});
    EXPECT_EQ(billedBy(201).toInt(), saleId());
}

// The lamp comes first and has nothing wrong with it, while the cable is at fault in both cases.
// That the lamp is not billed either shows that an order is refused as a whole, with its header.
TEST_F(SaleOrderBillingTest, RefusalsChangeNothing)
{
    struct Case {
        const char* what;
        const char* batches;
        bool productInList;
        QString message;
    } cases[] = {
        {"an item without batch under batch control", "S", true,
         QStringLiteral("PRODUTO LANÇADO NO PEDIDO SEM LOTE: \r\r11 - PRODUTO 11")},
        {"a product the point of sale does not sell", "N", false,
         QStringLiteral("PRODUTO DO PEDIDO NÃO CADASTRADO NO PDV: \r\r11 - PRODUTO 11")},
    };
    addOrder(1, Customer, {{"TX_CONTATO", QStringLiteral("PEDRO")}});
    addOrderItem(101, 1, lamp, 1, 50, {{"CD_LOTE", QStringLiteral("L1")}});
    addOrderItem(102, 1, cable, 1, 30);
    startSale();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Batch control is on in the first case alone. In the second it is off, so the missing
        // batch of the cable is no longer a reason to refuse.
        setting("TP_VENDAS_LOTE", QString::fromLatin1(c.batches));
        ASSERT_TRUE(sql(QStringLiteral("UPDATE STR_PRODUTOS SET TP_SITUACAO = ? WHERE ID_PRODUTO = ?"),
                        {c.productInList ? QStringLiteral("A") : QStringLiteral("I"), cable}));
        // The product list is read again, because the cable has just been switched between active
        // and inactive by SQL.
        ASSERT_TRUE(store->OpenProductList(false));
        chooseOrder(1);
        const SaleRuleResult result = billing.Bill();
        EXPECT_FALSE(result.ok);
        EXPECT_EQ(result.messages, QStringList{c.message});
        EXPECT_EQ(storedItems(), 0);
        EXPECT_TRUE(billedBy(101).isNull());
        EXPECT_EQ(orderState(1), QStringLiteral("A"));
        EXPECT_TRUE(stored(QStringLiteral("STR_VENDAS"), QStringLiteral("TX_CONTATO"), QStringLiteral("ID_VENDA"), saleId()).isNull());
    }
}

// Of the three orders just the first qualifies: the second belongs to another customer and the
// third is already in state T.
TEST_F(SaleOrderBillingTest, TheWindowOffersOnlyTheCustomersPendingOrdersAndFindsTypedCodesAmongThem)
{
    addOrder(1, Customer);
    addOrderItem(101, 1, lamp, 1, 50);
    addOrder(2, OtherCustomer);
    addOrderItem(201, 2, cable, 1, 30);
    addOrder(3, Customer, {{"TP_SITUACAO", QStringLiteral("T")}});
    startSale();
    movVendasPedidos window(modules, Customer);
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Notas de Vendas - Pedidos"));
    ASSERT_EQ(window.grdDocumentos()->model()->rowCount(), 1);
    EXPECT_EQ(window.grdDocumentos()->model()->index(0, 1).data().toString(), QStringLiteral("000001"));

    // The codes that are not found come first, since the items add up in the same sale: the count
    // stays at 0 until 000001 bills its one item.
    struct Typed {
        const char* code;
        QStringList shown;
        int items;
    } typed[] = {
        {"000002", {QStringLiteral("Pedido de Venda não encontrado.")}, 0}, // another customer's
        {"000003", {QStringLiteral("Pedido de Venda não encontrado.")}, 0}, // billed already
        {"000001", {}, 1},
    };
    for (const Typed& t : typed) {
        SCOPED_TRACE(t.code);
        dialogs.clear();
        window.edtCodigo()->setText(QString::fromLatin1(t.code));
        window.BillTypedCode();
        EXPECT_EQ(dialogs.texts(), t.shown);
        // The box is emptied whether or not the order was found, ready for the next code.
        EXPECT_TRUE(window.edtCodigo()->text().isEmpty());
        EXPECT_EQ(storedItems(), t.items);
    }
    EXPECT_EQ(stored(QStringLiteral("STR_VENDAS"), QStringLiteral("ID_CLIENTE"), QStringLiteral("ID_VENDA"), saleId()).toInt(),
              Customer);
    // The button acts on the order billed last, which is still the current one.
    window.btnRemover()->click();
    EXPECT_EQ(storedItems(), 0);
}

// The window filters the order list that it shares with the rest of the program. The inner block
// ends the window's life, so the checks after it see whether the filter went with it.
TEST_F(SaleOrderBillingTest, TheWindowLeavesTheOrderListUnfiltered)
{
    addOrder(1, Customer);
    addOrder(2, OtherCustomer);
    startSale();
    {
        movVendasPedidos window(modules, Customer);
        EXPECT_EQ(store->tblPedidos.recordCount(), 1);
    }
    EXPECT_FALSE(store->tblPedidos.isFiltered());
    EXPECT_EQ(store->tblPedidos.recordCount(), 2);
}

} // namespace
} // namespace pdv::test

namespace pdv::test {
namespace {

// Billing has to be all or nothing, in the tables and in the open datasets alike.
TEST_F(SaleOrderBillingTest, AWriteThatFailsHalfWayLeavesNothingBilled)
{
    addOrder(1, Customer, {{"TX_CONTATO", QStringLiteral("PEDRO")}});
    addOrderItem(101, 1, lamp, 1, 50);
    addOrderItem(102, 1, cable, 1, 30);
    startSale();
    // The second order item refuses its mark: the first item, its mark and
    // the header copied before it must go too.
    ASSERT_TRUE(sql(QStringLiteral("ALTER TABLE STR_PEDIDOS_PRODUTOS ADD CONSTRAINT CK_TESTE_FALHA "
                                   "CHECK (ID_VENDA IS NULL OR ID_ITEM <> 102)")));
    // The constraint allows a null sale, so the existing rows satisfy it. It strikes when item 102
    // is marked, after item 101 has been dealt with.
    chooseOrder(1);

    EXPECT_FALSE(billing.Bill().ok);
    EXPECT_FALSE(dialogs.texts().isEmpty()); // the engine error, as the handler shows it
    EXPECT_EQ(storedItems(), 0);
    EXPECT_EQ(items().recordCount(), 0);
    EXPECT_TRUE(billedBy(101).isNull());
    EXPECT_TRUE(billedBy(102).isNull());
    EXPECT_EQ(orderState(1), QStringLiteral("A"));
    EXPECT_TRUE(stored(QStringLiteral("STR_VENDAS"), QStringLiteral("TX_CONTATO"), QStringLiteral("ID_VENDA"), saleId()).isNull());
    // Undoing the stored header is not enough: the open sale must not keep the copied contact, nor
    // stay in edit.
    EXPECT_TRUE(sale().field(QStringLiteral("TX_CONTATO")).isNull());
    EXPECT_EQ(sale().state(), Dataset::State::Browse);
}

} // namespace
} // namespace pdv::test

namespace pdv::test {
namespace {

// Several counters may bill from the same orders, so the list in memory can be out of date.
TEST_F(SaleOrderBillingTest, AnItemAnotherCounterBilledSinceTheListWasReadIsNotBilledAgain)
{
    addOrder(1, Customer);
    addOrderItem(101, 1, lamp, 1, 50);
    addOrderItem(102, 1, cable, 1, 30);
    startSale();
    chooseOrder(1);
    // Changed after the order was selected and without a refresh, so billing has to find the mark
    // in the table. Item 102 is then the last open one, and the order becomes T although two sales
    // share it.
    ASSERT_TRUE(sql(QStringLiteral("UPDATE STR_PEDIDOS_PRODUTOS SET ID_VENDA = 999 WHERE ID_ITEM = 101")));

    ASSERT_TRUE(billing.Bill().ok);
    EXPECT_EQ(storedItemColumn("ID_PEDIDO_ITEM"), QVariantList{102});
    EXPECT_EQ(billedBy(101).toInt(), 999);
    EXPECT_EQ(billedBy(102).toInt(), saleId());
    EXPECT_EQ(orderState(1), QStringLiteral("T"));
}

} // namespace
} // namespace pdv::test
