#pragma once

#include "platform/nfe/NfeIbsCbs.h"
#include "platform/text/Currency.h"

#include <optional>

namespace pdv {

// Group total/ICMSTot. The document's totals are set by whoever fills the
// document (they follow the shop's own rules, not a plain sum of the
// lines); the writer writes them as they are. All are written, zero
// included, as the layout requires each one.
struct NfeTotals {
    Currency vBC;
    Currency vICMS;
    Currency vICMSDeson;
    Currency vFCP;          // 4.00 only
    Currency vBCST;
    Currency vST;
    Currency vFCPST;        // 4.00 only
    Currency vFCPSTRet;     // 4.00 only
    Currency vProd;
    Currency vFrete;
    Currency vSeg;
    Currency vDesc;
    Currency vII;
    Currency vIPI;
    Currency vIPIDevol;     // 4.00 only
    Currency vPIS;
    Currency vCOFINS;
    Currency vOutro;
    Currency vNF;
    Currency vTotTrib;
    // Group IBSCBSTot (4.00 only; PL_010 defines it), beside ICMSTot.
    std::optional<NfeIbsCbsTotals> ibsCbs;
};

} // namespace pdv
