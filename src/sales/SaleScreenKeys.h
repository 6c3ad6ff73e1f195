#pragma once

#include "sales/SaleItemEntry.h"

#include <QString>

namespace pdv {

class Dataset;

// The keys and focus rules of the sale screen, without a widget: the window
// names each of its boxes by a role, asks here what a key, a box entered or
// left, or an item entry means, and runs the answer (focus a box, run an
// action). Enter (next control) and Escape (close as "Manter Aguardando")
// are the window base's and do not pass here.
class SaleScreenKeys {
public:
    // The boxes of the screen the rules tell apart.
    enum class Box {
        None,
        Customer,
        ControlCode,
        Notes,
        ProductCode,
        Quantity,
        ItemsGrid, // the grid or one of its cell editors
        PaymentForm,
        DiscountPercent,
        DiscountValue,
        Voucher,
        Freight,
        Tendered,
        Change,
        Other,
    };

    // What the screen is in when a key comes.
    struct State {
        bool paymentPanelEnabled = false; // the sale's total is above 0
    };

    enum class Action { None, SwitchMode, SwitchReturnMode };

    struct KeyAnswer {
        bool handled = false;   // the screen's key: the focused box never sees it
        Box focus = Box::None;  // box to focus (None: the focus stays)
        Action action = Action::None;
    };
    // Home/F5 customer, F6 product code, F7 payment form (only while the
    // payment panel is enabled; the key is taken either way), End/F8 "Valor
    // Recebido", F11 issuing mode, F12 return mode. Any other key is the
    // focused box's.
    static KeyAnswer Key(int key, const State& state);

    // What entering a box starts (the box's own preparation).
    enum class EnterAction {
        None,
        RememberCustomer,    // to tell later whether the customer changed
        ClearDiscountPercent,
        PresetTendered,      // "Valor Recebido" preset to the total, selected
        SelectAll,           // the amount typed replaces the shown one
        FilterPaymentForms,  // forms of the issuing mode only
    };
    static EnterAction Entered(Box box);

    // What leaving a box runs.
    enum class LeaveAction {
        None,
        EnterProduct,          // the code box or the quantity box
        SaveNotesAndEnterProduct,
        ItemsGridLeft,
        CustomerLeft,
        ControlCodeLeft,
        MoneyBoxLeft,          // discount, voucher, freight, change, tendered
    };
    static LeaveAction Left(Box box);

    // The entry order of the point of sale: TP_QUANTIDADE "S" lets the
    // quantity be typed, TP_DIGITACAO "P" types the code first and "Q" the
    // quantity first (anything else: neither).
    struct EntryOrder {
        bool quantityAllowed = false;
        bool codeFirst = false;
        bool quantityFirst = false;
        static EntryOrder FromPointOfSale(const Dataset& pointOfSale);
    };

    // Leaving the code, quantity or observations box. An empty code does
    // nothing. With the quantity allowed, leaving the first box of the
    // entry order only moves to the other one; otherwise the code is
    // entered.
    enum class EntryStep { Nothing, MoveFocus, Enter };
    struct EntryAnswer {
        EntryStep step = EntryStep::Nothing;
        Box focus = Box::None; // with MoveFocus
    };
    static EntryAnswer LeavingEntryBox(Box left, bool codeEmpty, const EntryOrder& order);

    // After an entry: a code not found beeps and clears the code box; an
    // item added clears the code, sets the quantity back to "1" and beeps
    // when it has no unit price. The focus goes to the code box (to the
    // quantity box when the quantity comes first) after those two; after a
    // refused or failed entry it stays.
    struct AfterEntry {
        bool beep = false;
        bool clearCode = false;
        bool resetQuantity = false;
        Box focus = Box::None;
    };
    static AfterEntry AfterEntered(const SaleItemEntry::Result& result, const EntryOrder& order);
};

} // namespace pdv
