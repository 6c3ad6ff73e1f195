#include "StoreFixture.h"

namespace pdv::test {
namespace {

class OrderInvoicingStateTest : public StoreFixture {
protected:
    void SetUp() override
    {
        StoreFixture::SetUp();
        ASSERT_TRUE(insert(QStringLiteral("STR_PEDIDOS"),
                           {{"ID_PEDIDO", 1}, {"CD_PEDIDO", QStringLiteral("00001")}, {"TP_SITUACAO", QStringLiteral("A")}}));
    }

    // Order 1 with one item per entry: the sale that invoiced it, or null.
    void orderItems(const QVariantList& sales)
    {
        ASSERT_TRUE(sql(QStringLiteral("DELETE FROM STR_PEDIDOS_PRODUTOS")));
        int id = 0;
        for (const QVariant& sale : sales)
            ASSERT_TRUE(insert(QStringLiteral("STR_PEDIDOS_PRODUTOS"), {{"ID_ITEM", ++id}, {"ID_PEDIDO", 1}, {"ID_VENDA", sale}}));
        ASSERT_TRUE(store->tblPedidos.open());
    }

    QString orderState()
    {
        return stored(QStringLiteral("STR_PEDIDOS"), QStringLiteral("TP_SITUACAO"), QStringLiteral("ID_PEDIDO"), 1).toString();
    }
};

TEST_F(OrderInvoicingStateTest, TheStateCountsTheItemsThatCarryASale)
{
    struct Case {
        QVariantList sales;
        const char* state;
    } cases[] = {
        {{10, 10, QVariant()}, "P"},
        {{10, 11, 12}, "T"},
        {{QVariant(), QVariant(), QVariant()}, "A"},
        {{0, QVariant(), 0}, "A"}, // 0 is no sale
        {{}, "A"},
    };
    for (const Case& c : cases) {
        orderItems(c.sales);
        ASSERT_TRUE(store->UpdateOrderInvoicingState());
        EXPECT_EQ(orderState(), QString::fromLatin1(c.state)) << c.sales.size() << " items";
        EXPECT_EQ(store->tblPedidos.state(), Dataset::State::Browse);
        EXPECT_EQ(stored(QStringLiteral("STR_PEDIDOS"), QStringLiteral("ID_USUARIO"), QStringLiteral("ID_PEDIDO"), 1).toInt(), 1);
    }
}

TEST_F(OrderInvoicingStateTest, WithoutACurrentOrderNothingIsWritten)
{
    ASSERT_TRUE(sql(QStringLiteral("DELETE FROM STR_PEDIDOS")));
    EXPECT_FALSE(store->UpdateOrderInvoicingState()); // closed
    ASSERT_TRUE(store->tblPedidos.open());
    EXPECT_FALSE(store->UpdateOrderInvoicingState()); // empty
}

TEST_F(OrderInvoicingStateTest, OrdersSalesAndItemsShowTheirStateInWords)
{
    ASSERT_TRUE(sql(QStringLiteral("DELETE FROM STR_PEDIDOS")));
    const char* states[] = {"A", "X", "T", "P", "Z"};
    int id = 0;
    for (const char* state : states) {
        ++id;
        ASSERT_TRUE(insert(QStringLiteral("STR_PEDIDOS"), {{"ID_PEDIDO", id},
                                                          {"CD_PEDIDO", QString::number(id)},
                                                          {"TP_SITUACAO", QString::fromLatin1(state)}}));
        ASSERT_TRUE(insert(QStringLiteral("STR_VENDAS"),
                           {{"ID_VENDA", id}, {"CD_VENDA", QString::number(id)}, {"TP_SITUACAO", QString::fromLatin1(state)}}));
        ASSERT_TRUE(insert(QStringLiteral("STR_PEDIDOS_PRODUTOS"), {{"ID_ITEM", id}, {"ID_PEDIDO", 1}, {"ID_VENDA", id}}));
    }
    ASSERT_TRUE(insert(QStringLiteral("STR_PEDIDOS_PRODUTOS"), {{"ID_ITEM", 99}, {"ID_PEDIDO", 1}}));
    ASSERT_TRUE(store->tblPedidos.open());

    const QStringList orderTexts{QStringLiteral("Aguardando"), QStringLiteral("Cancelado"), QStringLiteral("Faturado Total"),
                                 QStringLiteral("Faturado Parcial"), QString()};
    QStringList shown;
    for (bool more = store->tblPedidos.first(); more; more = store->tblPedidos.next())
        shown << store->tblPedidos.field(QStringLiteral("TX_SITUACAO")).asString();
    EXPECT_EQ(shown, orderTexts);

    // Order 1 holds an item of every sale: the sales listed with the order.
    ASSERT_TRUE(store->tblPedidos.first());
    Dataset& sales = store->tblPedidosVendas;
    sales.setOrder(QStringLiteral("ID_VENDA"));
    shown.clear();
    for (bool more = sales.first(); more; more = sales.next())
        shown << sales.field(QStringLiteral("TX_SITUACAO")).asString();
    EXPECT_EQ(shown, (QStringList{QStringLiteral("Aguardando"), QStringLiteral("Cancelada"), QString(), QString(), QString()}));

    Dataset& items = store->tblPedidosProdutos;
    items.setOrder(QStringLiteral("ID_ITEM"));
    shown.clear();
    for (bool more = items.first(); more; more = items.next())
        shown << items.field(QStringLiteral("TP_FATURADO")).asString();
    EXPECT_EQ(shown, (QStringList{QStringLiteral("S"), QStringLiteral("S"), QStringLiteral("S"), QStringLiteral("S"),
                                  QStringLiteral("S"), QStringLiteral("N")}));
}

TEST_F(OrderInvoicingStateTest, ASaleListsTheOrdersAndServiceOrdersItInvoiced)
{
    ASSERT_TRUE(insert(QStringLiteral("STR_PEDIDOS"),
                       {{"ID_PEDIDO", 2}, {"CD_PEDIDO", QStringLiteral("00002")}, {"TP_SITUACAO", QStringLiteral("P")}}));
    ASSERT_TRUE(insert(QStringLiteral("SRV_ORDENS"), {{"ID_ORDEMSERVICO", 4},
                                                      {"CD_ORDEMSERVICO", QStringLiteral("00004")},
                                                      {"TP_SITUACAO", QStringLiteral("A")},
                                                      {"TP_SITUACAO_PRODUTOS", QStringLiteral("T")}}));
    ASSERT_TRUE(insert(QStringLiteral("STR_VENDAS"), {{"ID_VENDA", 8}}));
    ASSERT_TRUE(insert(QStringLiteral("STR_VENDAS_PRODUTOS"), {{"ID_ITEM", 1}, {"ID_VENDA", 8}, {"ID_PEDIDO", 2}}));
    ASSERT_TRUE(insert(QStringLiteral("STR_VENDAS_PRODUTOS"), {{"ID_ITEM", 2}, {"ID_VENDA", 8}, {"ID_PEDIDO", 2}}));
    ASSERT_TRUE(insert(QStringLiteral("STR_VENDAS_PRODUTOS"), {{"ID_ITEM", 3}, {"ID_VENDA", 8}, {"ID_ORDEMSERVICO", 4}}));
    ASSERT_TRUE(store->tblVendas.open());

    ASSERT_EQ(store->tblVendasPedidos.recordCount(), 1);
    EXPECT_EQ(store->tblVendasPedidos.field(QStringLiteral("CD_PEDIDO")).asString(), QStringLiteral("00002"));
    EXPECT_EQ(store->tblVendasPedidos.field(QStringLiteral("TX_SITUACAO")).asString(), QStringLiteral("Faturado Parcial"));
    ASSERT_EQ(store->tblVendasOrdens.recordCount(), 1);
    EXPECT_EQ(store->tblVendasOrdens.field(QStringLiteral("TP_SITUACAO")).asString(), QStringLiteral("T"));
    EXPECT_EQ(store->tblVendasOrdens.field(QStringLiteral("TX_SITUACAO")).asString(), QStringLiteral("Faturado Total"));
}

} // namespace
} // namespace pdv::test
