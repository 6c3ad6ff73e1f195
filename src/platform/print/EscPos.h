#pragma once

#include "platform/print/EscPosCodePage.h"

#include <QByteArray>
#include <QString>

namespace pdv {

// Builds the bytes of a receipt in the ESC/POS command language of thermal
// receipt printers (Epson's reference; the Brazilian makes speak the same
// subset). Each call appends its command; bytes() is what goes to the
// device. Nothing is sent here.
//
// Commands used, with their bytes:
//   initialise             ESC @                 1B 40
//   character table        ESC t n               1B 74 n (EscPosCodePage)
//   bold on/off            ESC E n               1B 45 01/00
//   alignment              ESC a n               1B 61 00 left, 01 centre, 02 right
//   condensed on/off       ESC M n               1B 4D 01/00 (font B / font A)
//   feed n lines           ESC d n               1B 64 n
//   QR code                GS ( k, functions 165, 167, 169, 180 and 181 (qrCode)
//   cut                    GS V m                1D 56 00 full, 01 partial
// Font A on 80 mm paper prints 48 columns and font B 64; on 58 mm paper,
// 32 and 42.
class EscPos {
public:
    enum class Align { Left = 0, Center = 1, Right = 2 };
    // QR code error correction levels and the n of function 169.
    enum class QrErrorLevel { L = 48, M = 49, Q = 50, H = 51 };

    static constexpr int MaxQrData = 7089;

    explicit EscPos(EscPosCodePage page = EscPosCodePage::Pc860);

    // ESC @ (the printer's defaults: font A, left, not bold) followed by
    // the character table, which ESC @ resets.
    EscPos& initialise();
    EscPos& codePage(EscPosCodePage page);
    EscPos& bold(bool on);
    EscPos& align(Align alignment);
    EscPos& condensed(bool on);
    // Text in the current table (EscPosText: control characters become
    // blanks); no line feed.
    EscPos& text(const QString& text);
    // Text, then LF.
    EscPos& line(const QString& text = {});
    // ESC d n; n is kept within 0..255.
    EscPos& feed(int lines);
    // The QR code symbol of `data` (sent as UTF-8 bytes), printed where the
    // current alignment puts it:
    //   165 model     GS ( k 04 00 31 41 32 00   (model 2)
    //   167 size      GS ( k 03 00 31 43 n       (module of n dots, 1..16)
    //   169 level     GS ( k 03 00 31 45 n       (QrErrorLevel)
    //   180 store     GS ( k pL pH 31 50 30 d1..dk   (pL + 256 pH = k + 3)
    //   181 print     GS ( k 03 00 31 51 30
    // Returns false and appends nothing for empty data or more than
    // MaxQrData bytes; the module size is kept within 1..16.
    bool qrCode(const QString& data, int moduleDots = 4, QrErrorLevel level = QrErrorLevel::M);
    // GS V 1 (partial cut, a hinge of paper left) or GS V 0 (full). The cut
    // happens at the cutter, a few lines above the printed end: feed first.
    EscPos& cut(bool partial = true);

    EscPosCodePage page() const { return m_page; }
    const QByteArray& bytes() const { return m_bytes; }

private:
    EscPos& command(std::initializer_list<unsigned char> bytes);
    void qrFunction(unsigned char fn, const QByteArray& parameters);

    EscPosCodePage m_page;
    QByteArray m_bytes;
};

} // namespace pdv
