#pragma once

#include <QString>
#include <QStringList>

namespace pdv {

class Dataset;

// The fiscal message lines a new sale carries in TL_MENSAGEM: the two fixed
// lines of the store configuration, then the approximate-taxes, Simples
// Nacional, ICMS exemption and ICMS credit notices, each only when the
// configuration (or the sale's credit rate) asks for it. The fiscal note
// reads them back line by line, so the line texts and the way they are
// joined are part of what the tax authority receives.
class SaleMessageLines {
public:
    // Character 13 that ends the taxes and Simples Nacional lines.
    static constexpr char16_t CR = u'\r';

    // The lines for `sale` (its VL_TOTAL, PR_ICMS_CREDITO, VL_ICMS_CREDITO
    // as they are now) under the current row of `configuration`. A closed
    // or empty configuration gives the two fixed lines, empty.
    static QStringList Build(const Dataset& configuration, const Dataset& sale);

    // The lines joined as a comma-delimited list: separated by ",", a line
    // holding a space, a control character, a comma or a double quote is
    // written between double quotes with its inner double quotes doubled;
    // any other line, the empty one included, is written as it stands.
    static QString CommaText(const QStringList& lines);
};

} // namespace pdv
