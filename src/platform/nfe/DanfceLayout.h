#pragma once

#include "platform/nfe/DanfceModel.h"
#include "platform/nfe/DanfceSettings.h"

#include <QList>
#include <QString>

#include <functional>

namespace pdv {

// One printed element of the receipt, the same for every device: the
// ESC/POS printer (DanfceEscPos) and any paint device (DanfcePainter) each
// give it their own form.
struct DanfceBlock {
    enum class Kind { Text, Separator, QrCode, Logo };
    enum class Align { Left, Center, Right };
    // Address: the issuer's address lines (their own font size);
    // Condensed: the item list and the access key (64 columns on paper).
    enum class Font { Normal, Address, Condensed };

    Kind kind = Kind::Text;
    // Text: the words, broken into lines by the device; QrCode: its data;
    // Logo: the image file.
    QString text;
    // Text only: a value printed flush right on the last line of `text`
    // (or on a line of its own when they do not fit together).
    QString right;
    Align align = Align::Left;
    Font font = Font::Normal;
    bool bold = false;
};

// The receipt of a model as blocks, in the order of the DANFE NFC-e manual:
// logo and issuer, the document's title, the items, the totals and
// payments, the fiscal message (homologation, contingency), the key lookup
// address and the access key, the consumer, number/series/issue and
// authorisation, the QR code, the approximate taxes, the additional
// information and the software house.
class DanfceLayout {
public:
    static QList<DanfceBlock> blocks(const DanfceModel& model, const DanfceSettings& settings);

    // A text line and its flush-right value, after breaking.
    struct Line {
        QString left;
        QString right;
    };

    // `text` broken into lines no wider than `width` as `measure` counts
    // (columns, or pixels of a font): at blanks where it can, inside a word
    // too long for a line. `right` goes on the last line when both fit with
    // `gap` between them, else on a line of its own. An empty text with an
    // empty value gives one empty line.
    static QList<Line> breakLines(const QString& text, const QString& right, qreal width, qreal gap,
                                  const std::function<qreal(const QString&)>& measure);
};

} // namespace pdv
