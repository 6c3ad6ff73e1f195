#pragma once

#include "ReportPage.h"

class QPainter;

namespace pdv {

// Draws a generated page on any painter: a preview image, a printer, a PDF.
// Millimetres become device pixels through the device's logical resolution,
// so one page looks the same everywhere and fonts keep their point sizes;
// texts stay texts (a PDF carries them as vector text).
class ReportPagePainter {
public:
    // Draws `page` with its top-left corner at the device's origin.
    static void paint(QPainter& painter, const ReportPage& page);
};

} // namespace pdv
