#pragma once

#include "sales/SaleRuleResult.h"

#include <QString>

namespace pdv {

class Connection;

// "Código Controle" (STR_VENDAS.CD_PEDIDO_CLIENTE): the customer's own
// reference of the sale, which no other sale may carry.
class SaleControlCode {
public:
    // Ok when no sale but `saleId` carries `code` (an empty code is always
    // free). Otherwise refused with "O CONTROLE " + code + " JÁ FOI
    // LANÇADO". A failed query (error already shown) counts as free: the
    // check guards against a typing slip, not against fraud.
    static SaleRuleResult IsFree(Connection& db, const QString& code, int saleId);
};

} // namespace pdv
