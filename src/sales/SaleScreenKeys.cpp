/*
 * Answers what a key, a focus change or an item entry means on the sale screen, as plain values
 * that the caller carries out. The functions keep no state: whatever an answer depends on comes in
 * as an argument. For item entry, EntryOrder is read from the point of sale and passed to
 * LeavingEntryBox before the entry and to AfterEntered once its result is known.
 */
#include "SaleScreenKeys.h"

#include "data/DatasetFields.h"

#include "platform/db/Dataset.h"

#include <Qt>

namespace pdv {

SaleScreenKeys::KeyAnswer SaleScreenKeys::Key(int key, const State& state)
{
    switch (key) {
    case Qt::Key_Home:
    case Qt::Key_F5:
        return {true, Box::Customer, Action::None};
    case Qt::Key_F6:
        return {true, Box::ProductCode, Action::None};
    // Only this key looks at the state.
    case Qt::Key_F7:
        // A disabled panel takes no focus; the key still is not the box's.
        return {true, state.paymentPanelEnabled ? Box::PaymentForm : Box::None, Action::None};
    case Qt::Key_End:
    case Qt::Key_F8:
        return {true, Box::Tendered, Action::None};
    case Qt::Key_F11:
        return {true, Box::None, Action::SwitchMode};
    case Qt::Key_F12:
        return {true, Box::None, Action::SwitchReturnMode};
    // The default answer has handled false, which leaves the key to the focused box.
    default:
        return {};
    }
}

SaleScreenKeys::EnterAction SaleScreenKeys::Entered(Box box)
{
    switch (box) {
    case Box::Customer:
        return EnterAction::RememberCustomer;
    case Box::DiscountPercent:
        return EnterAction::ClearDiscountPercent;
    case Box::Tendered:
        return EnterAction::PresetTendered;
    case Box::DiscountValue:
    case Box::Voucher:
        return EnterAction::SelectAll;
    case Box::PaymentForm:
        return EnterAction::FilterPaymentForms;
    default:
        return EnterAction::None;
    }
}

SaleScreenKeys::LeaveAction SaleScreenKeys::Left(Box box)
{
    switch (box) {
    case Box::ProductCode:
    case Box::Quantity:
        // This only names the step; whether the code is entered or the focus moves on is decided
        // by LeavingEntryBox.
        return LeaveAction::EnterProduct;
    case Box::Notes:
        return LeaveAction::SaveNotesAndEnterProduct;
    case Box::ItemsGrid:
        return LeaveAction::ItemsGridLeft;
    case Box::Customer:
        return LeaveAction::CustomerLeft;
    case Box::ControlCode:
        return LeaveAction::ControlCodeLeft;
    case Box::DiscountPercent:
    case Box::DiscountValue:
    case Box::Voucher:
    case Box::Freight:
    case Box::Change:
    case Box::Tendered:
        return LeaveAction::MoneyBoxLeft;
    default:
        return LeaveAction::None;
    }
}

SaleScreenKeys::EntryOrder SaleScreenKeys::EntryOrder::FromPointOfSale(const Dataset& pointOfSale)
{
    EntryOrder order;
    order.quantityAllowed = isYes(pointOfSale, "TP_QUANTIDADE");
    // Both flags come from one field, so at most one of them is set.
    order.codeFirst = isFlag(pointOfSale, S("TP_DIGITACAO"), "P");
    order.quantityFirst = isFlag(pointOfSale, S("TP_DIGITACAO"), "Q");
    return order;
}

SaleScreenKeys::EntryAnswer SaleScreenKeys::LeavingEntryBox(Box left, bool codeEmpty, const EntryOrder& order)
{
    // Tested before the order, so even with the quantity first, leaving its box without a code
    // moves nothing.
    if (codeEmpty)
        return {};
    // With "P" and the quantity allowed, leaving the code box moves to the quantity, and leaving
    // the quantity then falls through to Enter. The observations box matches neither test and
    // enters at once.
    if (order.quantityAllowed && order.codeFirst && left == Box::ProductCode)
        return {EntryStep::MoveFocus, Box::Quantity};
    if (order.quantityAllowed && order.quantityFirst && left == Box::Quantity)
        return {EntryStep::MoveFocus, Box::ProductCode};
    return {EntryStep::Enter, Box::None};
}

SaleScreenKeys::AfterEntry SaleScreenKeys::AfterEntered(const SaleItemEntry::Result& result, const EntryOrder& order)
{
    AfterEntry after;
    switch (result.outcome) {
    case SaleItemEntry::Outcome::NotFound:
        after.beep = true;
        after.clearCode = true;
        after.focus = Box::ProductCode;
        break;
    case SaleItemEntry::Outcome::Added:
        after.beep = result.withoutUnitPrice;
        after.clearCode = true;
        after.resetQuantity = true;
        // "Q" alone is not enough: where the quantity may not be typed, the focus returns to the
        // code box.
        after.focus = order.quantityFirst && order.quantityAllowed ? Box::Quantity : Box::ProductCode;
        break;
    // These outcomes keep the defaults, so the typed code and quantity stay for another try.
    case SaleItemEntry::Outcome::NoPrice:
    case SaleItemEntry::Outcome::Failed:
    case SaleItemEntry::Outcome::Refused:
    case SaleItemEntry::Outcome::Nothing:
        break;
    }
    return after;
}

} // namespace pdv
