#include "platform/nfe/NfeQrCodeImage.h"

#include <qrencode.h>

#include <memory>

namespace pdv {

QImage NfeQrCodeImage::render(const QString& text, int modulePixels)
{
    if (modulePixels <= 0 || text.isEmpty())
        return {};
    const QByteArray data = text.toUtf8();
    const std::unique_ptr<QRcode, decltype(&QRcode_free)> code(
        QRcode_encodeString8bit(data.constData(), 0, QR_ECLEVEL_M), &QRcode_free);
    if (!code)
        return {};
    const int modules = code->width + 2 * QuietZoneModules;
    QImage image(modules * modulePixels, modules * modulePixels, QImage::Format_Mono);
    image.setColor(0, qRgb(255, 255, 255));
    image.setColor(1, qRgb(0, 0, 0));
    image.fill(0);
    for (int y = 0; y < code->width; ++y) {
        for (int x = 0; x < code->width; ++x) {
            // Bit 0 of each module byte is its colour: 1 dark.
            if (!(code->data[y * code->width + x] & 1))
                continue;
            const int left = (x + QuietZoneModules) * modulePixels;
            const int top = (y + QuietZoneModules) * modulePixels;
            for (int dy = 0; dy < modulePixels; ++dy) {
                for (int dx = 0; dx < modulePixels; ++dx)
                    image.setPixel(left + dx, top + dy, 1);
            }
        }
    }
    return image;
}

} // namespace pdv
