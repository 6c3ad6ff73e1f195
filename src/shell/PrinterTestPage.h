#pragma once

#include "platform/settings/ReceiptPrinterSettings.h"
#include "platform/text/FileStatus.h"

#include <QByteArray>
#include <QStringList>

namespace pdv {

// The test page of the 40-column receipt printer ("Testar Impressora"):
// a framed title, the printer's name, line feed count and cut setting,
// then the line feeds the receipts end with and, when cutting is on, the
// cut command (ESC "w").
class PrinterTestPage {
public:
    // The page, one text per line. A negative line feed count gives no
    // feed lines at all.
    static QStringList Lines(const ReceiptPrinterSettings& printer);
    // The bytes sent to the device: each line in Windows-1252 followed by
    // CR LF, the line end a slip printer expects.
    static QByteArray Bytes(const ReceiptPrinterSettings& printer);
    // Writes the page to the printer's device name taken as a file path
    // ("/dev/usb/lp0", or a plain file name such as "LPT1" in the current
    // folder). On failure nothing is promised about what reached the device.
    static FileStatus Print(const ReceiptPrinterSettings& printer);

    // Shown when the page could not be written.
    static const QString FailureMessage;
};

} // namespace pdv
