/*
 * Drives the cash opening window against a point-of-sale row and checks the date limits it offers
 * and the values it stores. Each test fills the row with openShop, builds the window on the shared
 * modules and then acts through a button or through AbrirCaixa. An answer to the confirmation has
 * to be queued in dialogs before the action that asks for it. The outcome is then read from the
 * window, from the recorded dialogs and from the row.
 */
#include "CashFixture.h"

#include "widgets/CurrencyEdit.h"
#include "cash/frmAberturaCaixa.h"

#include <QDateEdit>
#include <QPushButton>

namespace pdv::test {
namespace {

class CashOpeningTest : public CashFixture {
protected:
    Currency money(double amount) { return Currency::fromDouble(amount); }
};

TEST_F(CashOpeningTest, TheDatePickerFollowsTheModeAndTheLastCashDate)
{
    const QDate today = day; // 15/12/2026
    // Expected limits: a usable last cash date is the minimum and ten days later the maximum, so
    // 13/12 gives 13/12 to 23/12. The date shown is today unless the minimum is later: 13/12 shows
    // 15/12, but 20/12 shows 20/12.
    const struct {
        const char* name;
        QString mode;
        QVariant cashDate;
        QDate minimum;
        QDate maximum;
        QDate shown;
    } cases[] = {
        {"never opened", QStringLiteral("LOJA"), QVariant(), today, today.addDays(10), today},
        {"opened on 01/01/2009 counts as never", QStringLiteral("LOJA"), at(QDate(2009, 1, 1)), today, today.addDays(10), today},
        {"two days late", QStringLiteral("LOJA"), at(QDate(2026, 12, 13)), QDate(2026, 12, 13), QDate(2026, 12, 23), today},
        {"cash date ahead of today", QStringLiteral("LOJA"), at(QDate(2026, 12, 20)), QDate(2026, 12, 20), QDate(2026, 12, 30),
         QDate(2026, 12, 20)},
        {"administrative: no limits", QStringLiteral("ADMINISTRATIVO"), at(QDate(2026, 12, 13)), QDateEdit().minimumDate(),
         QDateEdit().maximumDate(), today},
    };
    openShop({{"VL_SALDO_FINAL", 87.35}});
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(sql(QStringLiteral("UPDATE STR_PONTOSVENDA SET DT_CAIXA = ?"), {c.cashDate}));
        // The UPDATE goes past the open dataset, so without this refresh the dataset would still
        // hold the previous case's date.
        ASSERT_TRUE(store->tblPontosVenda.refresh());
        // The mode has to be set before the window is built, because the limits are already in
        // place when the constructor returns.
        store->PointOfSaleMode = c.mode;

        frmAberturaCaixa window(modules);

        EXPECT_EQ(window.windowTitle(), QStringLiteral("Abertura de Caixa"));
        // The administrative case expects the range of a fresh QDateEdit, which proves that the
        // window left the widget's own limits alone.
        EXPECT_EQ(window.dteData()->minimumDate(), c.minimum);
        EXPECT_EQ(window.dteData()->maximumDate(), c.maximum);
        EXPECT_EQ(window.dteData()->date(), c.shown);
        // The amount proposed is the last final balance, 87.35, written with a decimal comma.
        EXPECT_EQ(window.edtValor()->text(), QStringLiteral("87,35"));
    }
}

TEST_F(CashOpeningTest, OpeningStoresTheDateAndTheSameAmountInBothBalances)
{
    // The two balances start out different, 10 and 20, so finding 150 in both proves that both
    // were written.
    openShop({{"DT_CAIXA", at(QDate(2026, 12, 14))}, {"VL_SALDO_INICIAL", 10.0}, {"VL_SALDO_FINAL", 20.0}});
    sistema->CurrentUserId = 5;
    frmAberturaCaixa window(modules);
    showActive(window);
    // A decimal point is understood as well as a comma: this text must be stored as 150.0.
    window.edtValor()->setText(QStringLiteral("150.00"));
    dialogs.answer(Dialogs::Answer::Yes);

    window.btnAbrirCaixa()->click();

    ASSERT_EQ(dialogs.texts(), QStringList{QStringLiteral("Confirma a abertura do caixa?\r\rData de Venda: 15/12/2026\r\r"
                                                          "Data do Caixa: 15/12/2026")});
    EXPECT_EQ(window.result(), QDialog::Accepted);
    EXPECT_FALSE(window.isVisible());
    EXPECT_EQ(pointOfSaleValue("DT_CAIXA").toDateTime(), at(day));
    EXPECT_EQ(pointOfSaleValue("VL_SALDO_INICIAL").toDouble(), 150.0);
    EXPECT_EQ(pointOfSaleValue("VL_SALDO_FINAL").toDouble(), 150.0);
    EXPECT_EQ(pointOfSaleValue("ID_USUARIO").toInt(), 5);
    // The shared dataset must show the new date too, without the test refreshing it.
    EXPECT_EQ(store->tblPontosVenda.field(QStringLiteral("DT_CAIXA")).asDate(), day);
}

TEST_F(CashOpeningTest, AnsweringNoKeepsTheWindowOpenAndTheRecordUnchanged)
{
    openShop({{"DT_CAIXA", at(QDate(2026, 12, 14))}, {"VL_SALDO_FINAL", 20.0}});
    frmAberturaCaixa window(modules);
    showActive(window);
    window.edtValor()->setText(QStringLiteral("99,00"));
    dialogs.answer(Dialogs::Answer::No);

    EXPECT_FALSE(window.AbrirCaixa());

    EXPECT_TRUE(window.isVisible());
    EXPECT_EQ(pointOfSaleValue("DT_CAIXA").toDateTime(), at(QDate(2026, 12, 14)));
    EXPECT_EQ(pointOfSaleValue("VL_SALDO_FINAL").toDouble(), 20.0);
    // Browse means that no edit is left pending which a later post could write.
    EXPECT_EQ(store->tblPontosVenda.state(), Dataset::State::Browse);
}

TEST_F(CashOpeningTest, ADateBefore2009IsRefusedAndThePickerIsReset)
{
    // Administrative mode puts no limits on the picker. With a minimum taken from the last cash
    // date, QDateEdit would not accept a day in 2008.
    openShop({{"DT_CAIXA", at(QDate(2026, 12, 14))}}, QStringLiteral("ADMINISTRATIVO"));
    frmAberturaCaixa window(modules);
    showActive(window);
    window.dteData()->setDate(QDate(2008, 12, 31));

    window.btnAbrirCaixa()->click();

    ASSERT_EQ(dialogs.shown().size(), 1u);
    EXPECT_EQ(dialogs.lastText(), QStringLiteral("A data do caixa parece inconsistente, por favor verifique.\r\r"
                                                 "Data do Caixa: 31/12/2008"));
    EXPECT_EQ(dialogs.shown().front().kind, Dialogs::Kind::Error);
    // After the refusal the picker gets limits even in administrative mode: from 01/01/2009 to
    // today plus ten days, 25/12/2026, with today shown again.
    EXPECT_EQ(window.dteData()->minimumDate(), QDate(2009, 1, 1));
    EXPECT_EQ(window.dteData()->maximumDate(), QDate(2026, 12, 25));
    EXPECT_EQ(window.dteData()->date(), day);
    EXPECT_TRUE(window.isVisible());
    EXPECT_EQ(pointOfSaleValue("DT_CAIXA").toDateTime(), at(QDate(2026, 12, 14)));

    // The first day the system knows is accepted.
    window.dteData()->setDate(QDate(2009, 1, 1));
    dialogs.answer(Dialogs::Answer::Yes);
    EXPECT_TRUE(window.AbrirCaixa());
    EXPECT_EQ(pointOfSaleValue("DT_CAIXA").toDateTime(), at(QDate(2009, 1, 1)));
}

TEST_F(CashOpeningTest, CancellingWritesNothing)
{
    openShop({{"DT_CAIXA", at(QDate(2026, 12, 14))}, {"VL_SALDO_FINAL", 20.0}});
    frmAberturaCaixa window(modules);
    showActive(window);
    window.edtValor()->setText(QStringLiteral("5,00"));

    window.btnCancelarAbertura()->click();

    EXPECT_EQ(window.result(), QDialog::Rejected);
    // Cancelling asks nothing, even though an amount has been typed.
    EXPECT_TRUE(dialogs.texts().isEmpty());
    EXPECT_EQ(pointOfSaleValue("DT_CAIXA").toDateTime(), at(QDate(2026, 12, 14)));
    EXPECT_EQ(pointOfSaleValue("VL_SALDO_FINAL").toDouble(), 20.0);
}

} // namespace
} // namespace pdv::test
