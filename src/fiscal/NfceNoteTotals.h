#pragma once

#include "platform/nfe/NfeItem.h"
#include "platform/nfe/NfeTotals.h"
#include "platform/text/Currency.h"

#include <QList>

namespace pdv {

// The note's totals (total/ICMSTot) as the authorities check them: each
// total is the sum of the same value over the lines, and vNF is
//   vProd - vDesc - vICMSDeson + vST + vFCPST + vFrete + vSeg + vOutro
//   + vII + vIPI + vIPIDevol.
// IBSCBSTot, when lines carry the group, follows NfeIbsCbsRules::totals.
// The sale's own figures never go into the totals: they are only compared
// with them (NfceSaleMapping), because a note whose totals do not add up is
// refused.
class NfceNoteTotals {
public:
    // Rounds every amount of the lines to cents, as the layout writes them,
    // so that the totals are sums of what the note shows.
    static void roundLines(QList<NfeItem>& lines);
    // The totals of `lines`, whose amounts are already in cents.
    static NfeTotals of(const QList<NfeItem>& lines);
    // vNF of `totals` by the formula above.
    static Currency noteValue(const NfeTotals& totals);

    // A discount of the whole sale spread over the lines in proportion to
    // each line's value (`bases`), in cents; the rounding remainder goes to
    // the last line with a value, so the shares add up to `discount`.
    // All zero when no line has a value above zero.
    static QList<Currency> spread(const QList<Currency>& bases, Currency discount);
};

} // namespace pdv
