#include "StoreFixture.h"

namespace pdv::test {
namespace {

class SaleItemTest : public StoreFixture {
protected:
    void SetUp() override
    {
        StoreFixture::SetUp();
        configure({{"CD_IPI", QStringLiteral("99")},
                   {"CD_PIS", QStringLiteral("49")},
                   {"CD_COFINS", QStringLiteral("48")},
                   {"TP_NFE_CRT", QStringLiteral("3")}});
        addPointOfSale();
        addSalesperson(3, QStringLiteral("ANA"));
        addCfop(1, QStringLiteral("5.102"), {{"TP_NF", QStringLiteral("S")}, {"TP_EXPORTACAO", QStringLiteral("S")}});
        addCfop(2, QStringLiteral("1.202"), {{"TP_NF", QStringLiteral("E")}});
    }

    Dataset& sales() { return store->tblVendas; }
    Dataset& items() { return store->tblVendasProdutos; }
    QString text(const char* field) { return items().field(QString::fromLatin1(field)).asString(); }

    void startSale()
    {
        openForSales();
        // The CFOP list starts on "1.202", an inbound one.
        ASSERT_TRUE(store->tblCfop.locate(QStringLiteral("ID_CFOP"), 1));
        ASSERT_TRUE(sales().append());
        ASSERT_TRUE(sales().field(QStringLiteral("ID_VENDEDOR")).setInteger(3));
    }
};

TEST_F(SaleItemTest, ANewItemTakesTheProductTheSalespersonAndTheTaxCodes)
{
    const int product = addProduct(QStringLiteral("00010"), QStringLiteral("7890000000017"), 4.5,
                                   {{"CD_CLASSIFICACAO_FISCAL", QStringLiteral("10063021")},
                                    {"CD_CSOSN", QStringLiteral("102")},
                                    {"CD_CST", QStringLiteral("160")},
                                    {"CD_SITUACAO_TRIBUTARIA", QStringLiteral("260")}});
    startSale();
    chooseProduct(product);
    ASSERT_TRUE(items().append());

    EXPECT_EQ(items().field(QStringLiteral("ID_ITEM")).asInteger(), 1);
    EXPECT_EQ(items().field(QStringLiteral("ID_PRODUTO")).asInteger(), product);
    EXPECT_EQ(items().field(QStringLiteral("ID_VENDEDOR")).asInteger(), 3);
    EXPECT_EQ(items().field(QStringLiteral("ID_VENDA")).asInteger(), sales().field(QStringLiteral("ID_VENDA")).asInteger());
    for (const char* empty : {"CD_LOTE", "CD_SERIE"}) {
        EXPECT_FALSE(items().field(QString::fromLatin1(empty)).isNull()) << empty;
        EXPECT_EQ(text(empty), QString()) << empty;
    }
    for (const char* zero : {"PR_DESCONTO", "NR_QUANTIDADE"}) {
        EXPECT_FALSE(items().field(QString::fromLatin1(zero)).isNull()) << zero;
        EXPECT_EQ(items().field(QString::fromLatin1(zero)).asFloat(), 0.0) << zero;
    }
    EXPECT_EQ(text("CD_IPI_CST"), QStringLiteral("99"));
    EXPECT_EQ(text("CD_PIS_CST"), QStringLiteral("49"));
    EXPECT_EQ(text("CD_COFINS_CST"), QStringLiteral("48"));
    EXPECT_EQ(text("CD_NCM"), QStringLiteral("10063021"));
    EXPECT_EQ(text("CD_CSOSN"), QStringLiteral("102"));
    EXPECT_EQ(text("CD_PRODUTO"), QStringLiteral("00010"));
    EXPECT_EQ(text("TX_PRODUTO"), QStringLiteral("PRODUTO 00010"));
}

TEST_F(SaleItemTest, TheOriginComesFromTheProductsCstAndTheCstFromItsTaxSituation)
{
    struct Case {
        QVariant productCst;
        QVariant productSituation;
        QVariant origin;
        QVariant cst;
    } cases[] = {
        {QStringLiteral("160"), QStringLiteral("260"), QStringLiteral("1"), QStringLiteral("260")},
        {QStringLiteral("60"), QStringLiteral("060"), QVariant(), QStringLiteral("060")},
        {QStringLiteral("0600"), QStringLiteral("000"), QVariant(), QStringLiteral("000")},
        // Under the normal regime an export CFOP would give "041", but the
        // product's own situation is copied last, even when it is empty.
        {QVariant(), QVariant(), QVariant(), QVariant()},
    };
    startSale();
    for (const Case& c : cases) {
        const int product = addProduct(QString::number(sistema->NextKey(QStringLiteral("T"))), QString(), 1.0,
                                       {{"CD_CST", c.productCst}, {"CD_SITUACAO_TRIBUTARIA", c.productSituation}});
        ASSERT_TRUE(store->tblProdutos.refresh());
        chooseProduct(product);
        ASSERT_TRUE(items().append());
        EXPECT_EQ(items().value(QStringLiteral("CD_ORIGEM")), c.origin) << c.productCst.toString().toStdString();
        EXPECT_EQ(items().value(QStringLiteral("CD_CST")), c.cst) << c.productCst.toString().toStdString();
        items().cancel();
    }
}

TEST_F(SaleItemTest, EveryPostSetsTheKindFromTheQuantityAndTheCfop)
{
    const int product = addProduct(QStringLiteral("00010"), QString(), 4.5);
    struct Case {
        double quantity;
        int cfop;
        const char* kind;
    } cases[] = {{1, 1, "V"}, {0.5, 1, "V"}, {0, 1, "D"}, {-2, 1, "D"}, {1, 2, "E"}, {-1, 2, "E"}, {0, 2, "E"}};
    startSale();
    chooseProduct(product);
    for (const Case& c : cases) {
        ASSERT_TRUE(store->tblCfop.locate(QStringLiteral("ID_CFOP"), c.cfop));
        ASSERT_TRUE(items().append());
        ASSERT_TRUE(items().field(QStringLiteral("TP_PRODUTO")).setString(QStringLiteral("X")));
        ASSERT_TRUE(items().field(QStringLiteral("NR_QUANTIDADE")).setFloat(c.quantity));
        ASSERT_TRUE(items().post());
        const int item = items().field(QStringLiteral("ID_ITEM")).asInteger();
        EXPECT_EQ(stored(QStringLiteral("STR_VENDAS_PRODUTOS"), QStringLiteral("TP_PRODUTO"), QStringLiteral("ID_ITEM"), item)
                      .toString(),
                  QString::fromLatin1(c.kind))
            << c.quantity << " cfop " << c.cfop;
    }
    // An edit that changes the quantity changes the kind again.
    ASSERT_TRUE(store->tblCfop.locate(QStringLiteral("ID_CFOP"), 1));
    ASSERT_TRUE(items().edit());
    ASSERT_TRUE(items().field(QStringLiteral("NR_QUANTIDADE")).setFloat(3));
    ASSERT_TRUE(items().post());
    EXPECT_EQ(text("TP_PRODUTO"), QStringLiteral("V"));
}

TEST_F(SaleItemTest, ReadItemsShowTheirProductAndComeInKindAndCodeOrder)
{
    const int first = addProduct(QStringLiteral("00020"), QString(), 1.0);
    const int second = addProduct(QStringLiteral("00010"), QString(), 1.0);
    startSale();
    struct Line {
        int product;
        double quantity;
    } lines[] = {{first, 1}, {second, -1}, {second, 1}};
    for (const Line& line : lines) {
        chooseProduct(line.product);
        ASSERT_TRUE(items().append());
        ASSERT_TRUE(items().field(QStringLiteral("NR_QUANTIDADE")).setFloat(line.quantity));
        ASSERT_TRUE(items().post());
    }
    ASSERT_TRUE(items().open());
    QStringList read;
    for (bool more = items().first(); more; more = items().next())
        read << text("TP_PRODUTO") + QLatin1Char(' ') + text("CD_PRODUTO") + QLatin1Char(' ') + text("TX_PRODUTO");
    EXPECT_EQ(read, (QStringList{QStringLiteral("D 00010 PRODUTO 00010"), QStringLiteral("V 00010 PRODUTO 00010"),
                                 QStringLiteral("V 00020 PRODUTO 00020")}));
}

} // namespace
} // namespace pdv::test
