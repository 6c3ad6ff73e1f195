#pragma once

#include "data/DataModules.h"
#include "platform/db/Dataset.h"
#include "sales/SaleRuleResult.h"
#include "sales/SaleScreenMode.h"

#include <QDate>
#include <QString>
#include <QVariant>
#include <functional>
#include <optional>

namespace pdv {

// The money side of the payment panel of the sale screen, over the store
// data module's tblVendas (the one sale) and tblVendasRecebimentos (its
// receivables), with the payment forms, terms and cash accounts of the
// finance module.
//
// A refusal leaves the sale and its receivables exactly as they were and
// comes back as the step's result with its message, for the window to show;
// the one question (a receivable's deletion) is asked through `confirm`. A
// failed post (engine error, already shown by the error handler) stops the
// step; rows already posted stay, the row that failed is cancelled.
class SalePayment {
public:
    explicit SalePayment(DataModules& modules);

    // Asks a Yes/No question; the Dialogs service's confirmation unless
    // replaced.
    std::function<bool(const QString& question)> confirm;

    // "Lançar Recebimentos": the receivables of the sale from its payment
    // form and term (read from CTR_PRAZOSRECEBIMENTO, NR_PRAZO_1..12).
    // - Refusals, in this order, each a message with nothing changed:
    //   total not above 0, no payment form, no term, no receiving account,
    //   the term gone or of another kind, a term "P" without instalments or
    //   with more than 12, the store-credit form without a cash account for
    //   the point of sale's ID_CONTA_CREDITO, a term "F" whose day does not
    //   exist in its month.
    // - A settled instalment whose amount changes (remainder, rounding)
    //   keeps its received amount equal to it.
    // - Term "P": the receivables the sale has are deleted and NR_PARCELAS
    //   new ones are written, the cent remainder on the first in due-date
    //   order; an instalment due on day 0 is settled on the cash date. With
    //   the point of sale's store-credit form every instalment takes the
    //   next booklet number of the receiving cash account
    //   (StoreCreditBookletNumber).
    // - Term "F": one more receivable of the whole total, due on day NR_DIA
    //   of the month of the sale date + 31 days.
    // Ends on the first receivable. Not ok after a refusal (its message) or
    // a failed write.
    SaleRuleResult LancarRecebimentos();

    // "Arredondar Valores": every receivable after the first (due-date
    // order) loses its cents; the first takes what the total still needs.
    // The current receivable is kept.
    void ArredondarValores();

    // "Copiar Cheques": the cheque data of the first receivable go to every
    // receivable, with consecutive cheque numbers ("000123", "000124", ...).
    void CopiarCheques();

    // "Deseja apagar este recebimento?" Yes -> true (the navigator deletes).
    bool ConfirmReceivableDeletion();

    // Entering "Valor Recebido": with a total above 0 VL_RECEBIDO is preset
    // to the total; otherwise VL_RECEBIDO and VL_TROCO become 0. The sale is
    // left in edit (not posted), as the screen's boxes keep it.
    void EnterTendered();
    // Whether "Valor Recebido" may be typed in: the total is above 0.
    bool TenderedEditable() const;
    // Leaving "Valor Recebido" (total above 0): equal (in cents) -> no
    // change; above -> the change; below -> refused with "VALOR MENOR QUE O
    // TOTAL", the box keeps the focus. Ok when the total is not above 0.
    SaleRuleResult LeaveTendered();

    // Filter text for the payment forms dataset per issuing mode: "B" ->
    // active forms; "C" -> active forms with a fiscal payment code.
    static QString PaymentFormsFilter(SaleScreenMode mode);
    // The same rule as a row test, and installed on a forms dataset (the
    // finance module's tblFormasRecebimento) with the filter switched on.
    static bool PaymentFormOffered(const Dataset& forms, SaleScreenMode mode);
    static void ApplyPaymentFormsFilter(Dataset& forms, SaleScreenMode mode);

    // The form the payment step starts on when the sale has none yet: the
    // first form of the list, as filtered for the screen's mode, marked as
    // the default (TP_PADRAO "S"). Null when the sale has a form or no
    // offered form is marked: the cashier then chooses, as before.
    QVariant StartingPaymentForm() const;

    // Due date of a term "F": day `day` of the month of `saleDate` + 31
    // days; invalid when that month has no such day.
    static QDate FixedDayDueDate(const QDate& saleDate, int day);

private:
    struct Term;
    Dataset& sale() const;
    Dataset& receivables() const;
    // Keeps the message for the step's result; false.
    bool refuse(const QString& message);
    SaleRuleResult outcome(bool done);
    bool launchReceivables();
    bool leaveTendered();
    std::optional<Term> readTerm(const QVariant& termId) const;
    void makeCustomerCurrent();
    bool isStoreCreditForm() const;
    bool generateInstalments(const Term& term);
    bool deleteReceivables();
    bool spreadRemainder();
    bool appendFixedDayReceivable(const Term& term);

    DataModules& m_modules;
    QString m_refusal;
};

} // namespace pdv
