#include "platform/text/Win1252.h"

#include <optional>

namespace pdv {

namespace {

// Code points of the bytes 0x80-0x9F. Every other byte is the Latin-1
// character of the same number.
constexpr char16_t HighControlRange[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, // 80-87
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F, // 88-8F
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, // 90-97
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178, // 98-9F
};

std::optional<char> byteFor(char32_t codePoint)
{
    if (codePoint < 0x80 || (codePoint >= 0xA0 && codePoint <= 0xFF))
        return static_cast<char>(codePoint);
    for (int i = 0; i < 32; ++i) {
        if (HighControlRange[i] == codePoint)
            return static_cast<char>(0x80 + i);
    }
    return std::nullopt;
}

// Calls `visit` with each code point of the text; a surrogate pair is one
// code point and a lone surrogate is passed as it stands (it has no byte).
template <typename Visit>
void forEachCodePoint(const QString& text, Visit visit)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            visit(QChar::surrogateToUcs4(c, text[i + 1]));
            ++i;
        } else {
            visit(char32_t(c.unicode()));
        }
    }
}

} // namespace

QByteArray Win1252::encode(const QString& text)
{
    QByteArray bytes;
    bytes.reserve(text.size());
    forEachCodePoint(text, [&bytes](char32_t codePoint) { bytes += byteFor(codePoint).value_or('?'); });
    return bytes;
}

QString Win1252::decode(const QByteArray& bytes)
{
    QString text;
    text.reserve(bytes.size());
    for (char byte : bytes) {
        const auto value = static_cast<unsigned char>(byte);
        text += value >= 0x80 && value <= 0x9F ? QChar(HighControlRange[value - 0x80]) : QChar(value);
    }
    return text;
}

bool Win1252::canEncode(const QString& text)
{
    bool encodable = true;
    forEachCodePoint(text, [&encodable](char32_t codePoint) { encodable = encodable && byteFor(codePoint); });
    return encodable;
}

} // namespace pdv
