/*
 * Checks how the main window leads to the cash windows, at login and from the menu. A test stores
 * the point of sale's values first, because runLoginSequence() is expected to act on them, and
 * then looks at `opened` for the names of the windows that came up. Where a dialog has to be
 * worked, `inspect` is set beforehand, since the dialog appears in the middle of the login or menu
 * call. Effects are read from the status panel and the table.
 */
#include "../shell/ShellFixture.h"

#include "widgets/CurrencyEdit.h"
#include "cash/frmAberturaCaixa.h"

#include <QDateEdit>
#include <QPushButton>

namespace pdv::test {
namespace {

class CashOpeningAtLoginTest : public ShellFixture {};

TEST_F(CashOpeningAtLoginTest, TheLoginOffersTheOpeningWhenTheCashDateIsNotToday)
{
    const QDate today(2026, 12, 15);
    // The opening is offered for a date that differs from today in either direction, or for none
    // at all, not just for an older one.
    const struct {
        const char* name;
        QVariant cashDate;
        bool offered;
    } cases[] = {
        {"yesterday", today.addDays(-1).startOfDay(), true},
        {"never opened", QVariant(), true},
        {"ahead of today", today.addDays(1).startOfDay(), true},
        {"today", today.startOfDay(), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        setPointOfSale(1, "DT_CAIXA", c.cashDate);
        // The same main window logs in again for each case, so names recorded by the previous
        // login are removed first.
        opened.clear();

        window->runLoginSequence();

        EXPECT_EQ(opened.contains(QStringLiteral("frmAberturaCaixa")), c.offered);
    }
}

TEST_F(CashOpeningAtLoginTest, AnOpeningAtLoginShowsTheNewCashDate)
{
    setPointOfSale(1, "DT_CAIXA", QDate(2026, 12, 14).startOfDay());
    // No date is set in the dialog, so the 15/12/2026 expected below is the one the window
    // proposes. The answer is queued before the click because the click asks the question.
    inspect = [this](QDialog& dialog) {
        auto* opening = qobject_cast<frmAberturaCaixa*>(&dialog);
        ASSERT_NE(opening, nullptr);
        opening->edtValor()->setText(QStringLiteral("75,00"));
        dialogs.answer(Dialogs::Answer::Yes);
        opening->btnAbrirCaixa()->click();
    };

    window->runLoginSequence();

    EXPECT_EQ(panel(frmPDV::CashDatePanel), QStringLiteral("Data do Caixa: 15/12/2026"));
    EXPECT_EQ(value(QStringLiteral("SELECT VL_SALDO_INICIAL FROM STR_PONTOSVENDA WHERE ID_PONTOVENDA = 1")).toDouble(), 75.0);
}

TEST_F(CashOpeningAtLoginTest, TheMenuEntryOpensTheWindowAndRefreshesTheCashDate)
{
    setPointOfSale(1, "DT_CAIXA", QDate(2026, 12, 15).startOfDay());
    window->runLoginSequence();
    // The stored date is today's, so the login must not have opened anything; what `opened` holds
    // later comes from the menu entry.
    ASSERT_TRUE(opened.isEmpty());
    inspect = [this](QDialog& dialog) {
        auto* opening = qobject_cast<frmAberturaCaixa*>(&dialog);
        ASSERT_NE(opening, nullptr);
        // Choosing the next day makes the panel text differ from the one shown since login, which
        // proves that it was refreshed.
        opening->dteData()->setDate(QDate(2026, 12, 16));
        dialogs.answer(Dialogs::Answer::Yes);
        opening->btnAbrirCaixa()->click();
    };

    QAction* menu = entry("mnuAberturaCaixa");
    ASSERT_TRUE(menu->isEnabled());
    menu->trigger();

    EXPECT_EQ(opened, QStringList{QStringLiteral("frmAberturaCaixa")});
    EXPECT_EQ(panel(frmPDV::CashDatePanel), QStringLiteral("Data do Caixa: 16/12/2026"));
}

TEST_F(CashOpeningAtLoginTest, CashAndStockEntriesOpenTheirWindows)
{
    setPointOfSale(1, "DT_CAIXA", QDate(2026, 12, 15).startOfDay());
    // Stored before the login, after which the inventory entry is expected to be enabled.
    setPointOfSale(1, "TP_INVENTARIO", QStringLiteral("S"));
    window->runLoginSequence();
    const struct {
        const char* entry;
        const char* window;
    } cases[] = {
        {"mnuInventario", "movInventarioPdv"},
        {"mnuDespesas", "movDespesas"},
        {"mnuFechamentoCaixa", "frmFechamentoCaixa"},
    };
    // Comparing with a one-element list checks both that the right window opens and that nothing
    // else opens with it.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.entry);
        opened.clear();
        QAction* menu = entry(c.entry);
        ASSERT_TRUE(menu->isEnabled());
        menu->trigger();
        EXPECT_EQ(opened, QStringList{QLatin1String(c.window)});
    }
}

} // namespace
} // namespace pdv::test
