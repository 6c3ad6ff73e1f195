#pragma once

#include "platform/nfe/DanfceLayout.h"
#include "platform/nfe/DanfceSettings.h"

#include <QList>

class QPaintDevice;
class QPainter;

namespace pdv {

// Draws the receipt on any paint device (a PDF writer, a printer, the
// pages of a print preview, an image) with the settings' margins and font
// sizes: one column `paperWidthMm` wide at most, the logo on top when its
// file can be read, the QR code as an image (NfeQrCodeImage), a dashed rule
// for each separator. On a paged device (printer, PDF) a block that does
// not fit the rest of a page starts the next one; DanfcePdf makes its page
// as tall as the receipt, so a PDF has one page.
class DanfcePainter {
public:
    DanfcePainter(QList<DanfceBlock> blocks, DanfceSettings settings);

    // Height in millimetres, margins included, that the receipt needs on a
    // device with `device`'s resolution and fonts, `widthMm` wide.
    double heightMm(const QPaintDevice& device, double widthMm) const;

    // Paints on `device` from its top-left corner. False when no painter
    // could be started on it (a printer that cannot open).
    bool paint(QPaintDevice& device) const;

private:
    // Walks the blocks; draws with `painter` when there is one, else only
    // measures. Returns the bottom in device pixels.
    double walk(const QPaintDevice& device, double widthPixels, QPainter* painter) const;

    QList<DanfceBlock> m_blocks;
    DanfceSettings m_settings;
};

} // namespace pdv
