/*
 * Checks the rules for changing an item already on the sale: choosing another product, unit,
 * application or finish, and what leaving a column or the grid does. An accepted choice alters the
 * current item of the shared items() dataset; ColumnLeft then recalculates and posts it, and
 * GridLeft tidies and recalculates the whole sale. Stored values are therefore read only after one
 * of these two. Each test adds its products before it opens the lists and starts a sale.
 */
#include "SaleScreenFixture.h"

#include "sales/SaleItemEditing.h"

namespace pdv::test {
namespace {

class SaleItemEditingTest : public SaleScreenFixture {
protected:
    // A sale with one item of `code` (scanned `quantity` times) current.
    void saleWith(const QString& code, const QString& quantity = QStringLiteral("1"))
    {
        // The lists are opened here, so the products have to exist already. The single record
        // asserted below lets a test address its item as row 1.
        openLists();
        newSale();
        ASSERT_EQ(scan(code, quantity).outcome, SaleItemEntry::Outcome::Added);
        ASSERT_EQ(items().recordCount(), 1);
    }

    // Uses the inherited modules and totals, which are constructed before this member. It
    // therefore acts on the same current item that the tests reach through items().
    SaleItemEditing editing{modules, totals};
};

TEST_F(SaleItemEditingTest, AnotherProductTakesItsPriceUnitIcmsAndAtLeastOneUnit)
{
    // The two promotion dates are a day apart on either side of the limit: the later one still
    // gives 7, the earlier one falls back to the table price 50, so the last day of a promotion
    // counts. A quantity of 3 is kept, and only 0 is raised to 1.
    struct Case {
        const char* name;
        double promotion;
        QDate until;
        double quantityBefore;
        double unitPrice;
        double quantityAfter;
    } cases[] = {
        {"table price", 0, QDate(), 3, 50, 3},
        {"promotion until today", 7, QDate(2026, 12, 15), 3, 7, 3},
        {"promotion over yesterday", 7, QDate(2026, 12, 14), 3, 50, 3},
        {"quantity 0 becomes 1", 0, QDate(), 0, 50, 1},
    };
    // The starting product differs from the others in price (20) and unit (UN), so a value left
    // over from it fails the checks.
    addProduct(QStringLiteral("123"), QString(), 20.0, {{"TX_UNIDADE_ESTOQUE", QStringLiteral("UN")}});
    int n = 0;
    QList<int> ids;
    for (const Case& c : cases) {
        // The codes run from 500 to 503 in case order. The key is kept as well, because
        // ChooseProduct takes the key and not the code. A case without a date stores a null
        // DT_PROMOCAO.
        ids << addProduct(QString::number(500 + n++), QString(), 50.0,
                          {{"TX_UNIDADE_ESTOQUE", QStringLiteral("CX")},
                           {"PR_ICMS_VENDA", 18.0},
                           {"VL_PROMOCAO", c.promotion},
                           {"DT_PROMOCAO", c.until.isValid() ? QVariant(QDateTime(c.until, QTime(0, 0))) : QVariant()}});
    }
    openLists();
    n = 0;
    for (const Case& c : cases) {
        newSale();
        ASSERT_EQ(scan(QStringLiteral("123")).outcome, SaleItemEntry::Outcome::Added);
        // The quantity is set directly on the item and posted, so that ChooseProduct starts from a
        // dataset in Browse state, even with quantity 0.
        ASSERT_TRUE(items().edit());
        items().field(QStringLiteral("NR_QUANTIDADE")).setFloat(c.quantityBefore);
        ASSERT_TRUE(items().post());

        ASSERT_TRUE(editing.ChooseProduct(ids[n++])) << c.name;
        // ids[n++] has already moved n on, hence 499: in the first case n is now 1 and the code is
        // 500.
        EXPECT_EQ(itemValue(1, "CD_PRODUTO").toString(), QString::number(499 + n)) << c.name;
        EXPECT_DOUBLE_EQ(itemValue(1, "VL_UNITARIO").toDouble(), c.unitPrice) << c.name;
        EXPECT_DOUBLE_EQ(itemValue(1, "NR_QUANTIDADE").toDouble(), c.quantityAfter) << c.name;
        EXPECT_EQ(itemValue(1, "TX_UNIDADE").toString(), QStringLiteral("CX")) << c.name;
        EXPECT_DOUBLE_EQ(itemValue(1, "PR_ICMS").toDouble(), 18.0) << c.name;
        // Leaving the column recalculates and writes the item.
        EXPECT_TRUE(editing.ColumnLeft().isEmpty());
        EXPECT_EQ(items().state(), Dataset::State::Browse) << c.name;
        // Read from the table, to prove that the item was written and not just changed in the
        // dataset. For the running promotion this is 7 * 3 = 21, for the quantity raised from 0 it
        // is 50 * 1 = 50.
        EXPECT_DOUBLE_EQ(stored(QStringLiteral("STR_VENDAS_PRODUTOS"), QStringLiteral("VL_TOTAL"), QStringLiteral("ID_ITEM"),
                               items().value(QStringLiteral("ID_ITEM")))
                             .toDouble(),
                         c.unitPrice * c.quantityAfter)
            << c.name;
        // The sale has this one item, so its total equals the item's.
        EXPECT_DOUBLE_EQ(saleValue("VL_TOTAL"), c.unitPrice * c.quantityAfter) << c.name;
    }
}

TEST_F(SaleItemEditingTest, TheSameOrAnUnknownProductChangesNothing)
{
    const int id = addProduct(QStringLiteral("123"), QString(), 20.0);
    saleWith(QStringLiteral("123"));
    // The product already on the item, a key that does not exist and a null are all answered with
    // false. The dataset must stay in Browse, since an edit left open would be a pending change.
    for (const QVariant& choice : {QVariant(id), QVariant(999999), QVariant()}) {
        EXPECT_FALSE(editing.ChooseProduct(choice)) << choice.toString().toStdString();
        EXPECT_EQ(items().state(), Dataset::State::Browse);
        EXPECT_DOUBLE_EQ(itemValue(1, "VL_UNITARIO").toDouble(), 20.0);
    }
}

TEST_F(SaleItemEditingTest, TheUnitListOffersTheProductsNonEmptyUnits)
{
    struct Case {
        const char* stock;
        const char* package;
        QStringList units;
    } cases[] = {
        {"UN", "CX", {QStringLiteral("UN"), QStringLiteral("CX")}},
        {"UN", "", {QStringLiteral("UN")}},
        {"", "CX", {QStringLiteral("CX")}},
        {"", "", {}},
    };
    int n = 0;
    for (const Case& c : cases)
        addProduct(QString::number(100 + n++), QString(), 10.0,
                   {{"TX_UNIDADE_ESTOQUE", QString::fromLatin1(c.stock)},
                    {"TX_UNIDADE_EMBALAGEM", QString::fromLatin1(c.package)}});
    openLists();
    // Restarted so that the codes 100 to 103 match the cases in the order in which their products
    // were added.
    n = 0;
    for (const Case& c : cases) {
        newSale();
        ASSERT_EQ(scan(QString::number(100 + n++)).outcome, SaleItemEntry::Outcome::Added);
        EXPECT_EQ(editing.UnitChoices(), c.units) << c.stock << "/" << c.package;
    }
    // The current item comes from the last case, whose product has no units, so ChooseUnit takes a
    // unit that UnitChoices does not offer.
    ASSERT_TRUE(editing.ChooseUnit(QStringLiteral("CX")));
    EXPECT_TRUE(editing.ColumnLeft().isEmpty());
    EXPECT_EQ(stored(QStringLiteral("STR_VENDAS_PRODUTOS"), QStringLiteral("TX_UNIDADE"), QStringLiteral("ID_ITEM"),
                     items().value(QStringLiteral("ID_ITEM")))
                  .toString(),
              QStringLiteral("CX"));
}

TEST_F(SaleItemEditingTest, ApplicationsOfTheProductAndFinishesGiveTheirRates)
{
    const int own = addProduct(QStringLiteral("123"), QString(), 10.0);
    const int other = addProduct(QStringLiteral("456"), QString(), 10.0);
    ASSERT_TRUE(insert(QStringLiteral("STR_PRODUTOS_APLICACOES"),
                       {{"ID_APLICACAO", 1}, {"ID_PRODUTO", own}, {"TX_DESCRICAO", QStringLiteral("PAREDE")}, {"PR_CALCULO", 12.5}}));
    ASSERT_TRUE(insert(QStringLiteral("STR_PRODUTOS_APLICACOES"),
                       {{"ID_APLICACAO", 2}, {"ID_PRODUTO", own}, {"TX_DESCRICAO", QStringLiteral("PISO")}, {"PR_CALCULO", 5.0}}));
    ASSERT_TRUE(insert(QStringLiteral("STR_PRODUTOS_APLICACOES"),
                       {{"ID_APLICACAO", 3}, {"ID_PRODUTO", other}, {"TX_DESCRICAO", QStringLiteral("TETO")}, {"PR_CALCULO", 9.0}}));
    ASSERT_TRUE(insert(QStringLiteral("STR_ACABAMENTOS"),
                       {{"ID_ACABAMENTO", 7}, {"TX_DESCRICAO", QStringLiteral("FOSCO")}, {"PR_CALCULO", 3.0}}));
    ASSERT_TRUE(insert(QStringLiteral("STR_ACABAMENTOS"),
                       {{"ID_ACABAMENTO", 8}, {"TX_DESCRICAO", QStringLiteral("BRILHO")}, {"PR_CALCULO", 4.5}}));
    saleWith(QStringLiteral("123"));

    using Choice = SaleItemEditing::Choice;
    EXPECT_EQ(editing.ApplicationChoices(),
              (QList<Choice>{{1, QStringLiteral("PAREDE")}, {2, QStringLiteral("PISO")}}));
    // Finishes are not tied to a product, so both are offered. They come by description, not by
    // key: BRILHO (8) stands before FOSCO (7).
    EXPECT_EQ(editing.FinishChoices(), (QList<Choice>{{8, QStringLiteral("BRILHO")}, {7, QStringLiteral("FOSCO")}}));

    EXPECT_FALSE(editing.ChooseApplication(3)); // another product's application
    EXPECT_FALSE(editing.ChooseFinish(99));
    // Refused choices must not leave the item in edit.
    EXPECT_EQ(items().state(), Dataset::State::Browse);

    // Both choices gather in the same item before a single ColumnLeft writes them. Each stores its
    // key together with its rate: application 1 brings 12.5 and finish 8 brings 4.5.
    ASSERT_TRUE(editing.ChooseApplication(1));
    ASSERT_TRUE(editing.ChooseFinish(8));
    EXPECT_TRUE(editing.ColumnLeft().isEmpty());
    const QVariant item = items().value(QStringLiteral("ID_ITEM"));
    const QString table = QStringLiteral("STR_VENDAS_PRODUTOS");
    EXPECT_EQ(stored(table, QStringLiteral("ID_APLICACAO"), QStringLiteral("ID_ITEM"), item).toInt(), 1);
    EXPECT_DOUBLE_EQ(stored(table, QStringLiteral("PR_APLICACAO"), QStringLiteral("ID_ITEM"), item).toDouble(), 12.5);
    EXPECT_EQ(stored(table, QStringLiteral("ID_ACABAMENTO"), QStringLiteral("ID_ITEM"), item).toInt(), 8);
    EXPECT_DOUBLE_EQ(stored(table, QStringLiteral("PR_ACABAMENTO"), QStringLiteral("ID_ITEM"), item).toDouble(), 4.5);
}

TEST_F(SaleItemEditingTest, LeavingTheGridDropsLinesWithoutProductAndRecalculatesEveryItem)
{
    addProduct(QStringLiteral("123"), QString(), 10.0);
    addProduct(QStringLiteral("456"), QString(), 4.0);
    saleWith(QStringLiteral("123"), QStringLiteral("2"));
    ASSERT_EQ(scan(QStringLiteral("456"), QStringLiteral("3")).outcome, SaleItemEntry::Outcome::Added);
    const QVariant saleId = sale().value(QStringLiteral("ID_VENDA"));
    // Amounts gone stale behind the screen's back, and a line without a
    // product in this sale and in another one.
    ASSERT_TRUE(sql(QStringLiteral("UPDATE STR_VENDAS_PRODUTOS SET VL_SUBTOTAL = 0, VL_TOTAL = 0 WHERE ID_VENDA = ?"),
                    {saleId}));
    ASSERT_TRUE(insert(QStringLiteral("STR_VENDAS_PRODUTOS"), {{"ID_ITEM", 9001}, {"ID_VENDA", saleId}}));
    ASSERT_TRUE(insert(QStringLiteral("STR_VENDAS_PRODUTOS"), {{"ID_ITEM", 9002}, {"ID_VENDA", 424242}}));
    ASSERT_TRUE(items().refresh());
    ASSERT_EQ(items().recordCount(), 3);
    // Makes the second product current, so that the check after GridLeft can tell whether the
    // position was kept while the items were gone through.
    ASSERT_TRUE(items().locate(QStringLiteral("CD_PRODUTO"), QStringLiteral("456")));
    const QVariant current = items().value(QStringLiteral("ID_ITEM"));
    // The discount is left unposted on purpose: GridLeft has to take the pending edit into its
    // recalculation and end in Browse.
    ASSERT_TRUE(items().edit());
    items().field(QStringLiteral("PR_DESCONTO")).setFloat(10);

    ASSERT_TRUE(editing.GridLeft());
    EXPECT_EQ(items().recordCount(), 2);
    EXPECT_EQ(storedItems(), 2);
    // The clean-up is limited to the current sale, so the other sale's line without a product
    // survives.
    EXPECT_EQ(value(QStringLiteral("SELECT COUNT(*) FROM STR_VENDAS_PRODUTOS WHERE ID_ITEM = 9002")).toInt(), 1);
    EXPECT_EQ(items().value(QStringLiteral("ID_ITEM")), current);
    EXPECT_EQ(items().state(), Dataset::State::Browse);
    // The first item gives 2 * 10 = 20. The second gives 3 * 4 = 12, less the pending 10 percent,
    // which is 10.8. The zeroed amounts have thus been replaced on both items, not just on the
    // current one, and the sale's total follows with 30.8.
    EXPECT_DOUBLE_EQ(value(QStringLiteral("SELECT SUM(VL_TOTAL) FROM STR_VENDAS_PRODUTOS WHERE ID_VENDA = ?"), {saleId})
                         .toDouble(),
                     20.0 + 10.8);
    EXPECT_DOUBLE_EQ(saleValue("VL_TOTAL"), 30.8);
}

} // namespace
} // namespace pdv::test
