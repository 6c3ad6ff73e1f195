#pragma once

#include <QString>

namespace pdv {

// An address of the document (enderEmit, enderDest). Codes are held as
// numbers, as the store keeps them; the writer pads them to the layout's
// widths (cMun 7 digits, CEP 8). Texts are written trimmed; an empty
// optional text is left out of the XML.
struct NfeAddress {
    QString xLgr;      // street
    QString nro;       // number, as text
    QString xCpl;      // complement (optional)
    QString xBairro;   // district
    int cMun = 0;      // IBGE city code
    QString xMun;      // city name
    QString UF;        // two-letter state; "EX" abroad
    int CEP = 0;       // postal code; 0 leaves it out where it is optional
    int cPais = 1058;  // country code (Brasil); 0 leaves it out
    QString xPais = QStringLiteral("BRASIL");
    QString fone;      // any punctuation; only its digits are written
};

} // namespace pdv
