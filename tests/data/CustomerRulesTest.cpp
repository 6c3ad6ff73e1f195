#include "FinanceFixture.h"
#include "StoreFixture.h"

#include <optional>

namespace pdv::test {
namespace {

class CustomerRulesTest : public FinanceFixture {
protected:
    void SetUp() override
    {
        FinanceFixture::SetUp();
        ASSERT_TRUE(customers().open());
    }

    Dataset& customers() { return controller->tblClientes; }
    QVariant stored(const char* name)
    {
        return column("CTR_CLIENTES", "ID_CLIENTE", customers().field(QStringLiteral("ID_CLIENTE")).asInteger(), name);
    }
};

TEST_F(CustomerRulesTest, ANewCustomerIsAnActiveOrdinaryCustomerRegisteredToday)
{
    ASSERT_TRUE(customers().append());
    EXPECT_EQ(customers().field(QStringLiteral("ID_CLIENTE")).asInteger(), 1);
    const std::pair<const char*, const char*> expected[] = {{"TP_CADASTRO", "O"},      {"TP_SITUACAO", "A"},
                                                            {"TP_TABELA", "A"},        {"TP_COB_PRINCIPAL", "S"},
                                                            {"TP_ENT_PRINCIPAL", "S"}};
    for (const auto& [name, v] : expected)
        EXPECT_EQ(customers().field(QString::fromLatin1(name)).asString(), QString::fromLatin1(v)) << name;
    EXPECT_EQ(customers().field(QStringLiteral("DT_CADASTRO")).asDateTime(), day(15));
    // Without a store module there is no point of sale to take a cost centre from.
    EXPECT_TRUE(customers().field(QStringLiteral("ID_CENTROCUSTO")).isNull());
}

TEST_F(CustomerRulesTest, ATypedCodeStaysAndAnEmptyOneIsNumbered)
{
    append(customers(), "ID_CLIENTE", {{"TX_NOME", QStringLiteral("A")}});
    EXPECT_EQ(stored("CD_CLIENTE").toString(), QStringLiteral("00001"));
    append(customers(), "ID_CLIENTE", {{"TX_NOME", QStringLiteral("B")}, {"CD_CLIENTE", QStringLiteral("CART-7")}});
    EXPECT_EQ(stored("CD_CLIENTE").toString(), QStringLiteral("CART-7"));
    // The counter counted the typed one too.
    append(customers(), "ID_CLIENTE", {{"TX_NOME", QStringLiteral("C")}});
    EXPECT_EQ(stored("CD_CLIENTE").toString(), QStringLiteral("00003"));
    // An edited customer keeps its code.
    ASSERT_TRUE(customers().edit());
    set(customers(), {{"TX_NOME", QStringLiteral("C2")}});
    ASSERT_TRUE(customers().post());
    EXPECT_EQ(stored("CD_CLIENTE").toString(), QStringLiteral("00003"));
}

TEST_F(CustomerRulesTest, AddressesMarkedSameAsMainCopyIt)
{
    struct Case {
        const char* billingSame;
        const char* deliverySame;
    } cases[] = {{"S", "S"}, {"N", "S"}, {"S", "N"}};
    for (const Case& c : cases) {
        append(customers(), "ID_CLIENTE",
               {{"TX_NOME", QStringLiteral("CLIENTE")},
                {"TP_COB_PRINCIPAL", QString::fromLatin1(c.billingSame)},
                {"TP_ENT_PRINCIPAL", QString::fromLatin1(c.deliverySame)},
                {"TX_COB_ENDERECO", QStringLiteral("CAIXA POSTAL 9")},
                {"TX_ENT_ENDERECO", QStringLiteral("DEPOSITO")},
                {"TX_ENDERECO", QStringLiteral("RUA DAS FLORES")},
                {"NR_NUMERO", 12},
                {"TX_COMPLEMENTO", QStringLiteral("AP 3")},
                {"TX_BAIRRO", QStringLiteral("CENTRO")},
                {"TX_CIDADE", QStringLiteral("CURITIBA")},
                {"TX_ESTADO", QStringLiteral("PR")},
                {"TX_CEP", QStringLiteral("80000-000")}});
        const bool billing = QLatin1String(c.billingSame) == QLatin1String("S");
        const bool delivery = QLatin1String(c.deliverySame) == QLatin1String("S");
        EXPECT_EQ(stored("TX_COB_ENDERECO").toString(), billing ? "RUA DAS FLORES" : "CAIXA POSTAL 9");
        EXPECT_EQ(stored("TX_ENT_ENDERECO").toString(), delivery ? "RUA DAS FLORES" : "DEPOSITO");
        if (billing) {
            EXPECT_EQ(stored("NR_COB_NUMERO").toInt(), 12);
            EXPECT_EQ(stored("TX_COB_COMPLEMENTO").toString(), QStringLiteral("AP 3"));
            EXPECT_EQ(stored("TX_COB_BAIRRO").toString(), QStringLiteral("CENTRO"));
            EXPECT_EQ(stored("TX_COB_CIDADE").toString(), QStringLiteral("CURITIBA"));
            EXPECT_EQ(stored("TX_COB_ESTADO").toString(), QStringLiteral("PR"));
            EXPECT_EQ(stored("TX_COB_CEP").toString(), QStringLiteral("80000-000"));
        }
        if (delivery) {
            EXPECT_EQ(stored("NR_ENT_NUMERO").toInt(), 12);
            EXPECT_EQ(stored("TX_ENT_CEP").toString(), QStringLiteral("80000-000"));
        }
    }
}

TEST_F(CustomerRulesTest, ReferencesOfANewCustomerWriteTheCustomerFirst)
{
    ASSERT_TRUE(customers().append());
    set(customers(), {{"TX_NOME", QStringLiteral("NOVO")}});
    const int newCustomer = customers().field(QStringLiteral("ID_CLIENTE")).asInteger();
    Dataset& references = controller->tblClientesComerciais;
    ASSERT_TRUE(references.append());
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM CTR_CLIENTES")), 1);
    EXPECT_EQ(customers().state(), Dataset::State::Edit);
    EXPECT_EQ(references.field(QStringLiteral("ID_CLIENTE")).asInteger(), newCustomer);
    set(references, {{"TX_EMPRESA", QStringLiteral("LOJA X")}});
    ASSERT_TRUE(references.post());
    EXPECT_EQ(count(QStringLiteral("SELECT ID_CLIENTE FROM CTR_CLIENTES_COMERCIAIS")), newCustomer);
}

// ---- The cost centre of the point of sale ----

class CustomerCostCentreTest : public StoreFixture {};

TEST_F(CustomerCostCentreTest, ACustomerRegisteredAtThePointOfSaleTakesItsCostCentre)
{
    addPointOfSale({{"ID_CENTROCUSTO", 7}});
    struct Case {
        const char* module;
        std::optional<int> costCentre;
    } cases[] = {{"PDV", 7}, {"STORE", std::nullopt}};
    ASSERT_TRUE(controller->tblClientes.open());
    for (const Case& c : cases) {
        sistema->ModuleName = QString::fromLatin1(c.module);
        ASSERT_TRUE(controller->tblClientes.append());
        const Field& costCentre = controller->tblClientes.field(QStringLiteral("ID_CENTROCUSTO"));
        EXPECT_EQ(costCentre.isNull() ? std::nullopt : std::optional<int>(costCentre.asInteger()), c.costCentre)
            << c.module;
        controller->tblClientes.cancel();
    }
}

} // namespace
} // namespace pdv::test
