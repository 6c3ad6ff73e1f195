#include "platform/print/EscPos.h"

#include <algorithm>

namespace pdv {

namespace {

constexpr unsigned char ESC = 0x1B;
constexpr unsigned char GS = 0x1D;
constexpr unsigned char LF = 0x0A;

// cn of the QR code functions of GS ( k.
constexpr unsigned char kQrSymbol = 49;

} // namespace

EscPos::EscPos(EscPosCodePage page)
    : m_page(page)
{
}

EscPos& EscPos::command(std::initializer_list<unsigned char> bytes)
{
    for (const unsigned char b : bytes)
        m_bytes.append(static_cast<char>(b));
    return *this;
}

EscPos& EscPos::initialise()
{
    command({ESC, '@'});
    return codePage(m_page);
}

EscPos& EscPos::codePage(EscPosCodePage page)
{
    m_page = page;
    return command({ESC, 't', static_cast<unsigned char>(page)});
}

EscPos& EscPos::bold(bool on)
{
    return command({ESC, 'E', static_cast<unsigned char>(on ? 1 : 0)});
}

EscPos& EscPos::align(Align alignment)
{
    return command({ESC, 'a', static_cast<unsigned char>(alignment)});
}

EscPos& EscPos::condensed(bool on)
{
    return command({ESC, 'M', static_cast<unsigned char>(on ? 1 : 0)});
}

EscPos& EscPos::text(const QString& text)
{
    m_bytes.append(EscPosText::encode(text, m_page));
    return *this;
}

EscPos& EscPos::line(const QString& text)
{
    this->text(text);
    return command({LF});
}

EscPos& EscPos::feed(int lines)
{
    return command({ESC, 'd', static_cast<unsigned char>(std::clamp(lines, 0, 255))});
}

void EscPos::qrFunction(unsigned char fn, const QByteArray& parameters)
{
    // pL pH count cn, fn and the parameters.
    const int length = parameters.size() + 2;
    command({GS, '(', 'k', static_cast<unsigned char>(length & 0xFF), static_cast<unsigned char>(length >> 8),
             kQrSymbol, fn});
    m_bytes.append(parameters);
}

bool EscPos::qrCode(const QString& data, int moduleDots, QrErrorLevel level)
{
    const QByteArray bytes = data.toUtf8();
    if (bytes.isEmpty() || bytes.size() > MaxQrData)
        return false;
    qrFunction(65, QByteArray("\x32\x00", 2));  // 165: model 2
    qrFunction(67, QByteArray(1, static_cast<char>(std::clamp(moduleDots, 1, 16))));  // 167
    qrFunction(69, QByteArray(1, static_cast<char>(level)));  // 169
    qrFunction(80, QByteArray("\x30", 1) + bytes);  // 180: store
    qrFunction(81, QByteArray("\x30", 1));  // 181: print
    return true;
}

EscPos& EscPos::cut(bool partial)
{
    return command({GS, 'V', static_cast<unsigned char>(partial ? 1 : 0)});
}

} // namespace pdv
