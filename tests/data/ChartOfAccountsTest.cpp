#include "FinanceFixture.h"

namespace pdv::test {
namespace {

class ChartOfAccountsTest : public FinanceFixture {
protected:
    void SetUp() override
    {
        FinanceFixture::SetUp();
        configureChart();
    }

    Dataset& chart() { return controller->tblPlanoContas; }

    int accounts() { return count(QStringLiteral("SELECT COUNT(*) FROM CTR_PLANOCONTAS")); }
    QVariant account(int id, const char* name) { return column("CTR_PLANOCONTAS", "ID_PLANOCONTA", id, name); }
};

TEST_F(ChartOfAccountsTest, ANewAccountTakesItsKeyAndFlags)
{
    ASSERT_TRUE(chart().open());
    ASSERT_TRUE(chart().append());
    EXPECT_EQ(chart().field(QStringLiteral("ID_PLANOCONTA")).asInteger(), 1);
    const std::pair<const char*, const char*> flags[] = {{"TP_CONTACORRENTE", "N"}, {"TP_SITUACAO", "A"},
                                                         {"TP_CUSTO", "D"},         {"TP_CONTABILIZAR", "N"},
                                                         {"TP_APROPRIACAO", "D"}};
    for (const auto& [name, expected] : flags)
        EXPECT_EQ(chart().field(QString::fromLatin1(name)).asString(), QString::fromLatin1(expected)) << name;
}

TEST_F(ChartOfAccountsTest, TheGroupFollowsTheFirstCharacterOfTheClassification)
{
    struct Case {
        const char* classification;
        const char* group;
    } cases[] = {{"1.1.01.002", "A"}, {"2", "P"}, {"3.01", "R"}, {"4.02.001", "D"}, {"5.1", ""}, {"", ""}, {"41", "D"}};
    for (const Case& c : cases) {
        const int id = append(chart(), "ID_PLANOCONTA", {{"CD_CLASSIFICACAO", QString::fromLatin1(c.classification)}});
        EXPECT_EQ(account(id, "TP_GRUPO").toString(), QString::fromLatin1(c.group)) << c.classification;
    }
}

TEST_F(ChartOfAccountsTest, WhenTwoGroupsShareACodeTheLaterWins)
{
    configure({{"CD_CONTA_ATIVO", QStringLiteral("1")}, {"CD_CONTA_DESPESAS", QStringLiteral("1")}});
    const int id = append(chart(), "ID_PLANOCONTA", {{"CD_CLASSIFICACAO", QStringLiteral("1.1")}});
    EXPECT_EQ(account(id, "TP_GRUPO").toString(), QStringLiteral("D"));
}

TEST_F(ChartOfAccountsTest, TheChartIsReadAgainInClassificationOrderAfterAPost)
{
    append(chart(), "ID_PLANOCONTA", {{"CD_CLASSIFICACAO", QStringLiteral("3")}});
    ASSERT_TRUE(sql(QStringLiteral("INSERT INTO CTR_PLANOCONTAS (ID_PLANOCONTA, CD_CLASSIFICACAO) VALUES (900, '2')")));
    const int id = append(chart(), "ID_PLANOCONTA", {{"CD_CLASSIFICACAO", QStringLiteral("1")}});
    EXPECT_EQ(chart().recordCount(), 3); // the row written elsewhere shows too
    EXPECT_EQ(chart().recNo(), 1);       // and the new account stays current, first in order
    EXPECT_EQ(chart().field(QStringLiteral("ID_PLANOCONTA")).asInteger(), id);
}

TEST_F(ChartOfAccountsTest, ANewCostCentreIsActiveAndAppropriated)
{
    Dataset& centres = controller->tblCentrosCusto;
    ASSERT_TRUE(centres.open());
    ASSERT_TRUE(centres.append());
    EXPECT_EQ(centres.field(QStringLiteral("ID_CENTROCUSTO")).asInteger(), 1);
    const std::pair<const char*, const char*> flags[] = {
        {"TP_SITUACAO", "A"}, {"TP_CONTABILIZAR", "S"}, {"TP_CUSTO", "S"}, {"TP_APROPRIACAO", "D"}};
    for (const auto& [name, expected] : flags)
        EXPECT_EQ(centres.field(QString::fromLatin1(name)).asString(), QString::fromLatin1(expected)) << name;
    ASSERT_TRUE(centres.field(QStringLiteral("TP_SITUACAO")).setString(QStringLiteral("I")));
    ASSERT_TRUE(centres.post());
    EXPECT_EQ(centres.recordCount(), 0); // read again: only active centres are listed
}

TEST_F(ChartOfAccountsTest, NewPaymentFormsAndTermsAreActive)
{
    Dataset* lists[] = {&controller->tblFormasRecebimento, &controller->tblPrazosRecebimento};
    for (Dataset* ds : lists) {
        ASSERT_TRUE(ds->open());
        ASSERT_TRUE(ds->append());
        EXPECT_EQ(ds->field(QStringLiteral("TP_SITUACAO")).asString(), QStringLiteral("A")) << ds->name().toStdString();
        ds->cancel();
    }
    ASSERT_TRUE(controller->tblPrazosRecebimento.append());
    EXPECT_EQ(controller->tblPrazosRecebimento.field(QStringLiteral("TP_PRAZO")).asString(), QStringLiteral("P"));
    EXPECT_EQ(controller->tblPrazosRecebimento.field(QStringLiteral("NR_PARCELAS")).asInteger(), 1);
}

// ---- Cash accounts and their account ----

class CashAccountTest : public ChartOfAccountsTest {
protected:
    void SetUp() override
    {
        ChartOfAccountsTest::SetUp();
        controller->ChartLinkMode = QStringLiteral("C");
        ASSERT_TRUE(cash().open());
    }

    Dataset& cash() { return controller->tblContasCaixa; }
};

TEST_F(CashAccountTest, ANewCashAccountOwnsACurrentAccountUnderTheConfiguredParent)
{
    append(cash(), "ID_CONTACAIXA", {{"TX_DESCRICAO", QStringLiteral("CAIXA LOJA 1")}});
    const int id = cash().field(QStringLiteral("ID_PLANOCONTA")).asInteger();
    ASSERT_NE(id, 0);
    EXPECT_EQ(column("CTR_CONTASCAIXA", "ID_CONTACAIXA", cash().field(QStringLiteral("ID_CONTACAIXA")).asInteger(),
                     "ID_PLANOCONTA")
                  .toInt(),
              id);
    const std::pair<const char*, const char*> expected[] = {
        {"CD_CLASSIFICACAO", "1.1.01"}, {"TP_CONTA", "A"},     {"TP_ORIGEM", "D"},   {"TP_ACESSO", "S"},
        {"TP_CONTACORRENTE", "S"},      {"TX_TITULO", "CAIXA LOJA 1"}, {"TP_SITUACAO", "A"}, {"TP_GRUPO", "A"}};
    for (const auto& [name, v] : expected)
        EXPECT_EQ(account(id, name).toString(), QString::fromLatin1(v)) << name;
    EXPECT_EQ(cash().field(QStringLiteral("TP_SITUACAO")).asString(), QStringLiteral("A"));
    EXPECT_EQ(accounts(), 1);
}

TEST_F(CashAccountTest, TheAccountFollowsTheNameAndSituationOfItsCashAccount)
{
    append(cash(), "ID_CONTACAIXA", {{"TX_DESCRICAO", QStringLiteral("CAIXA")}});
    const int id = cash().field(QStringLiteral("ID_PLANOCONTA")).asInteger();
    ASSERT_TRUE(cash().edit());
    set(cash(), {{"TX_DESCRICAO", QStringLiteral("CAIXA CENTRO")}, {"TP_SITUACAO", QStringLiteral("I")}});
    ASSERT_TRUE(cash().post());
    EXPECT_EQ(account(id, "TX_TITULO").toString(), QStringLiteral("CAIXA CENTRO"));
    EXPECT_EQ(account(id, "TP_SITUACAO").toString(), QStringLiteral("I"));
    EXPECT_EQ(accounts(), 1); // an edited cash account keeps its account
}

TEST_F(CashAccountTest, DeletingACashAccountDeletesItsAccount)
{
    append(cash(), "ID_CONTACAIXA", {{"TX_DESCRICAO", QStringLiteral("CAIXA")}});
    append(chart(), "ID_PLANOCONTA", {{"CD_CLASSIFICACAO", QStringLiteral("3.1")}});
    ASSERT_EQ(accounts(), 2);
    ASSERT_TRUE(cash().deleteRecord());
    EXPECT_EQ(accounts(), 1);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM CTR_PLANOCONTAS WHERE CD_CLASSIFICACAO = '3.1'")), 1);
}

TEST_F(CashAccountTest, WithoutTheChartLinkNoAccountIsMadeOrDeleted)
{
    controller->ChartLinkMode.clear();
    append(cash(), "ID_CONTACAIXA", {{"TX_DESCRICAO", QStringLiteral("CAIXA")}, {"ID_PLANOCONTA", 900}});
    ASSERT_TRUE(sql(QStringLiteral("INSERT INTO CTR_PLANOCONTAS (ID_PLANOCONTA, TX_TITULO) VALUES (900, 'CONTA')")));
    EXPECT_EQ(accounts(), 1);
    ASSERT_TRUE(cash().deleteRecord());
    EXPECT_EQ(accounts(), 1);
}

// ---- Customers and their account ----

class CustomerAccountTest : public ChartOfAccountsTest {
protected:
    void SetUp() override
    {
        ChartOfAccountsTest::SetUp();
        controller->ChartLinkMode = QStringLiteral("C");
        ASSERT_TRUE(customers().open());
    }

    Dataset& customers() { return controller->tblClientes; }
    int linkedAccount() { return customers().field(QStringLiteral("ID_PLANOCONTA")).asInteger(); }
};

TEST_F(CustomerAccountTest, ANewCustomerOwnsAnAccountNamedAfterIt)
{
    append(customers(), "ID_CLIENTE", {{"TX_NOME", QStringLiteral("MARIA DA SILVA")}});
    const int id = linkedAccount();
    ASSERT_NE(id, 0);
    const std::pair<const char*, const char*> expected[] = {
        {"CD_CLASSIFICACAO", "1.1.03"}, {"TP_CONTA", "A"}, {"TP_ORIGEM", "D"}, {"TP_ACESSO", "S"},
        {"TP_CONTACORRENTE", "N"}, {"TX_TITULO", "MARIA DA SILVA"}, {"TP_SITUACAO", "A"}};
    for (const auto& [name, v] : expected)
        EXPECT_EQ(account(id, name).toString(), QString::fromLatin1(v)) << name;
    EXPECT_EQ(column("CTR_CLIENTES", "ID_CLIENTE", customers().field(QStringLiteral("ID_CLIENTE")).asInteger(),
                     "ID_PLANOCONTA")
                  .toInt(),
              id);
}

TEST_F(CustomerAccountTest, OnlyAnInactiveCustomerMakesItsAccountInactive)
{
    struct Case {
        const char* customer;
        const char* account;
    } cases[] = {{"I", "I"}, {"B", "A"}, {"A", "A"}};
    append(customers(), "ID_CLIENTE", {{"TX_NOME", QStringLiteral("JOSE")}});
    for (const Case& c : cases) {
        ASSERT_TRUE(customers().edit());
        set(customers(), {{"TP_SITUACAO", QString::fromLatin1(c.customer)}});
        ASSERT_TRUE(customers().post());
        EXPECT_EQ(account(linkedAccount(), "TP_SITUACAO").toString(), QString::fromLatin1(c.account)) << c.customer;
    }
    EXPECT_EQ(accounts(), 1);
}

TEST_F(CustomerAccountTest, AnEditedCustomerWithoutAnAccountGetsOne)
{
    ASSERT_TRUE(insert(QStringLiteral("CTR_CLIENTES"),
                       {{"ID_CLIENTE", 50}, {"TX_NOME", QStringLiteral("ANTIGO")}, {"ID_PLANOCONTA", 0}}));
    ASSERT_TRUE(customers().refresh());
    ASSERT_TRUE(customers().locate(QStringLiteral("ID_CLIENTE"), 50));
    ASSERT_TRUE(customers().edit());
    ASSERT_TRUE(customers().post());
    ASSERT_NE(linkedAccount(), 0);
    EXPECT_EQ(account(linkedAccount(), "TX_TITULO").toString(), QStringLiteral("ANTIGO"));
    EXPECT_EQ(column("CTR_CLIENTES", "ID_CLIENTE", 50, "ID_PLANOCONTA").toInt(), linkedAccount());
}

TEST_F(CustomerAccountTest, ACustomerReceivedWithItsAccountKeepsIt)
{
    ASSERT_TRUE(sql(QStringLiteral("INSERT INTO CTR_PLANOCONTAS (ID_PLANOCONTA, TX_TITULO) VALUES (700, 'VELHO NOME')")));
    ASSERT_TRUE(insert(QStringLiteral("CTR_CLIENTES"),
                       {{"ID_CLIENTE", 51}, {"TX_NOME", QStringLiteral("NOVO NOME")}, {"ID_PLANOCONTA", 700}}));
    ASSERT_TRUE(customers().refresh());
    ASSERT_TRUE(customers().locate(QStringLiteral("ID_CLIENTE"), 51));
    ASSERT_TRUE(customers().edit());
    ASSERT_TRUE(customers().post());
    EXPECT_EQ(linkedAccount(), 700);
    EXPECT_EQ(account(700, "TX_TITULO").toString(), QStringLiteral("NOVO NOME"));
    EXPECT_EQ(accounts(), 1);
}

TEST_F(CustomerAccountTest, DeletingACustomerDeletesItsAccount)
{
    append(customers(), "ID_CLIENTE", {{"TX_NOME", QStringLiteral("JOSE")}});
    ASSERT_EQ(accounts(), 1);
    ASSERT_TRUE(customers().deleteRecord());
    EXPECT_EQ(accounts(), 0);
}

TEST_F(CustomerAccountTest, AnAccountThatCannotBeSavedStopsTheCustomer)
{
    ASSERT_TRUE(sql(QStringLiteral(
        "ALTER TABLE CTR_PLANOCONTAS ADD CONSTRAINT CK_TESTE_CONTA CHECK (TX_TITULO IS NULL OR TX_TITULO <> 'RECUSADO')")));
    ASSERT_TRUE(customers().append());
    set(customers(), {{"TX_NOME", QStringLiteral("RECUSADO")}});
    EXPECT_FALSE(customers().post());
    EXPECT_FALSE(dialogs.shown().empty());
    EXPECT_EQ(customers().state(), Dataset::State::Insert);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM CTR_CLIENTES")), 0);
    EXPECT_EQ(chart().state(), Dataset::State::Browse);

    // Corrected and posted again: the account made on the first try is the
    // customer's, not a second one.
    set(customers(), {{"TX_NOME", QStringLiteral("ACEITO")}});
    ASSERT_TRUE(customers().post());
    EXPECT_EQ(accounts(), 1);
    EXPECT_EQ(account(linkedAccount(), "TX_TITULO").toString(), QStringLiteral("ACEITO"));
}

TEST_F(CustomerAccountTest, ACustomerThatCannotBeSavedLeavesNoAccountWhenCancelled)
{
    ASSERT_TRUE(sql(QStringLiteral("ALTER TABLE CTR_CLIENTES ADD CONSTRAINT CK_TESTE_CLIENTE CHECK (TX_NOME <> 'RECUSADO')")));
    ASSERT_TRUE(customers().append());
    set(customers(), {{"TX_NOME", QStringLiteral("RECUSADO")}});
    EXPECT_FALSE(customers().post());
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM CTR_CLIENTES")), 0);
    customers().cancel();
    EXPECT_EQ(accounts(), 0);

    ASSERT_TRUE(customers().append());
    set(customers(), {{"TX_NOME", QStringLiteral("RECUSADO")}});
    EXPECT_FALSE(customers().post());
    set(customers(), {{"TX_NOME", QStringLiteral("ACEITO")}});
    ASSERT_TRUE(customers().post());
    EXPECT_EQ(accounts(), 1);
    EXPECT_EQ(account(linkedAccount(), "TX_TITULO").toString(), QStringLiteral("ACEITO"));
}

TEST_F(CustomerAccountTest, WithoutTheChartLinkCustomersHaveNoAccount)
{
    controller->ChartLinkMode.clear();
    append(customers(), "ID_CLIENTE", {{"TX_NOME", QStringLiteral("JOSE")}});
    EXPECT_EQ(linkedAccount(), 0);
    EXPECT_EQ(accounts(), 0);
}

} // namespace
} // namespace pdv::test
