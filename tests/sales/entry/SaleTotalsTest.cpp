/*
 * Checks the sums of a sale, from the amounts of one item up to the totals of the sale and the row
 * stored for it. A scan adds an item and brings the sale up to date. Typed sale discounts go
 * through CalcularTotal, which is told which box was left, and changed items go through
 * RecalculateItem, which carries the result on into the sale. Each test starts with an empty sale
 * and three products whose codes equal their prices, so scanning 60 adds 60,00.
 */
#include "SaleScreenFixture.h"

namespace pdv::test {
namespace {

class SaleTotalsTest : public SaleScreenFixture {
protected:
    // The products have to exist before openSale, which opens the lists.
    void SetUp() override
    {
        SaleScreenFixture::SetUp();
        addProduct(QStringLiteral("60"), QString(), 60.0, {{"NR_PESO_BRUTO", 1.5}, {"NR_PESO_LIQUIDO", 1.0}});
        addProduct(QStringLiteral("20"), QString(), 20.0);
        addProduct(QStringLiteral("200"), QString(), 200.0);
        openSale();
    }

    // Only puts the value into the sale being edited; nothing is calculated or posted until
    // CalcularTotal runs.
    void setSale(const char* field, const QVariant& value)
    {
        ASSERT_TRUE(sale().edit());
        sale().field(QString::fromLatin1(field)).setValue(value);
    }
    // Reads the table and not the dataset, which shows that the value was really written.
    double storedSale(const char* field)
    {
        return stored(QStringLiteral("STR_VENDAS"), QString::fromLatin1(field), QStringLiteral("ID_VENDA"),
                      sale().value(QStringLiteral("ID_VENDA")))
            .toDouble();
    }
};

TEST_F(SaleTotalsTest, SalesAndReturnsAddUpSeparately)
{
    scan(QStringLiteral("60"));
    // The minus sign marks a return of product 20. It is taken off the total, 60 - 20 = 40, but is
    // counted in NR_DEVOLUCOES and not in NR_ITENS.
    scan(QStringLiteral("-20"));
    EXPECT_DOUBLE_EQ(saleValue("VL_SUBTOTAL"), 60);
    EXPECT_DOUBLE_EQ(saleValue("VL_DEVOLUCAO"), 20);
    EXPECT_DOUBLE_EQ(saleValue("VL_TOTAL"), 40);
    EXPECT_EQ(sale().field(QStringLiteral("NR_ITENS")).asInteger(), 1);
    EXPECT_EQ(sale().field(QStringLiteral("NR_DEVOLUCOES")).asInteger(), 1);
    EXPECT_DOUBLE_EQ(saleValue("NR_PESO_BRUTO"), 1.5);
    EXPECT_DOUBLE_EQ(saleValue("NR_PESO_LIQUIDO"), 1.0);
    EXPECT_EQ(sale().state(), Dataset::State::Browse);
    EXPECT_DOUBLE_EQ(storedSale("VL_TOTAL"), 40);
}

TEST_F(SaleTotalsTest, TheSaleWeightsFollowTheProductListWhenItIsReadAgain)
{
    scan(QStringLiteral("60"));
    EXPECT_DOUBLE_EQ(saleValue("NR_PESO_BRUTO"), 1.5);
    // The list is read again after another program changed the weights.
    ASSERT_TRUE(sql(QStringLiteral("UPDATE STR_PRODUTOS SET NR_PESO_BRUTO = 2.5, NR_PESO_LIQUIDO = 2 "
                                   "WHERE CD_PRODUTO = '60'")));
    ASSERT_TRUE(store->tblProdutos.refresh());
    // The unit scanned earlier is weighed again too: 2 x 2,5 = 5,0, where adding to the old figure
    // would give 1,5 + 2,5 = 4,0.
    scan(QStringLiteral("60"));
    EXPECT_DOUBLE_EQ(saleValue("NR_PESO_BRUTO"), 5.0) << "both units at the weight the list now gives";
    EXPECT_DOUBLE_EQ(saleValue("NR_PESO_LIQUIDO"), 4.0);
    // And after a weight changed in the list itself.
    ASSERT_TRUE(store->tblProdutos.locate(QStringLiteral("CD_PRODUTO"), QStringLiteral("60")));
    ASSERT_TRUE(store->tblProdutos.edit());
    store->tblProdutos.field(QStringLiteral("NR_PESO_BRUTO")).setFloat(3);
    ASSERT_TRUE(store->tblProdutos.post());
    // Scanning a different product is enough to weigh the whole sale again: 2 x 3 = 6.
    scan(QStringLiteral("20"));
    EXPECT_DOUBLE_EQ(saleValue("NR_PESO_BRUTO"), 6.0);
}

TEST_F(SaleTotalsTest, ASaleDiscountIsTypedAsPercentageOrValue)
{
    // The voucher comes off before the percentage is taken: 200 - 50 = 150, less 15 leaves 135. A
    // typed value is turned into a percentage the same way, 15 of 200 being 7,5 %.
    struct Case {
        SaleTotals::LeftBox left;
        double voucher;
        double typed;
        double percent;
        double discount;
        double total;
    } cases[] = {
        {SaleTotals::LeftBox::DiscountPercentage, 0, 10, 10, 20, 180},
        {SaleTotals::LeftBox::DiscountValue, 0, 15, 7.5, 15, 185},
        {SaleTotals::LeftBox::DiscountPercentage, 50, 10, 10, 15, 135}, // 10 % of 150,00
        {SaleTotals::LeftBox::DiscountPercentage, 0, 0, 0, 0, 200},
    };
    scan(QStringLiteral("200"));
    for (const Case& c : cases) {
        setSale("VL_VALE", c.voucher);
        const bool percentage = c.left == SaleTotals::LeftBox::DiscountPercentage;
        // The other discount field still holds the figure of the case before, 10 % when the second
        // row types its 15,00, so the box that was left decides which one counts.
        setSale(percentage ? "PR_DESCONTO" : "VL_DESCONTO", c.typed);
        const QStringList messages = totals.CalcularTotal(c.left);
        EXPECT_DOUBLE_EQ(saleValue("PR_DESCONTO"), c.percent) << c.typed;
        EXPECT_DOUBLE_EQ(saleValue("VL_DESCONTO"), c.discount) << c.typed;
        EXPECT_DOUBLE_EQ(saleValue("VL_TOTAL"), c.total) << c.typed;
        EXPECT_DOUBLE_EQ(storedSale("VL_TOTAL"), c.total) << c.typed;
        EXPECT_TRUE(messages.isEmpty()) << messages.join(QLatin1Char('|')).toStdString();
    }
}

TEST_F(SaleTotalsTest, RefusedSaleDiscountsGoBackToZero)
{
    // The limit is the salesperson's 10 % until someone authorises the sale, and then that
    // person's. A discount over the limit is dropped to zero, not cut down to it.
    struct Case {
        QVariant authorisedBy;
        double percent;
        double discount;
        const char* message;
    } cases[] = {
        {QVariant(), 15, 30, "O percentual máximo permitido é de 10,00%"},
        {Manager, 25, 50, "O percentual máximo permitido é de 20,00%"},
        {QVariant(), -5, -10, "O desconto não pode ser negativo."},
    };
    scan(QStringLiteral("200"));
    for (const Case& c : cases) {
        dialogs.clear();
        // Written for null as well, so that the manager's authorisation in the second case does
        // not reach the third.
        setSale("ID_AUTORIZACAO", c.authorisedBy);
        setSale("PR_DESCONTO", c.percent);
        EXPECT_EQ(totals.CalcularTotal(SaleTotals::LeftBox::DiscountPercentage), QStringList{QString::fromUtf8(c.message)});
        EXPECT_TRUE(dialogs.texts().isEmpty());
        EXPECT_DOUBLE_EQ(saleValue("PR_DESCONTO"), 0);
        EXPECT_DOUBLE_EQ(saleValue("VL_DESCONTO"), 0);
        EXPECT_DOUBLE_EQ(saleValue("VL_TOTAL"), 200);
    }
    // With the manager's authorisation his limit holds.
    setSale("ID_AUTORIZACAO", Manager);
    // 15 % is over the salesperson's 10 but within the manager's 20: 200 - 30 = 170.
    setSale("PR_DESCONTO", 15);
    EXPECT_TRUE(totals.CalcularTotal(SaleTotals::LeftBox::DiscountPercentage).isEmpty());
    EXPECT_DOUBLE_EQ(saleValue("VL_TOTAL"), 170);
}

TEST_F(SaleTotalsTest, AnItemDiscountLocksTheSaleDiscount)
{
    int locks = 0;
    totals.onSaleDiscountLock = [&locks] { ++locks; };
    scan(QStringLiteral("200"));
    EXPECT_FALSE(totals.saleHasItemDiscount());
    setSale("PR_DESCONTO", 5);
    ASSERT_TRUE(totals.CalcularTotal(SaleTotals::LeftBox::DiscountPercentage).isEmpty());
    ASSERT_DOUBLE_EQ(saleValue("VL_DESCONTO"), 10);

    ASSERT_TRUE(items().edit());
    items().field(QStringLiteral("PR_DESCONTO")).setFloat(10);
    EXPECT_TRUE(totals.RecalculateItem().isEmpty());
    EXPECT_TRUE(totals.saleHasItemDiscount());
    // The callback carries no state and may come more often than twice, so a handler has to bear
    // being called again.
    EXPECT_GE(locks, 2);
    EXPECT_DOUBLE_EQ(saleValue("PR_DESCONTO"), 0);
    EXPECT_DOUBLE_EQ(saleValue("VL_DESCONTO"), 0);
    // The item's 10 % replaces the sale's 5 %: 200 - 20 = 180, with nothing taken off twice.
    EXPECT_DOUBLE_EQ(saleValue("VL_TOTAL"), 180);
}

TEST_F(SaleTotalsTest, TheItemAmountsFollowPriceQuantityAndDiscount)
{
    scan(QStringLiteral("20"), QStringLiteral("3"));
    ASSERT_TRUE(items().edit());
    items().field(QStringLiteral("VL_UNITARIO")).setFloat(3.335);
    items().field(QStringLiteral("PR_DESCONTO")).setFloat(7.5);
    EXPECT_TRUE(totals.RecalculateItem().isEmpty());
    // Rows count from 1 here. Only the discount is rounded to cents: 3 x 3,335 = 10,005 keeps its
    // third decimal, and so does the total, 10,005 - 0,75 = 9,255.
    EXPECT_DOUBLE_EQ(itemValue(1, "VL_SUBTOTAL").toDouble(), 10.005);
    EXPECT_DOUBLE_EQ(itemValue(1, "VL_DESCONTO").toDouble(), 0.75); // 0,7504 in cents
    EXPECT_DOUBLE_EQ(itemValue(1, "VL_TOTAL").toDouble(), 9.255);
    EXPECT_DOUBLE_EQ(saleValue("VL_TOTAL"), 9.255);
}

} // namespace
} // namespace pdv::test
