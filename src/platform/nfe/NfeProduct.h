#pragma once

#include "platform/text/Currency.h"

#include <QString>

namespace pdv {

// Group det/prod: what was sold on one line. Money is four-place Currency
// and is written with two decimals (unit values with ten); quantities are
// written with four.
struct NfeProduct {
    QString cProd;          // the shop's product code
    // GTIN; empty when the product has none (3.10 writes an empty element,
    // 4.00 the words "SEM GTIN", as each layout requires).
    QString cEAN;
    QString xProd;          // description
    QString NCM;            // Mercosur classification, 8 digits (or 2 for services)
    QString CEST;           // tax-substitution code, written when not empty
    QString CFOP;           // operation code; only its digits are written
    QString uCom;           // unit of sale
    double qCom = 0;        // quantity sold
    Currency vUnCom;        // unit price
    Currency vProd;         // gross value of the line
    QString cEANTrib;       // as cEAN, for the taxable unit
    QString uTrib;
    double qTrib = 0;
    Currency vUnTrib;
    // Written only when above zero, as the layout allows no zero here.
    Currency vFrete;
    Currency vSeg;
    Currency vDesc;
    Currency vOutro;
    int indTot = 1;         // 1: the line adds to the document's total
};

} // namespace pdv
