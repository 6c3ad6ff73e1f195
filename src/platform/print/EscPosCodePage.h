#pragma once

#include <QByteArray>
#include <QString>

namespace pdv {

// The character tables of an ESC/POS printer that hold the Portuguese
// letters. The values are the table numbers of "ESC t n" in the Epson
// command reference; never renumber them.
enum class EscPosCodePage {
    Pc850 = 2,     // Multilingual Latin 1 (DOS)
    Pc860 = 3,     // Portuguese (DOS): every Brazilian accent, on nearly every printer
    Wpc1252 = 16,  // Windows Latin 1
};

// Text for a printer set to one of those tables.
//
// Every character the table holds becomes one byte, so a printed line is as
// many columns wide as the text has characters. A letter the table lacks is
// printed without its accent when that helps ("Å" stays unknown, "Ñ" in
// PC860 is there); a sign with a customary spelling is spelt ("€" as "EUR",
// typographic quotes and dashes as their plain forms), which widens its
// line; anything else becomes "?". Control characters (below U+0020, and
// DEL) become blanks: a text taken from a document must never turn into a
// printer command.
class EscPosText {
public:
    static QByteArray encode(const QString& text, EscPosCodePage page);
};

} // namespace pdv
