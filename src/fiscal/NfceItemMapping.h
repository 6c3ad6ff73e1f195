#pragma once

#include "platform/nfe/NfeItem.h"

#include <QString>

#include <optional>

namespace pdv {

class Dataset;

// What every line of one sale shares.
struct NfceItemContext {
    QString cfop;                      // the sale's CD_CFOP as stored ("5.102")
    double approximateTaxPercent = 0;  // "Tributos" / 100: 31.45 for 3145
    int crt = 1;                       // emit/CRT
};

// Group det of one note line from a sale item (STR_VENDAS_PRODUTOS) and its
// product (STR_PRODUTOS):
//   prod: the product's code, description, NCM and stock unit; the sale's
//     CFOP digits; the item's quantity (four places), unit price and
//     subtotal; no GTIN; vDesc is the item's own discount (a discount of the
//     whole sale is spread over the lines by the sale mapping);
//   vTotTrib: the subtotal times the approximate tax rate, rounded to cents;
//   ICMS: NfceIcmsMapping; IPI: CST 00 over the item's total.
// Freight is not a line's own value: the sale mapping puts it on the first.
class NfceItemMapping {
public:
    // nullopt with the user's message in `error` when the ICMS cannot be
    // mapped.
    static std::optional<NfeItem> map(const Dataset& item, const Dataset& product, const NfceItemContext& context,
                                      QString* error);
};

} // namespace pdv
