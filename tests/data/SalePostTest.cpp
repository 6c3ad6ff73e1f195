#include "StoreFixture.h"

namespace pdv::test {
namespace {

class SalePostTest : public StoreFixture {
protected:
    void SetUp() override
    {
        StoreFixture::SetUp();
        configure();
        addPointOfSale();
        product = addProduct(QStringLiteral("00010"), QStringLiteral("7890000000017"), 4.5);
        openForSales();
        chooseProduct(product);
    }

    Dataset& sales() { return store->tblVendas; }
    Dataset& items() { return store->tblVendasProdutos; }
    int saleId() { return sales().field(QStringLiteral("ID_VENDA")).asInteger(); }
    QVariant storedSale(const char* column)
    {
        return stored(QStringLiteral("STR_VENDAS"), QString::fromLatin1(column), QStringLiteral("ID_VENDA"), saleId());
    }
    QVariant lastNumber(const char* numbering)
    {
        return value(QStringLiteral("SELECT CD_NUMERACAO FROM SIS_NUMERACAO WHERE TX_TABELA = ?"),
                     {QString::fromLatin1(numbering)});
    }

    int product = 0;
};

TEST_F(SalePostTest, AnItemOfASaleNeverSavedWritesTheSaleFirst)
{
    ASSERT_TRUE(sales().append());
    ASSERT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM STR_VENDAS")), 0);
    ASSERT_TRUE(items().append());

    EXPECT_EQ(sales().state(), Dataset::State::Edit);
    EXPECT_EQ(items().field(QStringLiteral("ID_VENDA")).asInteger(), saleId());
    EXPECT_EQ(storedSale("DT_VENDA").toDateTime(), QDateTime(QDate(2026, 12, 15), QTime(0, 0)));
    EXPECT_EQ(storedSale("TP_SITUACAO").toString(), QStringLiteral("A"));
    EXPECT_EQ(storedSale("CD_VENDA").toString(), QStringLiteral("00001"));
    EXPECT_EQ(storedSale("ID_SERIE").toInt(), 1);
    EXPECT_EQ(storedSale("ID_USUARIO").toInt(), 1);
    EXPECT_EQ(storedSale("DT_ATUALIZACAO").toDateTime(), clock.now());

    ASSERT_TRUE(items().field(QStringLiteral("NR_QUANTIDADE")).setFloat(1));
    ASSERT_TRUE(items().post());
    EXPECT_EQ(value(QStringLiteral("SELECT ID_VENDA FROM STR_VENDAS_PRODUTOS")).toInt(), saleId());
}

TEST_F(SalePostTest, ASaleIsNumberedUnderTheCurrentSeriesAndKeepsIt)
{
    addSeries(2, QStringLiteral("B-1"));
    ASSERT_TRUE(insert(QStringLiteral("SIS_NUMERACAO"), {{"TX_TABELA", QStringLiteral("STR_VENDAS_002")},
                                                         {"CD_NUMERACAO", QStringLiteral("00041")},
                                                         {"TP_AUTOMATICO", QStringLiteral("S")}}));
    ASSERT_TRUE(store->tblSeries.open());
    ASSERT_TRUE(store->tblSeries.locate(QStringLiteral("ID_SERIE"), 2));

    ASSERT_TRUE(sales().append());
    ASSERT_TRUE(sales().post());
    EXPECT_EQ(storedSale("CD_VENDA").toString(), QStringLiteral("00042"));
    EXPECT_EQ(storedSale("ID_SERIE").toInt(), 2);
    EXPECT_EQ(store->LastDocumentNumber, QStringLiteral("00042"));
    EXPECT_TRUE(lastNumber("STR_VENDAS_001").isNull());
}

TEST_F(SalePostTest, ANumberedSaleTakesNoNewNumberNorSeries)
{
    ASSERT_TRUE(sales().append());
    ASSERT_TRUE(sales().post());
    ASSERT_EQ(storedSale("CD_VENDA").toString(), QStringLiteral("00001"));

    addSeries(2, QStringLiteral("B-1"));
    ASSERT_TRUE(store->tblSeries.open());
    ASSERT_TRUE(store->tblSeries.locate(QStringLiteral("ID_SERIE"), 2));
    store->LastDocumentNumber.clear();
    clock.advanceSeconds(60);
    ASSERT_TRUE(sales().edit());
    ASSERT_TRUE(sales().field(QStringLiteral("TX_CONTATO")).setString(QStringLiteral("segunda")));
    ASSERT_TRUE(sales().post());

    EXPECT_EQ(storedSale("CD_VENDA").toString(), QStringLiteral("00001"));
    EXPECT_EQ(storedSale("ID_SERIE").toInt(), 1);
    EXPECT_EQ(lastNumber("STR_VENDAS_001").toString(), QStringLiteral("00001"));
    EXPECT_TRUE(lastNumber("STR_VENDAS_002").isNull());
    EXPECT_TRUE(store->LastDocumentNumber.isEmpty());
    EXPECT_EQ(storedSale("DT_ATUALIZACAO").toDateTime(), clock.now());
}

TEST_F(SalePostTest, UnderAManualNumberingTheSaleStaysWithoutNumberButTakesTheSeries)
{
    ASSERT_TRUE(insert(QStringLiteral("SIS_NUMERACAO"), {{"TX_TABELA", QStringLiteral("STR_VENDAS_001")},
                                                         {"CD_NUMERACAO", QStringLiteral("00007")},
                                                         {"TP_AUTOMATICO", QStringLiteral("N")}}));
    ASSERT_TRUE(sales().append());
    ASSERT_TRUE(sales().post());
    EXPECT_TRUE(storedSale("CD_VENDA").isNull());
    EXPECT_EQ(storedSale("ID_SERIE").toInt(), 1);

    // Typed by hand, the code stays.
    ASSERT_TRUE(sales().edit());
    ASSERT_TRUE(sales().field(QStringLiteral("CD_VENDA")).setString(QStringLiteral("M-7")));
    ASSERT_TRUE(sales().post());
    EXPECT_EQ(storedSale("CD_VENDA").toString(), QStringLiteral("M-7"));
}

TEST_F(SalePostTest, ThePostWritesTheCodesOfTheInvoicedOrders)
{
    for (const auto& [id, code] : {std::pair{7, "00007"}, std::pair{9, "00009"}})
        ASSERT_TRUE(insert(QStringLiteral("STR_PEDIDOS"), {{"ID_PEDIDO", id}, {"CD_PEDIDO", QString::fromLatin1(code)}}));
    ASSERT_TRUE(sales().append());
    for (int order : {7, 9, 7}) {
        ASSERT_TRUE(items().append());
        ASSERT_TRUE(items().field(QStringLiteral("ID_PEDIDO")).setInteger(order));
        ASSERT_TRUE(items().post());
    }
    ASSERT_TRUE(store->tblVendasPedidos.refresh());
    store->tblVendasPedidos.setOrder(QStringLiteral("CD_PEDIDO"));

    struct Case {
        bool ordersOpen;
        const char* expected;
    } cases[] = {{true, "00007/00009"}, {false, ""}};
    for (const Case& c : cases) {
        if (!c.ordersOpen)
            store->tblVendasPedidos.close();
        ASSERT_TRUE(sales().edit());
        ASSERT_TRUE(sales().post());
        EXPECT_EQ(storedSale("TX_PEDIDOS").toString(), QString::fromLatin1(c.expected)) << c.ordersOpen;
    }
}

TEST_F(SalePostTest, ASaleWithoutOrdersGetsAnEmptyOrdersText)
{
    ASSERT_TRUE(sales().append());
    ASSERT_TRUE(sales().post());
    EXPECT_TRUE(store->tblVendasPedidos.isActive());
    EXPECT_EQ(storedSale("TX_PEDIDOS").toString(), QString());
}

} // namespace
} // namespace pdv::test
