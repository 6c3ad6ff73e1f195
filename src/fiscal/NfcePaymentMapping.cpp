#include "fiscal/NfcePaymentMapping.h"

#include "platform/db/Dataset.h"

namespace pdv {

namespace {

constexpr int kCash = 1;
constexpr int kOthers = 99;
// The standard's codes the shop's forms may carry as they are. Part of the
// fiscal layout: never renumber.
constexpr int kStandardCodes[] = {1, 2, 3, 4, 5, 10, 11, 12, 13, 99};

} // namespace

int NfcePaymentMapping::paymentCode(const QVariant& storedCode)
{
    bool numeric = false;
    const int code = storedCode.toString().trimmed().toInt(&numeric);
    if (!numeric)
        return kOthers;
    for (const int standard : kStandardCodes) {
        if (code == standard)
            return code;
    }
    return kCash;
}

int NfcePaymentMapping::paymentIndicator(const Dataset* term, bool hasReceivables)
{
    if (!hasReceivables)
        return 2;
    if (!term)
        return 0;
    const int instalments = term->field(QStringLiteral("NR_PARCELAS")).asInteger();
    const int firstDays = term->field(QStringLiteral("NR_PRAZO_1")).asInteger();
    if (instalments == 0 && firstDays == 0)
        return 2;
    return 0;
}

QList<NfePayment> NfcePaymentMapping::payments(Dataset& receivables, Dataset& paymentForms)
{
    QList<NfePayment> payments;
    for (bool more = receivables.first(); more && !receivables.eof(); more = receivables.next()) {
        NfePayment payment;
        payment.vPag = receivables.field(QStringLiteral("VL_DOCUMENTO")).asCurrency();
        const QVariant form = receivables.value(QStringLiteral("ID_FORMA_DEBITO"));
        if (!form.isNull() && paymentForms.locate(QStringLiteral("ID_FORMARECEBIMENTO"), form)) {
            payment.tPag = paymentCode(paymentForms.value(QStringLiteral("CD_FORMARECEBIMENTO")));
            if (payment.tPag == kOthers)
                payment.xPag = paymentForms.field(QStringLiteral("TX_DESCRICAO")).asString().trimmed();
        } else {
            payment.tPag = kOthers;
        }
        payments.append(payment);
    }
    return payments;
}

Currency NfcePaymentMapping::placeChange(QList<NfePayment>& payments, Currency change, NfeLayout layout)
{
    if (layout != NfeLayout::V400 || change <= Currency())
        return Currency();
    for (NfePayment& payment : payments) {
        if (payment.tPag == kCash) {
            payment.vPag += change;
            return change;
        }
    }
    return Currency();
}

} // namespace pdv
