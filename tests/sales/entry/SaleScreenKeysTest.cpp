/*
 * Pins the tables that turn a key, a change of focus or the result of an entry into the screen's
 * next step. The functions take plain values and return answers, so the screen itself is not
 * needed here. For a typed product, Left names the action for the box, LeavingEntryBox decides
 * between moving on and entering, and AfterEntered says what to clear and where the focus goes.
 * The last two share an EntryOrder, which the final test reads from a point of sale in the store.
 */
#include "../../data/StoreFixture.h"

#include "sales/SaleScreenKeys.h"

#include <gtest/gtest.h>

namespace pdv::test {
namespace {

using Keys = SaleScreenKeys;
using Box = SaleScreenKeys::Box;
using Action = SaleScreenKeys::Action;

TEST(SaleScreenKeys, TheScreensKeysFocusABoxOrRunAnAction)
{
    // Being handled and moving the focus are separate answers. F7 without the payment panel is
    // still handled, so the key goes no further, but it names no box. Enter, Escape and F9 are
    // left unhandled for others to deal with.
    struct Case {
        const char* what;
        int key;
        bool paymentPanel;
        bool handled;
        Box focus;
        Action action;
    } cases[] = {
        {"Home", Qt::Key_Home, false, true, Box::Customer, Action::None},
        {"F5", Qt::Key_F5, true, true, Box::Customer, Action::None},
        {"F6", Qt::Key_F6, false, true, Box::ProductCode, Action::None},
        {"F7 with the panel", Qt::Key_F7, true, true, Box::PaymentForm, Action::None},
        {"F7 without the panel", Qt::Key_F7, false, true, Box::None, Action::None},
        {"End", Qt::Key_End, false, true, Box::Tendered, Action::None},
        {"F8", Qt::Key_F8, true, true, Box::Tendered, Action::None},
        {"F11", Qt::Key_F11, false, true, Box::None, Action::SwitchMode},
        {"F12", Qt::Key_F12, false, true, Box::None, Action::SwitchReturnMode},
        {"a letter", Qt::Key_A, true, false, Box::None, Action::None},
        {"Enter", Qt::Key_Return, true, false, Box::None, Action::None},
        {"Escape", Qt::Key_Escape, true, false, Box::None, Action::None},
        {"F9", Qt::Key_F9, true, false, Box::None, Action::None},
    };
    for (const Case& c : cases) {
        // Names the row in each failure message, since all rows share the same assertions.
        SCOPED_TRACE(c.what);
        Keys::State state;
        state.paymentPanelEnabled = c.paymentPanel;
        const Keys::KeyAnswer answer = Keys::Key(c.key, state);
        EXPECT_EQ(answer.handled, c.handled);
        EXPECT_EQ(answer.focus, c.focus);
        EXPECT_EQ(answer.action, c.action);
    }
}

TEST(SaleScreenKeys, EachBoxHasItsOwnEnteringAndLeaving)
{
    using Enter = Keys::EnterAction;
    using Leave = Keys::LeaveAction;
    // Leaving the product code or the quantity leads to the same entry step, and the observations
    // box adds the saving of its notes. All money boxes give the one answer MoneyBoxLeft, so the
    // caller has to remember which box it was. The payment form is the only row that acts on
    // entering and not on leaving. Among the money boxes the percentage is cleared on entering,
    // while the discount value and the voucher only have their text selected.
    struct Case {
        const char* what;
        Box box;
        Enter entered;
        Leave left;
    } cases[] = {
        {"customer", Box::Customer, Enter::RememberCustomer, Leave::CustomerLeft},
        {"control code", Box::ControlCode, Enter::None, Leave::ControlCodeLeft},
        {"observations", Box::Notes, Enter::None, Leave::SaveNotesAndEnterProduct},
        {"product code", Box::ProductCode, Enter::None, Leave::EnterProduct},
        {"quantity", Box::Quantity, Enter::None, Leave::EnterProduct},
        {"items grid", Box::ItemsGrid, Enter::None, Leave::ItemsGridLeft},
        {"payment form", Box::PaymentForm, Enter::FilterPaymentForms, Leave::None},
        {"discount %", Box::DiscountPercent, Enter::ClearDiscountPercent, Leave::MoneyBoxLeft},
        {"discount value", Box::DiscountValue, Enter::SelectAll, Leave::MoneyBoxLeft},
        {"voucher", Box::Voucher, Enter::SelectAll, Leave::MoneyBoxLeft},
        {"freight", Box::Freight, Enter::None, Leave::MoneyBoxLeft},
        {"tendered", Box::Tendered, Enter::PresetTendered, Leave::MoneyBoxLeft},
        {"change", Box::Change, Enter::None, Leave::MoneyBoxLeft},
        {"any other", Box::Other, Enter::None, Leave::None},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(Keys::Entered(c.box), c.entered);
        EXPECT_EQ(Keys::Left(c.box), c.left);
    }
}

// Builds an entry order without a store, using the letters the point of sale holds: P puts the
// code first, Q the quantity. Any other text leaves both flags false, which means no order at all.
Keys::EntryOrder order(bool quantityAllowed, const char* typing)
{
    Keys::EntryOrder o;
    o.quantityAllowed = quantityAllowed;
    o.codeFirst = QLatin1String(typing) == QLatin1String("P");
    o.quantityFirst = QLatin1String(typing) == QLatin1String("Q");
    return o;
}

TEST(SaleScreenKeys, LeavingTheFirstBoxOfTheEntryOrderOnlyMovesToTheOther)
{
    using Step = Keys::EntryStep;
    // The product is entered on leaving the second box of the order. With P, leaving the code
    // moves to the quantity, and leaving the quantity enters. When no quantity may be typed there
    // is no second box, so the first one enters at once. An empty code comes before all of this
    // and does nothing, whichever box was left. Only MoveFocus names a box to go to.
    struct Case {
        const char* what;
        Box left;
        bool codeEmpty;
        bool quantityAllowed;
        const char* typing;
        Step step;
        Box focus;
    } cases[] = {
        {"empty code", Box::ProductCode, true, true, "P", Step::Nothing, Box::None},
        {"empty code, quantity left", Box::Quantity, true, true, "Q", Step::Nothing, Box::None},
        {"code first, code left", Box::ProductCode, false, true, "P", Step::MoveFocus, Box::Quantity},
        {"code first, quantity left", Box::Quantity, false, true, "P", Step::Enter, Box::None},
        {"quantity first, quantity left", Box::Quantity, false, true, "Q", Step::MoveFocus, Box::ProductCode},
        {"quantity first, code left", Box::ProductCode, false, true, "Q", Step::Enter, Box::None},
        {"no quantity, code first", Box::ProductCode, false, false, "P", Step::Enter, Box::None},
        {"no quantity, quantity first", Box::Quantity, false, false, "Q", Step::Enter, Box::None},
        {"no entry order", Box::ProductCode, false, true, "", Step::Enter, Box::None},
        {"observations left", Box::Notes, false, true, "P", Step::Enter, Box::None},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Only whether the code is empty is passed on, not its text, so the step cannot depend on
        // which product was typed.
        const Keys::EntryAnswer answer = Keys::LeavingEntryBox(c.left, c.codeEmpty, order(c.quantityAllowed, c.typing));
        EXPECT_EQ(answer.step, c.step);
        EXPECT_EQ(answer.focus, c.focus);
    }
}

TEST(SaleScreenKeys, AfterAnEntryTheFocusGoesBackToTheFirstBoxOfTheOrder)
{
    using Outcome = SaleItemEntry::Outcome;
    // A code that was not found is cleared but the quantity stays, and the focus goes to the code
    // even when the quantity comes first, so only the code has to be typed again. An item without
    // a unit price is added all the same, with a beep as a warning. After a missing table price or
    // a failed write nothing is cleared, so the user still has what he typed.
    struct Case {
        const char* what;
        Outcome outcome;
        bool withoutUnitPrice;
        bool quantityAllowed;
        const char* typing;
        bool beep;
        bool clearCode;
        bool resetQuantity;
        Box focus;
    } cases[] = {
        {"added, code first", Outcome::Added, false, true, "P", false, true, true, Box::ProductCode},
        {"added, quantity first", Outcome::Added, false, true, "Q", false, true, true, Box::Quantity},
        {"added, quantity first but not typed", Outcome::Added, false, false, "Q", false, true, true, Box::ProductCode},
        {"added without a unit price", Outcome::Added, true, true, "P", true, true, true, Box::ProductCode},
        {"not found", Outcome::NotFound, false, true, "Q", true, true, false, Box::ProductCode},
        {"no table price", Outcome::NoPrice, false, true, "P", false, false, false, Box::None},
        {"failed write", Outcome::Failed, false, true, "P", false, false, false, Box::None},
        {"nothing", Outcome::Nothing, false, true, "P", false, false, false, Box::None},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SaleItemEntry::Result result;
        result.outcome = c.outcome;
        result.withoutUnitPrice = c.withoutUnitPrice;
        // Quantity first sends the focus to the quantity only if it may be typed at all; otherwise
        // the focus would land on a box that is not in use, so the code gets it.
        const Keys::AfterEntry after = Keys::AfterEntered(result, order(c.quantityAllowed, c.typing));
        EXPECT_EQ(after.beep, c.beep);
        EXPECT_EQ(after.clearCode, c.clearCode);
        EXPECT_EQ(after.resetQuantity, c.resetQuantity);
        EXPECT_EQ(after.focus, c.focus);
    }
}

// The plain store fixture is enough, because each case writes its own point of sale.
class SaleScreenEntryOrderTest : public StoreFixture {};

TEST_F(SaleScreenEntryOrderTest, TheEntryOrderIsReadFromThePointOfSale)
{
    // A null quantity setting counts as not allowed, and a null or unknown typing letter such as X
    // gives no order. The third row keeps quantityFirst true although no quantity is allowed, so
    // code that uses the order has to look at both flags.
    struct Case {
        QVariant quantity;
        QVariant typing;
        bool quantityAllowed;
        bool codeFirst;
        bool quantityFirst;
    } cases[] = {
        {QStringLiteral("S"), QStringLiteral("P"), true, true, false},
        {QStringLiteral("S"), QStringLiteral("Q"), true, false, true},
        {QStringLiteral("N"), QStringLiteral("Q"), false, false, true},
        {QVariant(), QVariant(), false, false, false},
        {QStringLiteral("S"), QStringLiteral("X"), true, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typing.toString().toStdString() + "/" + c.quantity.toString().toStdString());
        // Clears the row of the case before, so that the one added next is the only one that can
        // be read.
        ASSERT_TRUE(sql(QStringLiteral("DELETE FROM STR_PONTOSVENDA")));
        addPointOfSale({{"TP_QUANTIDADE", c.quantity}, {"TP_DIGITACAO", c.typing}});
        const Keys::EntryOrder read = Keys::EntryOrder::FromPointOfSale(store->tblPontosVenda);
        EXPECT_EQ(read.quantityAllowed, c.quantityAllowed);
        EXPECT_EQ(read.codeFirst, c.codeFirst);
        EXPECT_EQ(read.quantityFirst, c.quantityFirst);
    }
}

} // namespace
} // namespace pdv::test
