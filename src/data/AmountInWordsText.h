#pragma once

#include "platform/text/Currency.h"

#include <QString>

namespace pdv {

// The amount in words as receipts and promissory notes print it beside the
// figure: "(cem Reais )", "(doze Reais e trinta centavos negativo)".
//
// The words are those of TExtenso for the amount with two decimals; a
// negative amount is written as its absolute value followed by "negativo",
// since the words themselves have no sign. Zero gives "()".
QString AmountInWordsText(Currency amount);

} // namespace pdv
