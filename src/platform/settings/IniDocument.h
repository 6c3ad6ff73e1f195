#pragma once

#include "platform/text/FileStatus.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace pdv {

// The content of one INI file held as its lines, so that a change touches
// only the line it is about and every other line, comment and blank stays as
// it was. Reading follows the Windows profile functions: section and key
// names are trimmed and compared without regard to case, values are trimmed
// and lose one pair of enclosing quotes, the first of duplicate keys wins,
// and lines that are neither a section ("[name]"), an entry ("key=value")
// nor a comment (";", "#") are kept but otherwise ignored. A section that
// appears twice is read as one, in file order; entries before the first
// section belong to none.
class IniDocument {
public:
    IniDocument() = default;

    // Decodes the bytes of a file. A byte-order mark decides the encoding
    // (UTF-8, UTF-16); otherwise the bytes are read as UTF-8 when they are
    // valid UTF-8 and as Windows-1252 when they are not, since files copied
    // from Windows workstations are in that code page.
    static IniDocument fromBytes(const QByteArray& bytes);
    // UTF-8 without a byte-order mark, with the line ends the file had.
    QByteArray toUtf8() const;

    // Nothing when the section or the key is missing.
    std::optional<QString> value(const QString& section, const QString& key) const;
    bool hasSection(const QString& section) const;
    // Key names of the section as written in the file, each once, in file
    // order; empty when the section is missing.
    QStringList keys(const QString& section) const;

    // Replaces the value of the first line holding the key, or adds the key at
    // the end of the section's first block, or adds the section at the end.
    // Refuses names and values that would break the line structure (line
    // breaks, "=" in a key, "]" in a section name) instead of writing lines
    // the caller did not mean.
    FileStatus setValue(const QString& section, const QString& key, const QString& value);
    // Removes every line of the key in the section, so that no older duplicate
    // shows up in its place. It is not an error if the key did not exist.
    void removeKey(const QString& section, const QString& key);

private:
    struct Line {
        enum class Kind { Other, Section, Entry };
        QString text;
        Kind kind = Kind::Other;
        QString name;   // section name or key, trimmed
        QString value;  // entry value as read
    };

    static Line parseLine(const QString& text);
    static Line entryLine(const QString& key, const QString& value);
    // Calls visit(index) for each entry line inside the sections named.
    template<typename Visit> void forEachEntryIn(const QString& section, Visit visit) const;

    QList<Line> m_lines;
    QString m_lineBreak = QStringLiteral("\n");
};

} // namespace pdv
