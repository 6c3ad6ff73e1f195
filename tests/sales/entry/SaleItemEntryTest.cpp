/*
 * Checks how a typed or scanned code becomes a sale item, from parsing a scale label to product
 * lookup, kind, quantity, price, refusals, the discount check and deletion. Products are inserted
 * first, then the lists are opened and a sale is started, and scan() passes the code to the entry
 * rule. Results are read from the open items dataset and also from the stored rows, so the two
 * can't drift apart unnoticed. The return mode is set through a static call, so it belongs to no
 * single entry object.
 */
#include "SaleScreenFixture.h"

#include "sales/ScaleLabel.h"

namespace pdv::test {
namespace {

// In 2012345012507 characters 3 to 7 are the product (12345) and characters 8 to 12 the price in
// cents (01250, so 12,50); the last character is in neither. A letter among the price digits still
// gives a label, with price zero, so having a label does not mean having a price.
TEST(ScaleLabelTest, ReadsCodeAndPriceOnlyFromThirteenCharactersStartingWithTwo)
{
    struct Case {
        const char* code;
        bool label;
        const char* product;
        qint64 cents;
    } cases[] = {
        {"2012345012507", true, "12345", 1250},
        {"2099999000017", true, "99999", 1},
        {"20123450A2507", true, "12345", 0},      // price digits not a number
        {"1012345012507", false, "", 0},          // not a scale prefix
        {"201234501250", false, "", 0},           // twelve characters
        {"20123450125071", false, "", 0},         // fourteen characters
    };
    for (const Case& c : cases) {
        const auto label = ScaleLabel::Parse(QString::fromLatin1(c.code));
        // A mismatch ends the test here, so an empty label below this line is an expected one and
        // label-> is never reached without a value.
        ASSERT_EQ(label.has_value(), c.label) << c.code;
        if (!label)
            continue;
        EXPECT_EQ(label->productCode, QString::fromLatin1(c.product)) << c.code;
        EXPECT_EQ(label->price, Currency::fromCents(c.cents)) << c.code;
    }
}

class SaleItemEntryTest : public SaleScreenFixture {};

TEST_F(SaleItemEntryTest, CodesBecomeItemsOfTheirKindQuantityAndPrice)
{
    // Product 123 can be reached by its own code, its bar code and its manufacturer code. Product
    // 12345 is the one the scale label names.
    addProduct(QStringLiteral("123"), QStringLiteral("7891000000123"), 10.0,
               {{"CD_PRODUTO_FABRICANTE", QStringLiteral("FAB-9")}, {"TX_UNIDADE_ESTOQUE", QStringLiteral("UN")}});
    addProduct(QStringLiteral("12345"), QStringLiteral("7891000012345"), 25.0, {{"TX_UNIDADE_ESTOQUE", QStringLiteral("KG")}});
    // The kind is V for a sale and D for a return. A minus on the code, a minus on the quantity
    // and the return mode all lead to D with a negative quantity. For the scale label the quantity
    // is the label price divided by the unit price: 12,50 / 25,00 = 0,5.
    struct Case {
        const char* code;
        const char* quantity;
        bool returnMode;
        const char* product;
        const char* kind;
        double expectedQuantity;
        double unitPrice;
    } cases[] = {
        {"123", "1", false, "123", "V", 1, 10},
        {" 7891000000123 ", "3", false, "123", "V", 3, 10}, // bar code, blanks trimmed
        {"FAB-9", "1", false, "123", "V", 1, 10},           // manufacturer code
        {"123", "2,5", false, "123", "V", 1, 10},           // not a whole number: 1
        {"-123", "2", false, "123", "D", -2, 10},
        {"123", "-2", false, "123", "D", -2, 10},
        {"123", "1", true, "123", "D", -1, 10},
        {"2012345012507", "1", false, "12345", "V", 0.5, 25}, // 12,50 at 25,00
        {"2012345012507", "1", true, "12345", "V", 0.5, 25},  // the return sign is lost
    };
    openLists();
    for (const Case& c : cases) {
        newSale();
        // Set on every pass, also to false, so that the mode of one case does not reach the next.
        SaleItemEntry::SetReturnMode(c.returnMode);
        const auto result = scan(QString::fromLatin1(c.code), QString::fromLatin1(c.quantity));
        SCOPED_TRACE(c.code);
        ASSERT_EQ(result.outcome, SaleItemEntry::Outcome::Added);
        ASSERT_EQ(items().recordCount(), 1);
        EXPECT_EQ(itemValue(1, "CD_PRODUTO").toString(), QString::fromLatin1(c.product));
        EXPECT_EQ(itemValue(1, "TP_PRODUTO").toString(), QString::fromLatin1(c.kind));
        EXPECT_DOUBLE_EQ(itemValue(1, "NR_QUANTIDADE").toDouble(), c.expectedQuantity);
        EXPECT_DOUBLE_EQ(itemValue(1, "VL_UNITARIO").toDouble(), c.unitPrice);
        // The total carries the sign of the quantity: code -123 with quantity 2 gives 10 * -2 =
        // -20.
        EXPECT_DOUBLE_EQ(itemValue(1, "VL_TOTAL").toDouble(), c.unitPrice * c.expectedQuantity);
        EXPECT_EQ(storedItems(), 1);
    }
}

// A scan looks for a line of the same product and the same kind. Two sales share one line of
// quantity 2, while a return gets its own line instead of bringing the sold quantity down to 1.
TEST_F(SaleItemEntryTest, RepeatedScansAddToTheLineOfTheSameKind)
{
    addProduct(QStringLiteral("123"), QStringLiteral("7891000000123"), 10.0);
    openSale();
    scan(QStringLiteral("7891000000123"));
    scan(QStringLiteral("7891000000123"));
    ASSERT_EQ(items().recordCount(), 1);
    EXPECT_DOUBLE_EQ(itemValue(1, "NR_QUANTIDADE").toDouble(), 2);

    SaleItemEntry::SetReturnMode(true);
    scan(QStringLiteral("7891000000123"));
    ASSERT_EQ(items().recordCount(), 2);
    EXPECT_EQ(storedItems(), 2);
    // Sales and returns are summed apart: 2 * 10 in the subtotal and 1 * 10, without its sign, in
    // the returns.
    EXPECT_DOUBLE_EQ(saleValue("VL_SUBTOTAL"), 20);
    EXPECT_DOUBLE_EQ(saleValue("VL_DEVOLUCAO"), 10);
    // The test does not rely on the order of the two lines: if the first is not the return, the
    // second must be.
    const int returned = itemValue(1, "TP_PRODUTO").toString() == QLatin1String("D") ? 1 : 2;
    EXPECT_DOUBLE_EQ(itemValue(returned, "NR_QUANTIDADE").toDouble(), -1);
}

// The promotion date is stored at midnight, yet the promotion still holds on that day, so the
// comparison has to be by day and not by time. A zero promotion price or a null date falls back to
// the normal price of 10.
TEST_F(SaleItemEntryTest, APromotionHoldsUntilTheEndOfItsDay)
{
    struct Case {
        QDate until;
        double promotion;
        double unitPrice;
    } cases[] = {
        {QDate(2026, 12, 15), 8, 8},  // today
        {QDate(2026, 12, 16), 8, 8},
        {QDate(2026, 12, 14), 8, 10}, // yesterday
        {QDate(2026, 12, 20), 0, 10}, // no promotion price
        {QDate(), 8, 10},             // no date
    };
    // Both loops number the cases from 100, so n must restart at zero before the second one for a
    // code to meet its own case.
    int n = 0;
    for (const Case& c : cases) {
        const QString code = QString::number(100 + n++);
        addProduct(code, QString(), 10.0,
                   {{"VL_PROMOCAO", c.promotion},
                    {"DT_PROMOCAO", c.until.isValid() ? QVariant(QDateTime(c.until, QTime(0, 0))) : QVariant()}});
    }
    openLists();
    n = 0;
    for (const Case& c : cases) {
        newSale();
        ASSERT_EQ(scan(QString::number(100 + n++)).outcome, SaleItemEntry::Outcome::Added);
        EXPECT_DOUBLE_EQ(itemValue(1, "VL_UNITARIO").toDouble(), c.unitPrice) << c.until.toString().toStdString();
    }
}

// Product 500 has a running promotion of 5 but a normal price of zero and is still refused: the
// promotion does not stand in for a missing price. Product 600 has a price in table A and none in
// B, and table A is not used instead.
TEST_F(SaleItemEntryTest, RefusedCodesAddNothing)
{
    addProduct(QStringLiteral("500"), QString(), 0.0, {{"VL_PROMOCAO", 5.0}, {"DT_PROMOCAO", QDateTime(QDate(2026, 12, 31), QTime())}});
    addProduct(QStringLiteral("600"), QString(), 10.0); // no price in table B
    struct Case {
        const char* code;
        const char* table;
        SaleItemEntry::Outcome outcome;
        const char* message;
    } cases[] = {
        {"999", "A", SaleItemEntry::Outcome::NotFound, "CÓDIGO NÃO ENCONTRADO"},
        {"500", "A", SaleItemEntry::Outcome::NoPrice, "PRODUTO SEM VALOR DE VENDA"},
        {"600", "B", SaleItemEntry::Outcome::NoPrice, "PRODUTO SEM VALOR DE VENDA"},
    };
    openLists();
    for (const Case& c : cases) {
        newSale(QString::fromLatin1(c.table));
        // Emptied before the scan, so that the check below sees just the dialogs of this case.
        dialogs.clear();
        const SaleItemEntry::Result result = scan(QString::fromLatin1(c.code));
        EXPECT_EQ(result.outcome, c.outcome) << c.code;
        EXPECT_EQ(result.messages, QStringList{QString::fromUtf8(c.message)}) << c.code;
        // The rule only returns its refusal: the screen shows it.
        EXPECT_TRUE(dialogs.texts().isEmpty()) << c.code;
        EXPECT_EQ(storedItems(), 0) << c.code;
    }
    // Blanks alone are no code: the outcome is Nothing, not NotFound.
    EXPECT_EQ(scan(QStringLiteral("   ")).outcome, SaleItemEntry::Outcome::Nothing);
}

TEST_F(SaleItemEntryTest, ThePriceComesFromTheSalesTable)
{
    // The price passed to addProduct is the one of table A; B and F have columns of their own.
    addProduct(QStringLiteral("700"), QString(), 10.0, {{"VL_VENDA_B", 9.0}, {"VL_VENDA_F", 7.0}});
    openLists();
    for (const auto& [table, price] : {std::pair{"A", 10.0}, std::pair{"B", 9.0}, std::pair{"F", 7.0}}) {
        newSale(QString::fromLatin1(table));
        scan(QStringLiteral("700"));
        EXPECT_DOUBLE_EQ(itemValue(1, "VL_UNITARIO").toDouble(), price) << table;
    }
}

// The limit itself is still accepted: 10 passes at 10 %. With the manager's authorisation 15
// passes, because the limit becomes 20 %, and 25 is refused.
TEST_F(SaleItemEntryTest, AnItemDiscountOverTheLimitGoesBackToZero)
{
    addProduct(QStringLiteral("123"), QString(), 100.0);
    struct Case {
        double discount;
        QVariant authorisedBy;
        bool accepted;
        const char* message;
    } cases[] = {
        {15, QVariant(), false, "O percentual máximo permitido é de 10,00%"},
        {10, QVariant(), true, ""},
        {15, Manager, true, ""}, // the manager's own limit (20 %) counts
        {25, Manager, false, "O percentual máximo permitido é de 20,00%"},
    };
    openLists();
    for (const Case& c : cases) {
        newSale();
        // The authorisation is a field of the sale, not of the item, and is posted before the
        // discount is checked.
        sale().edit();
        sale().field(QStringLiteral("ID_AUTORIZACAO")).setValue(c.authorisedBy);
        sale().post();
        scan(QStringLiteral("123"));
        dialogs.clear();
        // The item stays in edit while the discount is checked, so the rule sees the value just
        // typed and can put it back to zero in the same edit.
        ASSERT_TRUE(items().edit());
        items().field(QStringLiteral("PR_DESCONTO")).setFloat(c.discount);
        const SaleRuleResult checked = entry.CheckItemDiscount();
        EXPECT_EQ(checked.ok, c.accepted) << c.discount;
        // A refused discount leaves the total at 100, and an accepted 15 brings it to 85.
        const double kept = c.accepted ? c.discount : 0;
        EXPECT_DOUBLE_EQ(itemValue(1, "PR_DESCONTO").toDouble(), kept);
        EXPECT_DOUBLE_EQ(itemValue(1, "VL_TOTAL").toDouble(), 100 - kept);
        // Joining an empty list gives an empty string, which is what the accepted cases expect.
        EXPECT_EQ(checked.messages.join(QString()), QString::fromUtf8(c.message));
        EXPECT_TRUE(dialogs.texts().isEmpty());
    }
}

TEST_F(SaleItemEntryTest, DeletingAnItemAsksAndFreesTheOrderItemItInvoiced)
{
    const int product = addProduct(QStringLiteral("123"), QString(), 10.0);
    addProduct(QStringLiteral("456"), QString(), 5.0);
    openSale();
    scan(QStringLiteral("123"));
    scan(QStringLiteral("456"));
    const int saleId = sale().value(QStringLiteral("ID_VENDA")).toInt();
    // The first item came from order 50, whose only item it invoiced.
    ASSERT_TRUE(insert(QStringLiteral("STR_PEDIDOS"), {{"ID_PEDIDO", 50}, {"CD_PEDIDO", QStringLiteral("000050")},
                                                       {"TP_SITUACAO", QStringLiteral("T")}}));
    ASSERT_TRUE(insert(QStringLiteral("STR_PEDIDOS_PRODUTOS"), {{"ID_ITEM", 70}, {"ID_PEDIDO", 50}, {"ID_PRODUTO", product},
                                                                {"ID_VENDA", saleId}, {"CD_LOTE", QString()}}));
    // The sale item is tied to the order by ID_PEDIDO, and this statement sets no order item
    // number.
    ASSERT_TRUE(sql(QStringLiteral("UPDATE STR_VENDAS_PRODUTOS SET ID_PEDIDO = 50 WHERE ID_PRODUTO = ?"), {product}));
    // The rows above were written by SQL, behind the datasets, which show them only after being
    // read again.
    ASSERT_TRUE(store->tblPedidos.refresh());
    ASSERT_TRUE(items().refresh());
    // DeleteCurrentItem works on the current record, so the item that came from the order must be
    // selected after the refresh.
    ASSERT_TRUE(items().locate(QStringLiteral("ID_PRODUTO"), product));

    // A refusal comes first, to show that the item stays until the question is answered with yes.
    dialogs.answer(Dialogs::Answer::No);
    EXPECT_FALSE(entry.DeleteCurrentItem());
    EXPECT_EQ(storedItems(), 2);

    dialogs.answer(Dialogs::Answer::Yes);
    EXPECT_TRUE(entry.DeleteCurrentItem());
    EXPECT_EQ(dialogs.lastText(), QStringLiteral("Deseja apagar este registro?"));
    EXPECT_EQ(storedItems(), 1);
    // Deleting the item empties the sale mark of the order item. As that was the only item of
    // order 50, the order goes from T back to A, and the sale keeps just the 5,00 of product 456.
    EXPECT_TRUE(stored(QStringLiteral("STR_PEDIDOS_PRODUTOS"), QStringLiteral("ID_VENDA"), QStringLiteral("ID_ITEM"), 70).isNull());
    EXPECT_EQ(stored(QStringLiteral("STR_PEDIDOS"), QStringLiteral("TP_SITUACAO"), QStringLiteral("ID_PEDIDO"), 50).toString(),
              QStringLiteral("A"));
    EXPECT_DOUBLE_EQ(saleValue("VL_TOTAL"), 5);
}

} // namespace
} // namespace pdv::test
