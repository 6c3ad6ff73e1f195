#include "fiscal/NfcePaymentMapping.h"

#include "platform/db/Dataset.h"

namespace pdv {

namespace {

constexpr int kCash = 1;
constexpr int kOthers = 99;
// The means of payment (tPag) of the national layout that a shop counter
// can take, as the technical notes in force list them (NT 2016.002, NT
// 2020.006, NT 2023.004): 01 dinheiro, 02 cheque, 03 cartão de crédito,
// 04 cartão de débito, 05 crédito loja, 10..13 vales, 15 boleto, 16 depósito,
// 17 PIX dinâmico, 18 transferência/carteira digital, 19 fidelidade/cashback,
// 20 PIX estático, 21 crédito em loja por devolução, 22 pagamento eletrônico
// não informado, 99 outros. 90 ("sem pagamento") is not here: an NFC-e is
// refused with it. Part of the fiscal layout: never renumber.
constexpr int kStandardCodes[] = {1, 2, 3, 4, 5, 10, 11, 12, 13, 15, 16, 17, 18, 19, 20, 21, 22, 99};

// Layout 3.10's schema knows only these.
constexpr int kCodes310[] = {1, 2, 3, 4, 5, 10, 11, 12, 13, 99};

bool isStandard(int code)
{
    for (const int standard : kStandardCodes) {
        if (code == standard)
            return true;
    }
    return false;
}

bool knownTo(NfeLayout layout, int code)
{
    if (layout == NfeLayout::V400)
        return true;
    for (const int known : kCodes310) {
        if (code == known)
            return true;
    }
    return false;
}

} // namespace

std::optional<int> NfcePaymentMapping::paymentCode(const QVariant& storedCode)
{
    bool numeric = false;
    const int code = storedCode.toString().trimmed().toInt(&numeric);
    if (numeric && isStandard(code))
        return code;
    return std::nullopt;
}

int NfcePaymentMapping::paymentIndicator(const Dataset* term)
{
    if (!term)
        return 0;
    const int instalments = term->field(QStringLiteral("NR_PARCELAS")).asInteger();
    const int firstDays = term->field(QStringLiteral("NR_PRAZO_1")).asInteger();
    if (instalments == 0 && firstDays == 0)
        return 2;
    if (instalments > 1 || firstDays > 0)
        return 1;
    return 0;
}

QList<NfePayment> NfcePaymentMapping::payments(Dataset& receivables, Dataset& paymentForms,
                                               const QMap<int, int>& formCodes, NfeLayout layout)
{
    QList<NfePayment> payments;
    for (bool more = receivables.first(); more && !receivables.eof(); more = receivables.next()) {
        NfePayment payment;
        payment.vPag = receivables.field(QStringLiteral("VL_DOCUMENTO")).asCurrency();
        payment.tPag = kOthers;
        const QVariant form = receivables.value(QStringLiteral("ID_FORMA_DEBITO"));
        if (!form.isNull() && paymentForms.locate(QStringLiteral("ID_FORMARECEBIMENTO"), form)) {
            const int formId = paymentForms.field(QStringLiteral("ID_FORMARECEBIMENTO")).asInteger();
            const std::optional<int> stored = paymentCode(paymentForms.value(QStringLiteral("CD_FORMARECEBIMENTO")));
            const int configured = formCodes.value(formId, 0);
            if (stored)
                payment.tPag = *stored;
            else if (isStandard(configured))
                payment.tPag = configured;
            if (!knownTo(layout, payment.tPag))
                payment.tPag = kOthers;
            if (payment.tPag == kOthers)
                payment.xPag = paymentForms.field(QStringLiteral("TX_DESCRICAO")).asString().trimmed();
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
