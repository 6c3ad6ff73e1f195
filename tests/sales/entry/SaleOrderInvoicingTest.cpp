/*
 * Checks the rule that decides whether a sale may go on to invoice orders or service orders. Both
 * calls read the customer from the current sale, refuse if there is none, and then look for
 * pending documents of that customer. The rule returns its message and whether the customer box
 * should get the focus, and shows nothing itself. The tests choose the customer, put one document
 * in the table and compare the result.
 */
#include "SaleScreenFixture.h"

#include "data/dtmService.h"
#include "sales/SaleOrderInvoicing.h"

namespace pdv::test {
namespace {

class SaleOrderInvoicingTest : public SaleScreenFixture {
protected:
    void SetUp() override
    {
        SaleScreenFixture::SetUp();
        addCustomer(20, QStringLiteral("MARIA"), QVariant());
        openSale();
    }

    // The customer is posted to the sale, because the rule takes no customer as an argument.
    void chooseCustomer(const QVariant& id)
    {
        ASSERT_TRUE(sale().edit());
        sale().field(QStringLiteral("ID_CLIENTE")).setValue(id);
        ASSERT_TRUE(sale().post());
    }

    void addOrder(int id, int customerId, const char* state)
    {
        ASSERT_TRUE(insert(QStringLiteral("STR_PEDIDOS"), {{"ID_PEDIDO", id},
                                                           {"CD_PEDIDO", QString::number(id)},
                                                           {"ID_CLIENTE", customerId},
                                                           {"TP_SITUACAO", QString::fromLatin1(state)}}));
    }

    // A service order has two states, one for the order itself and one for the invoicing of its
    // products, and both count below.
    void addServiceOrder(int id, int customerId, const char* state, const char* products)
    {
        ASSERT_TRUE(insert(QStringLiteral("SRV_ORDENS"), {{"ID_ORDEMSERVICO", id},
                                                          {"ID_CLIENTE", customerId},
                                                          {"TP_SITUACAO", QString::fromLatin1(state)},
                                                          {"TP_SITUACAO_PRODUTOS", QString::fromLatin1(products)}}));
    }

    SaleOrderInvoicing invoicing{modules};
};

// A null customer and customer 0 both count as none. The orders are tried with the first and the
// service orders with the second.
TEST_F(SaleOrderInvoicingTest, WithoutACustomerBothAreRefusedAndTheCustomerBoxIsFocused)
{
    chooseCustomer(QVariant());
    const SaleOrderInvoicing::Result orders = invoicing.Orders();
    EXPECT_FALSE(orders.rule.ok);
    EXPECT_TRUE(orders.focusCustomer);
    EXPECT_EQ(orders.rule.messages, QStringList{QStringLiteral("Antes de FATURAR OS PEDIDOS você deve SELECIONAR UM CLIENTE")});
    chooseCustomer(0);
    const SaleOrderInvoicing::Result serviceOrders = invoicing.ServiceOrders();
    EXPECT_FALSE(serviceOrders.rule.ok);
    EXPECT_TRUE(serviceOrders.focusCustomer);
    EXPECT_EQ(serviceOrders.rule.messages,
              QStringList{QStringLiteral("Antes de FATURAR AS ORDENS DE SERVIÇO você deve SELECIONAR UM CLIENTE")});
    EXPECT_TRUE(dialogs.texts().isEmpty());
}

// State A or P makes an order pending. Lacking a pending order is a refusal too, but it does not
// send the focus to the customer box, since a customer is already chosen.
TEST_F(SaleOrderInvoicingTest, OnlyTheCustomersWaitingOrPartlyInvoicedOrdersArePending)
{
    struct Case {
        const char* what;
        int customer;
        const char* state;
        bool pending;
    } cases[] = {
        {"waiting", 20, "A", true},
        {"partly invoiced", 20, "P", true},
        {"invoiced", 20, "T", false},
        {"cancelled", 20, "X", false},
        {"another customer's", WalkIn, "A", false},
    };
    chooseCustomer(20);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Emptying the table leaves the order of this case as its only row, and lets the ID 1 be
        // used again.
        ASSERT_TRUE(sql(QStringLiteral("DELETE FROM STR_PEDIDOS")));
        addOrder(1, c.customer, c.state);
        ASSERT_TRUE(store->tblPedidos.refresh());
        const SaleOrderInvoicing::Result result = invoicing.Orders();
        EXPECT_EQ(result.rule.ok, c.pending);
        EXPECT_FALSE(result.focusCustomer);
        EXPECT_EQ(result.rule.messages, c.pending ? QStringList()
                                                  : QStringList{QStringLiteral("Não existem PEDIDOS PENDENTES para esse cliente")});
        // The list must come back unfiltered after a refusal as well as after a success. The count
        // of 1 proves it: the order is visible even when it is not pending.
        EXPECT_FALSE(store->tblPedidos.isFiltered());
        EXPECT_EQ(store->tblPedidos.recordCount(), 1);
    }
}

// Two conditions must hold together: the order is issued (E) and its products are waiting (A) or
// partly invoiced (P). The fourth case has waiting products but is not issued, so it is refused.
TEST_F(SaleOrderInvoicingTest, OnlyTheCustomersIssuedServiceOrdersWithProductsToInvoiceArePending)
{
    struct Case {
        const char* what;
        int customer;
        const char* state;
        const char* products;
        bool pending;
    } cases[] = {
        {"issued, products waiting", 20, "E", "A", true},
        {"issued, products partly invoiced", 20, "E", "P", true},
        {"issued, products invoiced", 20, "E", "T", false},
        {"not issued", 20, "A", "A", false},
        {"another customer's", WalkIn, "E", "A", false},
    };
    chooseCustomer(20);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(sql(QStringLiteral("DELETE FROM SRV_ORDENS")));
        addServiceOrder(1, c.customer, c.state, c.products);
        // The dataset may still be closed at this point, and then there is nothing to refresh. If
        // it is open, it would go on showing the row of the previous case.
        if (service->tblOrdens.isActive()) {
            ASSERT_TRUE(service->tblOrdens.refresh());
        }
        const SaleOrderInvoicing::Result result = invoicing.ServiceOrders();
        EXPECT_EQ(result.rule.ok, c.pending);
        EXPECT_EQ(result.rule.messages,
                  c.pending ? QStringList()
                            : QStringList{QStringLiteral("Não existem ORDENS DE SERVIÇO PENDENTES para esse cliente")});
        // As with the orders, no filter may be left on the shared list, whatever the result.
        EXPECT_FALSE(service->tblOrdens.isFiltered());
    }
}

} // namespace
} // namespace pdv::test
