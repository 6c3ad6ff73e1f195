/*
 * Does the arithmetic that makes a note add up: lines are rounded to cents first and only then
 * summed, so each total equals the sum of the printed amounts. The value of the note is worked out
 * last, from the finished sums. Spreading a sale discount is a separate step whose shares also
 * come out in cents.
 */
#include "fiscal/NfceNoteTotals.h"

#include "platform/nfe/NfeIbsCbsRules.h"
#include "platform/text/CentRound.h"

namespace pdv {

void NfceNoteTotals::roundLines(QList<NfeItem>& lines)
{
    for (NfeItem& line : lines) {
        NfeProduct& prod = line.prod;
        // Pointers let one loop round the fields in place. An amount newly added to the sums in
        // of() needs an entry here too.
        for (Currency* amount : {&prod.vProd, &prod.vFrete, &prod.vSeg, &prod.vDesc, &prod.vOutro, &line.vTotTrib,
                                 &line.icms.vBC, &line.icms.vICMS, &line.icms.vBCST, &line.icms.vICMSST})
            *amount = CentRound(*amount);
        if (line.ipi)
            line.ipi->vIPI = CentRound(line.ipi->vIPI);
    }
}

NfeTotals NfceNoteTotals::of(const QList<NfeItem>& lines)
{
    NfeTotals totals;
    for (const NfeItem& line : lines) {
        // A line whose indTot is not 1 adds nothing to the sums below, not even its taxes; the
        // IBS/CBS totals are still given all the lines.
        if (line.prod.indTot != 1)
            continue;
        totals.vBC += line.icms.vBC;
        totals.vICMS += line.icms.vICMS;
        totals.vBCST += line.icms.vBCST;
        totals.vST += line.icms.vICMSST;
        totals.vProd += line.prod.vProd;
        totals.vFrete += line.prod.vFrete;
        totals.vSeg += line.prod.vSeg;
        totals.vDesc += line.prod.vDesc;
        totals.vOutro += line.prod.vOutro;
        if (line.ipi)
            totals.vIPI += line.ipi->vIPI;
        totals.vTotTrib += line.vTotTrib;
    }
    totals.vNF = noteValue(totals);
    totals.ibsCbs = NfeIbsCbsRules::totals(lines);
    return totals;
}

Currency NfceNoteTotals::noteValue(const NfeTotals& t)
{
    return t.vProd - t.vDesc - t.vICMSDeson + t.vST + t.vFCPST + t.vFrete + t.vSeg + t.vOutro + t.vII + t.vIPI
        + t.vIPIDevol;
}

// The result has one share for each base, in the same order. Bases of 10.00, 10.00 and 10.00 with
// a discount of 1.00 give 0.33, 0.33 and 0.34.
QList<Currency> NfceNoteTotals::spread(const QList<Currency>& bases, Currency discount)
{
    QList<Currency> shares(bases.size());
    Currency whole;
    int last = -1;
    for (int i = 0; i < bases.size(); ++i) {
        if (bases.at(i) > Currency()) {
            whole += bases.at(i);
            last = i;
        }
    }
    if (last < 0 || discount.isZero())
        return shares;
    Currency given;
    for (int i = 0; i < last; ++i) {
        // Zero and negative bases were left out of `whole` too, so their share stays zero.
        if (bases.at(i) <= Currency())
            continue;
        shares[i] = CentRound(discount * (bases.at(i).toDouble() / whole.toDouble()));
        given += shares.at(i);
    }
    // The last share is a subtraction, not a proportion, which absorbs the cents lost or gained by
    // rounding the others.
    shares[last] = CentRound(discount) - given;
    return shares;
}

} // namespace pdv
