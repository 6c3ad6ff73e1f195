/*
 * Checks the window that lists, records and deletes the expenses of one point of sale on its
 * current cash date. SetUp stores that date first, because a window built without it is not ready
 * and must not be used. Expenses come from addExpense or from the window's own LancarDespesa, and
 * are then compared in the grid, in CTR_PAGAMENTOS and in the day's total. The window works on the
 * shared tblPagamentos dataset, so it also has to hand back the selection it found there.
 */
#include "CashFixture.h"

#include "cash/CashDayTotals.h"
#include "widgets/CurrencyEdit.h"
#include "cash/movDespesas.h"

#include "platform/ui/DatasetNavigator.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTableView>

namespace pdv::test {
namespace {

class ExpensesTest : public CashFixture {
protected:
    // Kept apart from the fixture's day, 15/12/2026, so an expense stamped with today instead of
    // the cash date would fail the checks.
    const QDate cashDay{2026, 3, 12};

    void SetUp() override
    {
        CashFixture::SetUp();
        openShop({{"DT_CAIXA", at(cashDay)}});
    }

    // Reads the totals anew at each call, so the sum includes whatever was posted before it.
    Currency dayExpenses() { return CashDayTotals::Read(sistema->connection(), cashDay, CostCentre)->expenses; }

    // Joins the first two columns of each row into one text such as "FRETE MATRIZ=12,00", so a
    // single comparison covers the row order, the description and the format of the amount.
    QStringList gridTexts(movDespesas& window)
    {
        QStringList texts;
        QAbstractItemModel* model = window.grdDespesas()->model();
        for (int row = 0; row < model->rowCount(); ++row)
            texts << model->index(row, 0).data().toString() + QLatin1Char('=') + model->index(row, 1).data().toString();
        return texts;
    }
};

TEST_F(ExpensesTest, AnExpenseIsAPaidPayableOfTheCashDayAndRaisesTheDayTotal)
{
    // Only this row belongs in the list. The next two each miss one condition, and the amounts
    // tell which one slipped in: the total would be 13 with the wrong day, 14 with the wrong shop
    // and 15 with both.
    addExpense(QStringLiteral("FRETE MATRIZ"), 12.0, cashDay);             // from the head office
    addExpense(QStringLiteral("OUTRO DIA"), 1.0, cashDay.addDays(-1));      // not this day
    addExpense(QStringLiteral("OUTRA LOJA"), 2.0, cashDay, CostCentre + 1); // not this point of sale
    movDespesas window(modules);
    ASSERT_TRUE(window.isReady());
    showActive(window);
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Lançamento de Despesas"));
    EXPECT_EQ(window.edtDataDespesa()->text(), QStringLiteral("12/03/2026"));
    EXPECT_EQ(gridTexts(window), QStringList{QStringLiteral("FRETE MATRIZ=12,00")});
    EXPECT_TRUE(window.edtDescricao()->hasFocus());
    EXPECT_EQ(dayExpenses(), Currency::fromDouble(12.0));

    window.edtDescricao()->setText(QStringLiteral("ENTREGA"));
    window.edtValorDespesa()->setText(QStringLiteral("35.50"));
    ASSERT_TRUE(window.LancarDespesa());

    EXPECT_EQ(gridTexts(window), (QStringList{QStringLiteral("FRETE MATRIZ=12,00"), QStringLiteral("ENTREGA=35,50")}));
    // The description stays after posting and gets the focus back, ready for the next expense.
    EXPECT_EQ(window.edtDescricao()->text(), QStringLiteral("ENTREGA"));
    EXPECT_TRUE(window.edtDescricao()->hasFocus());
    const auto row = sistema->connection().select(
        QStringLiteral("SELECT * FROM CTR_PAGAMENTOS WHERE TX_DESCRICAO = 'ENTREGA'"));
    ASSERT_TRUE(row && row->rows.size() == 1);
    // Due date and payment date are both the cash date, and below both amounts are the full value:
    // the expense is entered as already paid.
    EXPECT_EQ(row->value(0, QStringLiteral("DT_VENCIMENTO")).toDateTime(), at(cashDay));
    EXPECT_EQ(row->value(0, QStringLiteral("DT_PAGAMENTO")).toDateTime(), at(cashDay));
    EXPECT_EQ(row->value(0, QStringLiteral("VL_DOCUMENTO")).toDouble(), 35.5);
    EXPECT_EQ(row->value(0, QStringLiteral("VL_PAGAMENTO")).toDouble(), 35.5);
    EXPECT_EQ(row->value(0, QStringLiteral("TP_SITUACAO")).toString(), QStringLiteral("B"));
    EXPECT_EQ(row->value(0, QStringLiteral("TP_PAGAMENTO")).toString(), QStringLiteral("R"));
    EXPECT_EQ(row->value(0, QStringLiteral("ID_CENTROCUSTO")).toInt(), CostCentre);
    EXPECT_TRUE(row->value(0, QStringLiteral("ID_CONTA_DESPESA")).isNull());
    // 12.00 from before plus the 35.50 just entered.
    EXPECT_EQ(dayExpenses(), Currency::fromDouble(47.5));
}

TEST_F(ExpensesTest, EmptyDescriptionAndZeroAmountAreAcceptedAsTypedAndStayOpen)
{
    movDespesas window(modules);
    ASSERT_TRUE(window.isReady());
    window.edtValorDespesa()->setText(QStringLiteral("0"));

    ASSERT_TRUE(window.LancarDespesa());

    // A zero amount leaves the situation at "A", where the expense of 35.50 above got "B". The
    // query needs no WHERE because this is the only row, as the count confirms.
    EXPECT_EQ(value(QStringLiteral("SELECT TP_SITUACAO FROM CTR_PAGAMENTOS")).toString(), QStringLiteral("A"));
    EXPECT_EQ(value(QStringLiteral("SELECT COUNT(*) FROM CTR_PAGAMENTOS")).toInt(), 1);
}

TEST_F(ExpensesTest, DeletingAsksFirst)
{
    addExpense(QStringLiteral("LANCHE"), 8.0, cashDay);
    // The order matters: "No" must leave the row in place for the "Yes" that follows in the same
    // window.
    const struct {
        Dialogs::Answer answer;
        int left;
    } cases[] = {{Dialogs::Answer::No, 1}, {Dialogs::Answer::Yes, 0}};
    movDespesas window(modules);
    ASSERT_TRUE(window.isReady());
    for (const auto& c : cases) {
        // Drops the texts of the previous round, so that exactly one question is expected each
        // time.
        dialogs.clear();
        dialogs.answer(c.answer);
        window.btnApagarDespesa()->click();
        EXPECT_EQ(dialogs.texts(), QStringList{QStringLiteral("Deseja apagar esta despesa?")});
        EXPECT_EQ(window.grdDespesas()->model()->rowCount(), c.left);
        EXPECT_EQ(value(QStringLiteral("SELECT COUNT(*) FROM CTR_PAGAMENTOS")).toInt(), c.left);
    }
    EXPECT_EQ(dayExpenses(), Currency());
    // Nothing left to delete: no question.
    dialogs.clear();
    EXPECT_FALSE(window.ApagarDespesa());
    EXPECT_TRUE(dialogs.texts().isEmpty());
}

TEST_F(ExpensesTest, APointOfSaleWithoutCashDateGetsNoWindow)
{
    ASSERT_TRUE(sql(QStringLiteral("UPDATE STR_PONTOSVENDA SET DT_CAIXA = NULL")));
    ASSERT_TRUE(store->tblPontosVenda.refresh());

    movDespesas window(modules);

    EXPECT_FALSE(window.isReady());
    EXPECT_EQ(dialogs.texts(), QStringList{QStringLiteral("Erro na Data do Caixa")});
    // The window gives up before it opens the payables, so the shared dataset stays closed.
    EXPECT_FALSE(controller->tblPagamentos.isActive());
}

TEST_F(ExpensesTest, ThePayablesGetTheirFormerSelectionBackOnClose)
{
    // A row of the day before is in the former selection but not in the window's. The dataset must
    // therefore look empty while the window lives and hold one record afterwards.
    addExpense(QStringLiteral("OUTRO DIA"), 1.0, cashDay.addDays(-1));
    Dataset& payables = controller->tblPagamentos;
    ASSERT_TRUE(payables.open());
    const QString former = payables.sql();
    {
        movDespesas window(modules);
        ASSERT_TRUE(window.isReady());
        EXPECT_TRUE(payables.isEmpty());
        showActive(window);
        window.close();
    }
    EXPECT_EQ(payables.sql(), former);
    // The dataset was open before the window took it over, so it must be open again and not merely
    // have its old SQL back.
    EXPECT_TRUE(payables.isActive());
    EXPECT_EQ(payables.recordCount(), 1);
}

} // namespace
} // namespace pdv::test
