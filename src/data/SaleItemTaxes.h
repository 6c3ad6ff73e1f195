#pragma once

#include "platform/text/Currency.h"

#include <QString>
#include <QVariantList>

namespace pdv {

class Dataset;

// The tax amounts of a sale item.
//
// Stored in STR_VENDAS_PRODUTOS, recomputed only when one of their source
// fields changes while the item is edited or inserted:
//   VL_ICMS (from PR_ICMS, VL_ICMS_BC) = VL_ICMS_BC x PR_ICMS / 100, in
//     centavos;
//   VL_BASE_CALCULO_SUB and VL_ICMS_ST (from PR_ICMS_ST, PR_ICMS_ST_MARGEM):
//     the base is VL_TOTAL plus the margin, in centavos (0 without a
//     margin), the amount the base x PR_ICMS_ST / 100, in centavos.
//     VL_TOTAL is read as it stands then: a later change of the total alone
//     leaves both as they were, as the fiscal note expects them.
// Calculated (never stored), set whenever the item's calculated fields are
// refreshed: VL_IPI, VL_PIS and VL_COFINS by their kind (TP_IPI_CALCULO,
// TP_PIS_CALCULO, TP_COFINS_CALCULO): "P" base x rate / 100 in centavos,
// "V" the item's NR_QUANTIDADE rounded to a whole number (halves to the even
// one) x the value per unit, kept to four places; anything else 0.
//
// One object watches one items dataset: the data module tells it when
// editing starts and after every change of the row.
class SaleItemTaxes {
public:
    static Currency Icms(Currency base, double rate);
    static Currency SubstitutionBase(Currency itemTotal, double margin);
    static Currency SubstitutionAmount(Currency base, double rate);
    // The rule of VL_IPI, VL_PIS and VL_COFINS.
    static Currency ByKind(const QString& kind, Currency base, double rate, double quantity, Currency perUnit);
    // The quantity rounded to the nearest whole number, a half to the even
    // one (2.5 -> 2, 3.5 -> 4), on its four-place decimal value.
    static qint64 WholeQuantity(double quantity);

    // Remembers the source values of the current item and starts following
    // it: call when the item goes into edit or has been inserted (after its
    // defaults, which are not changes of a source).
    void startEditing(const Dataset& item);
    // Stops following the item (post, cancel, start of an insert).
    void stopEditing() { m_following = false; }
    // After a change of the followed item while it is edited or inserted:
    // recomputes the stored amounts whose source fields changed since the
    // last call. Writing the amounts changes the row again; that nested call
    // finds nothing new.
    void rowChanged(Dataset& item);
    // Sets the calculated VL_IPI, VL_PIS and VL_COFINS of the item being
    // calculated.
    static void Calculate(Dataset& item);

private:
    static QVariantList icmsSources(const Dataset& item);
    static QVariantList substitutionSources(const Dataset& item);

    QVariantList m_icmsSources;
    QVariantList m_substitutionSources;
    bool m_following = false;
    bool m_writing = false;
};

} // namespace pdv
