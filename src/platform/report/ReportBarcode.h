#pragma once

#include "ReportElement.h"

#include <QImage>
#include <QString>

namespace pdv {

// A bar code drawn as an image with its human-readable digits below, or the
// reason it cannot be drawn.
struct ReportBarcodeImage {
    QImage image;      // null on error
    QString error;     // Portuguese, for the report page and the log

    bool ok() const { return error.isEmpty(); }
};

// Encodes bar codes with zint. EAN-13 takes 12 digits (the check digit is
// added) or 13 digits whose last one must be the right check digit; Code 128
// takes any text zint can encode (Latin-1); Code 39 takes digits, capital
// letters, blanks and - . $ / + % (zint refuses anything else), without a
// check character, between the "*" start and stop characters.
class ReportBarcode {
public:
    static ReportBarcodeImage render(ReportElement::BarcodeType type, const QString& data);
};

} // namespace pdv
