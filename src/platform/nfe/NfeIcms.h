#pragma once

#include "platform/text/Currency.h"

#include <QString>

namespace pdv {

// Group det/imposto/ICMS of one line. The layout has one sub-group per tax
// situation (ICMS00 ... ICMS90, ICMSSN101 ... ICMSSN900); this holds the
// union of the fields the shop's sales use and the writer picks the
// sub-group:
//   - a CSOSN (Simples Nacional situation) set: ICMSSN101 (101),
//     ICMSSN102 (102, 103, 300, 400), ICMSSN201 (201), ICMSSN202 (202, 203),
//     ICMSSN500 (500), ICMSSN900 (900 and any other CSOSN);
//   - otherwise the CST: ICMS00, 10, 20, 30, ICMS40 (40, 41, 45, 50), 51,
//     60, 70, and ICMS90 for 90 and any other CST.
// A code the layout does not know (CST 45, 80, 81) is written as given and
// schema validation names it, rather than being changed here.
struct NfeIcms {
    int orig = 0;              // origin of the goods, 0..8
    QString CST;               // two digits, "00".."90"; used when CSOSN is empty
    QString CSOSN;             // three digits, Simples Nacional

    int modBC = 3;             // 0 MVA, 1 pauta, 2 preço tabelado, 3 valor da operação
    Currency vBC;
    double pRedBC = 0;         // written only when not zero
    double pICMS = 0;
    Currency vICMS;

    int modBCST = 4;           // 4 MVA
    double pMVAST = 0;         // written only when not zero
    double pRedBCST = 0;       // written only when not zero
    Currency vBCST;
    double pICMSST = 0;
    Currency vICMSST;

    // ICMS charged earlier by substitution (CST 60, CSOSN 500). 4.00 also
    // wants the rate the final consumer bore (pST) beside them.
    Currency vBCSTRet;
    double pST = 0;
    Currency vICMSSTRet;

    // Simples Nacional credit (CSOSN 101, 201, 900).
    double pCredSN = 0;
    Currency vCredICMSSN;

    bool hasSubstitution() const { return !vBCST.isZero() || !vICMSST.isZero(); }
};

} // namespace pdv
