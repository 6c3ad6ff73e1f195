#pragma once

// Readable GoogleTest output for the Qt values these tests compare. The
// printers live in the global namespace because that is where the Qt types
// are, so argument-dependent lookup finds them.

#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QString>
#include <optional>
#include <ostream>

inline void PrintTo(const QString& text, std::ostream* out)
{
    *out << '"' << text.toStdString() << '"';
}

inline void PrintTo(const QByteArray& bytes, std::ostream* out)
{
    *out << "0x" << bytes.toHex().toStdString();
}

inline void PrintTo(const QDate& date, std::ostream* out)
{
    *out << (date.isValid() ? date.toString(Qt::ISODate).toStdString() : std::string("(null date)"));
}

inline void PrintTo(const QDateTime& value, std::ostream* out)
{
    *out << (value.isValid() ? value.toString(Qt::ISODateWithMs).toStdString() : std::string("(null date-time)"));
}
