#pragma once

#include "platform/text/Currency.h"

#include <QString>

namespace pdv {

// Group det/imposto/IBSCBS of one line (layout 4.00 of schema package
// PL_010): the tax reform's IBS (state and municipal shares) and CBS.
// NfeIbsCbsRules fills it; the writer writes it as it is:
//   - CST and cClassTrib always;
//   - gIBSCBS with the base, the rates and the values when `taxed`;
//   - gRed inside each sphere when `pRedAliq` is not zero, with that
//     sphere's effective rate.
struct NfeIbsCbs {
    QString CST;          // three digits ("000", "200", "410"...)
    QString cClassTrib;   // six digits ("000001")
    bool taxed = false;   // gIBSCBS is written

    Currency vBC;
    double pIBSUF = 0;
    double pIBSMun = 0;
    double pCBS = 0;
    // Reduction of every rate, in percent (CST 200 and 515); the effective
    // rates are the ones the values were computed with.
    double pRedAliq = 0;
    double pAliqEfetUF = 0;
    double pAliqEfetMun = 0;
    double pAliqEfetCBS = 0;
    Currency vIBSUF;
    Currency vIBSMun;
    Currency vIBS;        // vIBSUF + vIBSMun
    Currency vCBS;
};

// Group total/IBSCBSTot: the sums of the lines' groups. gIBS and gCBS are
// written when `taxed` (some line carries gIBSCBS); deferral, returned tax
// and presumed credits do not occur at a shop counter and are written as
// zero, as the group requires them.
struct NfeIbsCbsTotals {
    bool taxed = false;
    Currency vBCIBSCBS;
    Currency vIBSUF;
    Currency vIBSMun;
    Currency vIBS;
    Currency vCBS;
};

} // namespace pdv
