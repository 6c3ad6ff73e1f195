#pragma once

#include <QString>
#include <functional>

namespace pdv {

// How the sale on the screen will be finished: a counter sale with a
// counter receipt, or a fiscal sale issued as an NFC-e. The codes are the
// sale kinds stored in STR_VENDAS.TP_VENDA; never renumber them.
enum class SaleScreenMode {
    Counter, // "B", status text "Em Digitação"
    Fiscal,  // "C", status text "Emitir Cupom"
};

// "B" for Counter, "C" for Fiscal.
QString SaleScreenModeCode(SaleScreenMode mode);
// The status bar text of the mode: "Em Digitação" / "Emitir Cupom".
QString SaleScreenModeText(SaleScreenMode mode);

// The mode a sale screen opens in: Fiscal when the sale's TP_VENDA is "C"
// and the NFC-e certificate is still valid, otherwise Counter.
SaleScreenMode OpeningSaleScreenMode(const QString& saleKind, bool certificateValid);
// F11: Fiscal becomes Counter when the point of sale allows counter sales
// (TP_VENDA_BALCAO); Counter becomes Fiscal when it allows fiscal sales
// (TP_VENDA_CUPOM) and the certificate is valid (asked only then).
// Otherwise the mode stays.
SaleScreenMode SwitchedSaleScreenMode(SaleScreenMode current, bool counterAllowed, bool fiscalAllowed,
                                      const std::function<bool()>& certificateValid);

} // namespace pdv
