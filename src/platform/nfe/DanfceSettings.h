#pragma once

#include "platform/print/EscPosCodePage.h"

#include <QString>

namespace pdv {

// How the NFC-e receipt (DANFCe) is printed: the workstation's receipt
// printer settings (section "ImpressoraNFCe" and the program folder's
// "logo.bmp"), read by whoever owns the fiscal component.
struct DanfceSettings {
    // Margins in centimetres, as the workstation file keeps them
    // (MargemEsquerda, MargemDireita, MargemSuperior, MargemInferior). Read
    // as millimetres the defaults would lie inside what no printer reaches.
    double marginLeftCm = 0.6;
    double marginRightCm = 0.51;
    double marginTopCm = 0.8;
    double marginBottomCm = 0.8;
    // Font sizes in points: the issuer's address lines
    // (TamanhoFonteEndereco; 0 prints them as the other fields) and every
    // other field (TamanhoFonte_DemaisCampos).
    int addressFontSize = 0;
    int fontSize = 7;
    // Paper width of the PDF and of a page drawn by DanfcePainter when the
    // device is wider (a preview): the 80 mm roll.
    double paperWidthMm = 80;
    // Logo printed on top of the drawn receipt; nothing when the file does
    // not exist. ESC/POS receipts leave it to the logo stored in the printer.
    QString logoFile;
    // Show a preview before printing (Impressao "P"): read by whoever
    // prints; the receipt itself looks the same either way.
    bool preview = false;
    // The software-house line at the end of the receipt; none when empty.
    QString softwareHouse;
    // Trade name (xFant) in bold above the company name.
    bool printTradeName = true;
    // The item list; false prints the summary receipt (totals only).
    bool printItems = true;
    // The copy printed in contingency: "Via Consumidor" or "Via
    // Estabelecimento".
    bool consumerCopy = true;
    // ESC/POS: character table, columns of font A (48 on 80 mm paper) and
    // of the condensed font B (64), which prints the items and the key.
    EscPosCodePage codePage = EscPosCodePage::Pc860;
    int columns = 48;
    int condensedColumns = 64;
    // ESC/POS QR code module in printer dots (8 dots a millimetre: 4 gives
    // a 3.10 QR code of about 30 mm, above the standard's 25 mm minimum).
    int qrModuleDots = 4;
    // Lines fed before the cut, so that the last line passes the cutter.
    int feedBeforeCut = 4;
    // Side of the drawn QR code.
    double qrSizeMm = 30;
};

} // namespace pdv
