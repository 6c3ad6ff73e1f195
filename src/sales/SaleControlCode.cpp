#include "SaleControlCode.h"

#include "platform/db/Connection.h"

namespace pdv {

SaleRuleResult SaleControlCode::IsFree(Connection& db, const QString& code, int saleId)
{
    if (code.isEmpty())
        return {};
    // The code is whatever the cashier typed: it travels as a parameter.
    const auto other = db.selectValue(
        QStringLiteral("SELECT FIRST 1 ID_VENDA FROM STR_VENDAS WHERE CD_PEDIDO_CLIENTE = ? AND ID_VENDA <> ?"),
        {code, saleId});
    if (!other || !other->isValid())
        return {};
    return SaleRuleResult::refused(QStringLiteral("O CONTROLE ") + code + QStringLiteral(" JÁ FOI LANÇADO"));
}

} // namespace pdv
