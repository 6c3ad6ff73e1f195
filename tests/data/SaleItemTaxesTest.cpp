#include "StoreFixture.h"

#include "data/SaleItemTaxes.h"

namespace pdv::test {
namespace {

Currency money(const char* text)
{
    return Currency::fromDouble(QString::fromLatin1(text).toDouble());
}

TEST(SaleItemTaxesRules, WholeQuantitiesRoundHalvesToTheEvenNumber)
{
    struct Case {
        double quantity;
        qint64 whole;
    } cases[] = {{0, 0},   {0.5, 0},   {1.5, 2},   {2.5, 2},   {3.5, 4},   {2.4999, 2}, {2.5001, 3},
                 {-0.5, 0}, {-1.5, -2}, {-2.5, -2}, {-2.6, -3}, {7.25, 7}, {1.00005, 1}};
    for (const Case& c : cases)
        EXPECT_EQ(SaleItemTaxes::WholeQuantity(c.quantity), c.whole) << c.quantity;
}

TEST(SaleItemTaxesRules, AmountsByKind)
{
    struct Case {
        const char* kind;
        const char* base;
        double rate;
        double quantity;
        const char* perUnit;
        const char* expected;
    } cases[] = {
        {"P", "100.00", 1.65, 9, "0", "1.65"},
        {"P", "33.33", 7.6, 0, "0", "2.53"},     // 2.53308
        {"P", "10.01", 17.5, 0, "0", "1.75"},    // 1.75175
        {"P", "0.30", 5, 0, "0", "0.02"},        // 0.015 goes up
        {"V", "100.00", 5, 2.5, "0.1234", "0.2468"}, // two units, four places kept
        {"V", "0", 0, 3.5, "0.1234", "0.4936"},
        {"V", "0", 0, 2.4, "1.5", "3"},
        {"v", "100.00", 5, 2, "1", "0"},
        {"", "100.00", 5, 2, "1", "0"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SaleItemTaxes::ByKind(QString::fromLatin1(c.kind), money(c.base), c.rate, c.quantity, money(c.perUnit)),
                  money(c.expected))
            << c.kind << " " << c.base << " " << c.quantity;
}

TEST(SaleItemTaxesRules, SubstitutionBaseAddsTheMarginOnlyWhenThereIsOne)
{
    EXPECT_EQ(SaleItemTaxes::SubstitutionBase(money("100"), 40), money("140"));
    EXPECT_EQ(SaleItemTaxes::SubstitutionBase(money("33.33"), 35.5), money("45.16")); // 45.16215
    EXPECT_EQ(SaleItemTaxes::SubstitutionBase(money("100"), 0), money("0"));
    EXPECT_EQ(SaleItemTaxes::SubstitutionBase(money("100"), -5), money("0"));
    EXPECT_EQ(SaleItemTaxes::SubstitutionAmount(money("45.16"), 18), money("8.13")); // 8.1288
}

class SaleItemTaxesTest : public StoreFixture {
protected:
    void SetUp() override
    {
        StoreFixture::SetUp();
        configure();
        addPointOfSale();
        const int product = addProduct(QStringLiteral("00010"), QString(), 10.0);
        openForSales();
        chooseProduct(product);
        ASSERT_TRUE(sales().append());
        ASSERT_TRUE(items().append());
        set("NR_QUANTIDADE", 10);
        set("VL_TOTAL", 100);
    }

    Dataset& sales() { return store->tblVendas; }
    Dataset& items() { return store->tblVendasProdutos; }
    void set(const char* field, const QVariant& v) { ASSERT_TRUE(items().field(QString::fromLatin1(field)).setValue(v)); }
    Currency amount(const char* field) { return items().field(QString::fromLatin1(field)).asCurrency(); }
    Currency storedAmount(const char* field)
    {
        return Currency::fromDouble(stored(QStringLiteral("STR_VENDAS_PRODUTOS"), QString::fromLatin1(field),
                                           QStringLiteral("ID_ITEM"), items().value(QStringLiteral("ID_ITEM")))
                                        .toDouble());
    }
};

TEST_F(SaleItemTaxesTest, IcmsFollowsItsRateAndBaseAndIsStored)
{
    set("VL_ICMS_BC", 10.01);
    set("PR_ICMS", 17.5);
    EXPECT_EQ(amount("VL_ICMS"), money("1.75"));
    ASSERT_TRUE(items().post());
    EXPECT_EQ(storedAmount("VL_ICMS"), money("1.75"));

    ASSERT_TRUE(items().edit());
    set("VL_ICMS_BC", 200);
    EXPECT_EQ(amount("VL_ICMS"), money("35"));
}

TEST_F(SaleItemTaxesTest, SubstitutionFollowsItsRateAndMarginButNotTheTotal)
{
    set("PR_ICMS_ST_MARGEM", 40);
    set("PR_ICMS_ST", 18);
    EXPECT_EQ(amount("VL_BASE_CALCULO_SUB"), money("140"));
    EXPECT_EQ(amount("VL_ICMS_ST"), money("25.2"));

    // A new total alone leaves the substitution as it was.
    set("VL_TOTAL", 200);
    EXPECT_EQ(amount("VL_BASE_CALCULO_SUB"), money("140"));
    ASSERT_TRUE(items().post());
    EXPECT_EQ(storedAmount("VL_BASE_CALCULO_SUB"), money("140"));
    EXPECT_EQ(storedAmount("VL_ICMS_ST"), money("25.2"));

    // Without a margin there is no substitution base.
    ASSERT_TRUE(items().edit());
    set("PR_ICMS_ST_MARGEM", 0);
    EXPECT_EQ(amount("VL_BASE_CALCULO_SUB"), money("0"));
    EXPECT_EQ(amount("VL_ICMS_ST"), money("0"));
}

TEST_F(SaleItemTaxesTest, StoredAmountsChangeOnlyWhenASourceChanges)
{
    set("VL_ICMS_BC", 100);
    set("PR_ICMS", 18);
    ASSERT_TRUE(items().post());
    // Typed over, kept while the sources stay; editing again starts from the
    // row's own values.
    ASSERT_TRUE(items().edit());
    set("VL_ICMS", 17.99);
    set("NR_QUANTIDADE", 3);
    set("PR_ICMS", 18);
    ASSERT_TRUE(items().post());
    EXPECT_EQ(storedAmount("VL_ICMS"), money("17.99"));
    ASSERT_TRUE(items().edit());
    set("PR_ICMS", 12);
    EXPECT_EQ(amount("VL_ICMS"), money("12"));
}

TEST_F(SaleItemTaxesTest, TheInsertDefaultsComputeNothing)
{
    for (const char* field : {"VL_ICMS", "VL_BASE_CALCULO_SUB", "VL_ICMS_ST"})
        EXPECT_TRUE(items().field(QString::fromLatin1(field)).isNull()) << field;
}

TEST_F(SaleItemTaxesTest, IpiPisAndCofinsAreCalculatedAndNeverStored)
{
    set("TP_IPI_CALCULO", QStringLiteral("P"));
    set("VL_IPI_BC", 200);
    set("PR_IPI", 5);
    set("TP_PIS_CALCULO", QStringLiteral("V"));
    set("VL_PIS_UNIDADE", 0.125);
    set("NR_PIS_QUANTIDADE", 99); // not the quantity the rule reads
    set("NR_QUANTIDADE", 2.5);
    set("TP_COFINS_CALCULO", QStringLiteral("X"));
    set("VL_COFINS_BC", 50);
    set("PR_COFINS", 7.6);
    EXPECT_EQ(amount("VL_IPI"), money("10"));
    EXPECT_EQ(amount("VL_PIS"), money("0.25"));
    EXPECT_EQ(amount("VL_COFINS"), money("0"));
    ASSERT_TRUE(items().post());

    // Read again, the item's calculated fields are computed anew.
    ASSERT_TRUE(items().open());
    ASSERT_TRUE(items().first());
    EXPECT_EQ(amount("VL_IPI"), money("10"));
    EXPECT_EQ(amount("VL_PIS"), money("0.25"));
    ASSERT_TRUE(items().edit());
    set("TP_COFINS_CALCULO", QStringLiteral("P"));
    EXPECT_EQ(amount("VL_COFINS"), money("3.8"));
}

} // namespace
} // namespace pdv::test
