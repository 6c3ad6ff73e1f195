#pragma once

#include "platform/settings/ReceiptPrinterSettings.h"
#include "platform/text/FileStatus.h"

#include <QByteArray>
#include <QStringList>

namespace pdv {

class ReportLayout;

// The closing report on the 40-column slip printer: condensed print
// (0x0F) first, the report without accents, the printer's feed lines as
// "." and, when cutting is on, the cut command (ESC "w").
class CashClosingPrintout {
public:
    // One text per printed line.
    static QStringList Lines(const QStringList& report, const ReceiptPrinterSettings& printer);
    // Each line in Windows-1252 followed by CR LF.
    static QByteArray Bytes(const QStringList& report, const ReceiptPrinterSettings& printer);
    // Writes to the printer's device name as a file path. On failure the
    // message names the device; what reached it before is unknown.
    static FileStatus Print(const QStringList& report, const ReceiptPrinterSettings& printer);

    // For printers of type "W": one page layout (A4 without margins) whose
    // detail band prints the field TX_LINHA of each row in Courier New 10.
    static ReportLayout SystemPrinterLayout();
    static const QString LineField; // "TX_LINHA"
};

} // namespace pdv
