#pragma once

#include <QByteArray>
#include <QString>

namespace pdv {

// Windows-1252, the character set of the database and of every file the
// head office exchanges with the point of sale. Our own table, so that the
// program does not depend on which codecs the Qt build carries.
//
// The five bytes the code page leaves undefined (0x81, 0x8D, 0x8F, 0x90,
// 0x9D) decode to the C1 control characters of the same number and encode
// back, so decoding and encoding any byte string gives it back unchanged.
class Win1252 {
public:
    // Characters without a Windows-1252 byte become "?" (one per character,
    // also for characters outside the basic plane).
    static QByteArray encode(const QString& text);
    static QString decode(const QByteArray& bytes);
    // True when every character of the text has a Windows-1252 byte.
    static bool canEncode(const QString& text);
};

} // namespace pdv
