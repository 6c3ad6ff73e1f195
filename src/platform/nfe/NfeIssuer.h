#pragma once

#include "platform/nfe/NfeAddress.h"

#include <QString>

namespace pdv {

// Group emit: the shop issuing the document.
struct NfeIssuer {
    QString CNPJ;          // digits are written; 14 expected
    QString xNome;
    QString xFant;         // trade name (optional)
    NfeAddress enderEmit;
    QString IE;            // state registration: digits, or "ISENTO"
    int CRT = 1;           // 1 Simples Nacional, 2 excesso de sublimite, 3 regime normal (4 MEI, 4.00)
};

} // namespace pdv
