#pragma once

#include <QImage>
#include <QString>

namespace pdv {

// The QR code symbol of a text, drawn black on white for the receipt:
// error correction level M, byte mode (UTF-8), the smallest version that
// holds the text, and the four-module quiet zone the standard asks around
// the symbol. Each module is `modulePixels` square pixels.
class NfeQrCodeImage {
public:
    // A null image when the text does not fit a QR code or `modulePixels`
    // is not positive.
    static QImage render(const QString& text, int modulePixels = 4);

    static constexpr int QuietZoneModules = 4;
};

} // namespace pdv
