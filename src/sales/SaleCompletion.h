#pragma once

#include "data/DataModules.h"
#include "sales/SaleScreenMode.h"

#include "platform/ui/Dialogs.h"

#include <QString>
#include <functional>
#include <optional>

namespace pdv {

class Dataset;

// "Finalizar Venda": checks that the sale current in the store module's
// sale datasets (tblVendas, tblVendasProdutos, tblVendasRecebimentos) is
// complete and consistent, writes its final values to the sale, its
// receivables, its items and its customer, and finishes it in the screen's
// issuing mode: a counter sale ("B") or an NFC-e ("C", handed to the fiscal
// job through `startNfce`, and completed by FinishFiscal when it ends).
//
// The order of the work:
//   1. SaleOrigin := mode; a pending item or receivable edit is posted.
//   2.-3. items present; manager and salesperson when the point of sale asks.
//   4. a store-credit customer ("F"): active, within its limit, its purchase
//      password (cancel stops silently).
//   5. the sale is posted (it takes its CD_VENDA then).
//   6. the customer takes the sale's salesperson and cost centre.
//   7.-8. payment forms that need a registered customer; receivables present
//      and adding up to the total (only for a positive total).
//   then, in one database transaction, the customer's available credit is
//      reduced by the sale's final value (VL_VENDA: the total when above 0)
//      by a relative update, and VL_VENDA is written. A stored VL_VENDA is
//      what the sale has taken: a sale finished again (after a failed NFC-e
//      issue, or after the program died half-way) takes only the difference
//      to its final value, and a refused finish never takes anything.
//   9. receivables: debit codes (CD_VENDA, or CD_VENDA-A, -B, ... when there
//      are several; a typed code stays), paid-at-the-counter settlement,
//      store-credit charges from the finance configuration.
//   10. the customer's last purchase date.
//   12. each item's share of the final value.
//   13. the finish of the mode: a counter sale ends here; a fiscal sale takes
//      its NFC-e number and is handed over (Result::Issuing), and
//      FinishFiscal, told whether the note was issued, prints the second
//      copy ("SegundaVia") and ends it.
//
// Every post is committed on its own (the credit step excepted), so a
// failure in the middle leaves the rows written so far; the sale is not "E"
// until its counter finish, and running Finalize again completes the rest
// without counting anything twice. A refusal changes nothing but the posts
// of steps 1, 5 and 6 (which only store what the screen holds); its text
// comes back in refusal() for the screen to show.
//
// Runs on the user-interface thread; modules.store, modules.controller and
// modules.sistema must exist.
class SaleCompletion {
public:
    SaleCompletion(DataModules& modules, SaleScreenMode mode);

    enum class Result {
        Refused,      // a check failed (refusal() says why) or a post failed
        Cancelled,    // the customer's password was not given
        Finished,     // the sale is finished: the screen closes
        FiscalFailed, // NFC-e issue or its second copy failed: the screen stays open
        Issuing,      // the NFC-e is out: FinishFiscal completes the sale
    };
    enum class Focus { None, Manager, Salesperson };

    Result Finalize();
    // After Result::Issuing, once the fiscal job ended: `issued` when its
    // note was authorised or stored offline. Finished, or FiscalFailed with
    // the sale in edit again (a new try reuses its NFC-e number).
    Result FinishFiscal(bool issued);

    // Why the last Finalize or FinishFiscal refused, as the cashier reads
    // it, and the kind of box it goes in; empty when there is nothing to
    // show (a failed post has been through the error handler).
    const QString& refusal() const { return m_refusal; }
    Dialogs::Kind refusalKind() const { return m_refusalKind; }
    // The box the screen should focus after the last refusal.
    Focus focusAfterRefusal() const { return m_focus; }

    // Fiscal hand-over: starts the job that validates and issues the NFC-e
    // of the current sale. Empty when the job is out (its end must reach
    // FinishFiscal); otherwise why it was not started, for the cashier
    // (FiscalFailed). None: NFC-e issuing is not available here
    // (NfceUnavailableMessage, in a warning box).
    std::function<QString()> startNfce;
    // Asks the customer's purchase password; nullopt when cancelled. The
    // default shows the authentication window.
    std::function<std::optional<QString>()> askCustomerPassword;
    // Prints the receipt of the current sale; the default is PrintSaleReceipt.
    std::function<bool()> printReceipt;
    // For tests of an interrupted finish: called after each numbered step
    // that wrote something (1, 5, 6, 8 once the credit transaction is
    // committed, 9, 10, 11, 12, and 13 after the mode's first post), and
    // with 4 inside the credit transaction before its commit; returning
    // false stops the finish there, as if the program had died (inside the
    // transaction: rolled back, as the engine does for a dead attachment),
    // with Result::Refused.
    std::function<bool(int step)> continueAfterStep;

    // ---- Messages (the texts the cashier sees) ----
    static const QString NoItemsMessage;
    static const QString SelectManagerMessage;
    static const QString SelectSalespersonMessage;
    static const QString InactiveCustomerMessage;
    static const QString OverLimitMessage;
    static const QString WrongPasswordMessage;
    static const QString NoReceivablesMessage;
    static const QString ReceivablesTotalMessage;
    static const QString PrintQuestion;
    static const QString NfceUnavailableMessage;
    // The refusal for a payment form that needs a registered customer.
    static QString RegisteredCustomerMessage(const QString& formDescription);
    // The debit code of the m-th receivable (1-based) of `count`.
    static QString DebitCode(const QString& saleCode, int m, int count);

private:
    Result refuse(const QString& message, Focus focus = Focus::None);
    Result fiscalFailed(const QString& message, Dialogs::Kind kind);
    bool stepDone(int step);
    bool checkReceivableForms();
    bool checkReceivableTotal();
    enum class CreditAttempt { Done, ConcurrentUpdate, Stopped, Failed };
    bool takeCustomerCredit(bool storeCredit);
    CreditAttempt takeCustomerCreditOnce(bool storeCredit);
    bool postCustomer(Dataset& customers);
    bool completeReceivables();
    bool completeItems();
    bool locateCustomer();
    Result finishFiscal();
    Result finishCounter();

    DataModules& m_modules;
    SaleScreenMode m_mode;
    Focus m_focus = Focus::None;
    QString m_refusal;
    Dialogs::Kind m_refusalKind = Dialogs::Kind::Plain;
    bool m_stopped = false;
};

} // namespace pdv
