#pragma once

#include "data/DataModules.h"

#include <QByteArray>
#include <QStringList>
#include <functional>

namespace pdv {

// The 43-column receipt of the sale current in the store module's sale
// datasets (tblVendas with its items and receivables), printed on the
// workstation's 40-column receipt printer (section "Impressora40"): after a
// counter sale, as the second copy of an NFC-e, from "Imprimir Venda" and
// from "Reimprimir Venda".
//
// The text goes to the printer with ESC "@" (initialise) and SI (condensed
// print) in front, lines ended by CR LF, letters without accents, and, when
// cutting is on, a last line with ESC "w".
class SaleReceipt {
public:
    explicit SaleReceipt(DataModules& modules);

    // The receipt lines before accents are removed and codes added; empty
    // when an item's product is missing from the point of sale's product
    // list (Print tells the cashier then).
    QStringList Lines() const;
    // ESC "@" + SI + the lines joined by CR LF without accents, in
    // Windows-1252, plus the cut line when cutting is on. Empty when Lines()
    // is empty.
    QByteArray Text() const;
    // Prints the configured copies (one when the cashier answers No to
    // "Deseja imprimir OUTRA VIA?"): type "W" through the system printer,
    // otherwise written to the device name once per copy, `wait` after each.
    // Records "Imprimiu" in the sale action log. False when nothing could be
    // printed (missing product, device failure: the failure has been shown).
    bool Print();

    // The pause after each copy written to the device; 500 ms by default.
    // Tests replace it.
    std::function<void()> wait;
    // Prints the text through the system printer (type "W"); the default
    // draws it on the default QPrinter. Tests replace it.
    std::function<bool(const QString& text)> printOnSystemPrinter;

    static const QString ProductMissingMessage;
    static const QString AnotherCopyQuestion;
    static const QString PrintFailureMessage;

private:
    DataModules& m_modules;
};

// Prints the receipt of the sale current in the sale datasets (SaleReceipt
// with its defaults).
bool PrintSaleReceipt(DataModules& modules);

} // namespace pdv
