/*
 * Maps the sale screen's two modes to their stored code and status text, and decides which mode a
 * sale opens in and which one a switch leads to.
 */
#include "SaleScreenMode.h"

namespace pdv {

QString SaleScreenModeCode(SaleScreenMode mode)
{
    return mode == SaleScreenMode::Fiscal ? QStringLiteral("C") : QStringLiteral("B");
}

QString SaleScreenModeText(SaleScreenMode mode)
{
    return mode == SaleScreenMode::Fiscal ? QStringLiteral("Emitir Cupom") : QStringLiteral("Em Digitação");
}

SaleScreenMode OpeningSaleScreenMode(const QString& saleKind, bool certificateValid)
{
    return saleKind == QLatin1String("C") && certificateValid ? SaleScreenMode::Fiscal : SaleScreenMode::Counter;
}

SaleScreenMode SwitchedSaleScreenMode(SaleScreenMode current, bool counterAllowed, bool fiscalAllowed,
                                      const std::function<bool()>& certificateValid)
{
    if (current == SaleScreenMode::Fiscal)
        return counterAllowed ? SaleScreenMode::Counter : current;
    // The order of the tests matters: an empty callback is ruled out before it is called, and the
    // certificate is asked for only once fiscal sales are allowed.
    return fiscalAllowed && certificateValid && certificateValid() ? SaleScreenMode::Fiscal : current;
}

} // namespace pdv
