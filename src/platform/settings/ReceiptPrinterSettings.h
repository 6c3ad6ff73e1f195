#pragma once

#include <QString>

namespace pdv {

class IniFile;

// The 40-column receipt printer of this workstation, section "Impressora40"
// of the workstation file (Paths::WorkstationIniPath()). Text values are
// upper-cased when read, so "Cortar=s" means "S"; the defaults are what a
// workstation without the file gets.
struct ReceiptPrinterSettings {
    // "Nome": device or file the receipt is written to; for type "W" only
    // shown. A name holding "/" is a path of this system and keeps its case,
    // since paths here are case-sensitive ("/dev/usb/lp0").
    QString name = QStringLiteral("LPT1");
    // "Avanço": line feeds after the receipt.
    int lineFeeds = 9;
    // "Cortar": "S" sends the cut command after the receipt.
    QString cut = QStringLiteral("N");
    // "Vias": copies of each receipt.
    int copies = 1;
    // "Tipo": "W" prints through the system printer; anything else writes
    // straight to the device.
    QString type = QStringLiteral("M");
    // "Impressão": after a counter sale "P" asks whether to print, "D" prints,
    // anything else does not print.
    QString printing = QStringLiteral("P");

    static ReceiptPrinterSettings read(const IniFile& workstationIni);
};

} // namespace pdv
