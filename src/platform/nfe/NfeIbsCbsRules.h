#pragma once

#include "platform/nfe/NfeIbsCbs.h"
#include "platform/nfe/NfeItem.h"

#include <QList>
#include <QString>

namespace pdv {

// The rates of a year, in percent. The defaults are those of 2026, the
// test year of LC 214/2025 (arts. 343 and 346): CBS 0.9 %, IBS of the
// state 0.1 %, IBS of the municipality 0 %.
struct IbsCbsRates {
    double cbs = 0.9;
    double ibsState = 0.1;
    double ibsMunicipal = 0.0;
};

// How one line is classified for IBS/CBS: the situation (CST), the
// classification code (cClassTrib) and, for a reduced rate, the reduction
// in percent.
struct IbsCbsClassification {
    QString cst = QStringLiteral("000");
    QString classTrib = QStringLiteral("000001");
    double reductionPercent = 0;
};

// Every IBS/CBS rule the notes follow, in one place. Source: NT 2025.002-RTC
// version 1.30, whose schemas the package PL_010 V1.30 carries, and its
// validation rules (rejections 1036, 1037, 1080, 1091):
//   - who: issuers in the regular regime (CRT 3). The guidance for CRT 1, 2
//     and 4 is left to a later note, as their obligation starts in 2027
//     (LC 214/2025 art. 348): their notes carry no group;
//   - which CST carries gIBSCBS (base, rates, values): 000 (full), 200
//     (reduced rate), 510 (deferral), 515 (deferral with reduced rate) and
//     550 (suspension). Any other (410 immune/exempt/not levied...) gives
//     CST and cClassTrib only;
//   - gRed (pRedAliq, pAliqEfet) only for the reduced-rate situations 200
//     and 515, when the reduction is not zero; the effective rate is
//     rate x (1 - reduction / 100);
//   - the base of a line: vProd - vDesc + vFrete + vSeg + vOutro, less the
//     line's ICMS, PIS and COFINS, which the reform keeps out of the base
//     during the transition; never below zero;
//   - each value is the base times the effective rate, rounded to cents on
//     the line (rejections 1080 and 1091 compare the totals with the sum of
//     the lines as written); vIBS = vIBSUF + vIBSMun;
//   - the totals (IBSCBSTot) are the plain sums of the lines' values, every
//     line counted (IBS/CBS has no indTot exception).
class NfeIbsCbsRules {
public:
    // Whether an issuer of `crt` writes the groups at all.
    static bool appliesTo(int crt);
    // Whether situation `cst` carries gIBSCBS.
    static bool isTaxed(const QString& cst);
    // Whether situation `cst` may carry a rate reduction (gRed).
    static bool allowsReduction(const QString& cst);

    // The line's base by the rule above, in cents.
    static Currency base(const NfeItem& line);
    // The IBSCBS group of `line` (whose amounts are already in cents).
    static NfeIbsCbs group(const NfeItem& line, const IbsCbsClassification& classification,
                           const IbsCbsRates& rates);
    // The totals of the lines that carry the group; nullopt when none does.
    static std::optional<NfeIbsCbsTotals> totals(const QList<NfeItem>& lines);
};

} // namespace pdv
