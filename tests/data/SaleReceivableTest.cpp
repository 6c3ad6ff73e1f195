#include "StoreFixture.h"

#include "data/dtmController.h"

namespace pdv::test {
namespace {

class SaleReceivableTest : public StoreFixture {
protected:
    void SetUp() override
    {
        StoreFixture::SetUp();
        configure({{"ID_CONTA_CREDITO", 71}});
        addPointOfSale({{"ID_CONTA_CREDITO", 81}});
        addCustomer(5, QStringLiteral("MARIA"), 55);
        ASSERT_TRUE(controller->tblClientes.open());
        openForSales();
        ASSERT_TRUE(sales().append());
        setSale("ID_CONTA_CREDITO", 11);
        setSale("ID_CONTA_RECEITA", 12);
        setSale("ID_CENTROCUSTO", 13);
        setSale("ID_FORMARECEBIMENTO", 14);
        setSale("ID_TIPODOCUMENTO", 15);
        setSale("DT_VENDA", QDateTime(QDate(2026, 12, 14), QTime(0, 0)));
        setSale("ID_CLIENTE", 5);
        ASSERT_TRUE(sales().post());
    }

    Dataset& sales() { return store->tblVendas; }
    Dataset& receivables() { return store->tblVendasRecebimentos; }
    void setSale(const char* field, const QVariant& v)
    {
        ASSERT_TRUE(sales().edit());
        ASSERT_TRUE(sales().field(QString::fromLatin1(field)).setValue(v));
    }
    QVariant valueOf(const char* field) { return receivables().value(QString::fromLatin1(field)); }
};

TEST_F(SaleReceivableTest, ANewReceivableCopiesTheSale)
{
    store->SaleOrigin = QStringLiteral("C");
    ASSERT_TRUE(receivables().append());
    EXPECT_EQ(valueOf("ID_RECEBIMENTO").toInt(), 1);
    EXPECT_EQ(valueOf("ID_LANCAMENTO").toInt(), sales().value(QStringLiteral("ID_VENDA")).toInt());
    EXPECT_EQ(valueOf("TP_LANCAMENTO").toString(), QStringLiteral("STR"));
    EXPECT_EQ(valueOf("TP_SITUACAO").toString(), QStringLiteral("A"));
    EXPECT_EQ(valueOf("TP_RECEBIMENTO").toString(), QStringLiteral("R"));
    EXPECT_EQ(valueOf("ID_CONTA_DEBITO").toInt(), 55);
    EXPECT_EQ(valueOf("ID_CONTA_CREDITO").toInt(), 11);
    EXPECT_EQ(valueOf("ID_CONTA_RECEITA").toInt(), 12);
    EXPECT_EQ(valueOf("ID_CENTROCUSTO").toInt(), 13);
    EXPECT_EQ(valueOf("ID_FORMA_DEBITO").toInt(), 14);
    EXPECT_EQ(valueOf("ID_FORMA_CREDITO").toInt(), 14);
    EXPECT_EQ(valueOf("ID_TIPODOCUMENTO").toInt(), 15);
    EXPECT_EQ(valueOf("DT_LANCAMENTO").toDateTime(), QDateTime(QDate(2026, 12, 14), QTime(0, 0)));
    EXPECT_EQ(valueOf("DT_EMISSAO").toDateTime(), QDateTime(QDate(2026, 12, 14), QTime(0, 0)));
    EXPECT_EQ(valueOf("TX_DESCRICAO").toString(), QStringLiteral("C00001"));

    ASSERT_TRUE(receivables().field(QStringLiteral("VL_DOCUMENTO")).setFloat(10));
    ASSERT_TRUE(receivables().post());
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM CTR_RECEBIMENTOS WHERE TP_LANCAMENTO = 'STR' AND ID_USUARIO = 1")), 1);
}

TEST_F(SaleReceivableTest, TheIssueDateIsTheCashDateWhenTheSaleHasOne)
{
    setSale("DT_CAIXA", QDateTime(QDate(2026, 12, 13), QTime(0, 0)));
    ASSERT_TRUE(receivables().append());
    EXPECT_EQ(valueOf("DT_EMISSAO").toDateTime(), QDateTime(QDate(2026, 12, 13), QTime(0, 0)));
    EXPECT_EQ(valueOf("DT_LANCAMENTO").toDateTime(), QDateTime(QDate(2026, 12, 14), QTime(0, 0)));
}

TEST_F(SaleReceivableTest, ACustomerNotFoundLeavesTheDebitAccountEmpty)
{
    struct Case {
        QVariant customer;
        const char* what;
    } cases[] = {{99, "unknown customer"}, {QVariant(), "no customer"}};
    for (const Case& c : cases) {
        setSale("ID_CLIENTE", c.customer);
        ASSERT_TRUE(receivables().append());
        EXPECT_TRUE(valueOf("ID_CONTA_DEBITO").isNull()) << c.what;
        receivables().cancel();
    }
}

TEST_F(SaleReceivableTest, WithoutACreditAccountTheModuleChoosesOne)
{
    struct Case {
        const char* module;
        QVariant expected;
    } cases[] = {{"PDV", 81}, {"STORE", 71}, {"CRM", QVariant()}};
    setSale("ID_CONTA_CREDITO", QVariant());
    for (const Case& c : cases) {
        sistema->ModuleName = QString::fromLatin1(c.module);
        ASSERT_TRUE(receivables().append());
        EXPECT_EQ(valueOf("ID_CONTA_CREDITO"), c.expected) << c.module;
        receivables().cancel();
    }
}

TEST_F(SaleReceivableTest, AReceivableOfANewSaleWritesTheSaleFirst)
{
    ASSERT_TRUE(sales().append());
    ASSERT_TRUE(receivables().append());
    EXPECT_EQ(stored(QStringLiteral("STR_VENDAS"), QStringLiteral("CD_VENDA"), QStringLiteral("ID_VENDA"),
                     sales().value(QStringLiteral("ID_VENDA")))
                  .toString(),
              QStringLiteral("00002"));
    EXPECT_EQ(valueOf("ID_LANCAMENTO"), sales().value(QStringLiteral("ID_VENDA")));
    EXPECT_EQ(valueOf("TX_DESCRICAO").toString(), QStringLiteral("00002"));
}

} // namespace
} // namespace pdv::test
