#pragma once

#include "platform/text/Currency.h"

#include <QString>

namespace pdv {

// Group PIS or COFINS of one line (both have the same shape). The CST picks
// the layout's sub-group: 01, 02 by rate (...Aliq); 03 by quantity
// (...Qtde); 04 to 09 not taxed (...NT); 49 to 99 others (...Outr, by
// rate unless a base quantity is given).
struct NfeContribution {
    QString CST;
    Currency vBC;
    double rate = 0;           // pPIS / pCOFINS, percent
    double baseQuantity = 0;   // qBCProd (CST 03, or 49..99 by quantity)
    Currency ratePerUnit;      // vAliqProd
    Currency value;            // vPIS / vCOFINS
};

} // namespace pdv
