#pragma once

#include <QByteArray>
#include <QColor>
#include <QRectF>
#include <QString>

namespace pdv {

// One thing drawn inside a band, placed in millimetres from the band's
// top-left corner.
//
// The kind decides which fields matter:
//   Text     `text` with embedded expressions ("Total: [SUM(VL_TOTAL)]",
//            see ReportTextExpander), `picture` for the numbers and dates it
//            shows, font, alignment and word wrap;
//   Line     from the top-left to the bottom-right corner of `rect` (a
//            height of 0 is a horizontal line, a width of 0 a vertical
//            one), `penWidthMm` thick;
//   Box      a rectangle with a border of `penWidthMm` (0: none) and an
//            optional fill colour;
//   Image    `imageData`, PNG (or any format QImage reads) bytes, scaled
//            into the rectangle keeping its aspect; without bytes, the
//            picture held by the field that `text` names ("[BL_LOGOMARCA]");
//   Barcode  `text` (expressions allowed, so a field can feed it) encoded
//            as `barcodeType`.
struct ReportElement {
    // Stored by name in layouts (see ReportLayout): never rename.
    enum class Kind { Text, Line, Box, Image, Barcode };
    enum class Alignment { Left, Center, Right };
    enum class BarcodeType { Ean13, Code128, Code39 };

    Kind kind = Kind::Text;
    QRectF rect; // millimetres, relative to the band

    QString text;
    QString picture; // FormatFloat picture for numbers, Qt date picture for dates
    Alignment alignment = Alignment::Left;
    QString fontFamily = QStringLiteral("DejaVu Sans");
    double fontSize = 10; // points
    bool bold = false;
    bool wordWrap = false;

    double penWidthMm = 0.2;
    QColor fillColor; // invalid: no fill

    QByteArray imageData;
    BarcodeType barcodeType = BarcodeType::Ean13;

    bool operator==(const ReportElement&) const = default;
};

} // namespace pdv
