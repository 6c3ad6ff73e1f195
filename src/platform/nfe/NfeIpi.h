#pragma once

#include "platform/text/Currency.h"

#include <QString>

namespace pdv {

// Group det/imposto/IPI of one line. CST 00, 49, 50 and 99 are taxed
// (IPITrib, by rate); the others are not (IPINT, only the CST).
//
// The national rules reject an NFC-e (model 65) that carries this group
// (rejection 742), so the writer leaves it out of model 65 documents; the
// values stay here for the totals and the receipt.
struct NfeIpi {
    QString cEnq = QStringLiteral("999");   // legal framework; 999 = others
    QString CST = QStringLiteral("00");
    Currency vBC;
    double pIPI = 0;
    Currency vIPI;
};

} // namespace pdv
