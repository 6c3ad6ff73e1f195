#include "SaleControlCode.h"

#include "platform/db/Connection.h"
#include "platform/ui/Dialogs.h"

namespace pdv {

bool SaleControlCode::IsFree(Connection& db, const QString& code, int saleId)
{
    if (code.isEmpty())
        return true;
    // The code is whatever the cashier typed: it travels as a parameter.
    const auto other = db.selectValue(
        QStringLiteral("SELECT FIRST 1 ID_VENDA FROM STR_VENDAS WHERE CD_PEDIDO_CLIENTE = ? AND ID_VENDA <> ?"),
        {code, saleId});
    if (!other || !other->isValid())
        return true;
    Dialogs::instance().message(QStringLiteral("O CONTROLE ") + code + QStringLiteral(" JÁ FOI LANÇADO"));
    return false;
}

} // namespace pdv
