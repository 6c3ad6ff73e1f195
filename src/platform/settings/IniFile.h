#pragma once

#include "platform/text/FileStatus.h"

#include <QString>
#include <QList>
#include <QStringList>

#include <utility>

namespace pdv {

class IniDocument;

// One INI settings file with the semantics of the Windows profile functions
// the suite's files were made for: every read goes to the file as it is now,
// and a missing file, section or key, or a value that cannot be read as the
// type asked for, gives the caller's default. Garbage lines, duplicate keys
// (the first wins), byte-order marks, CR LF line ends and Windows-1252 text
// are all read (see IniDocument).
//
// Every write changes one line and keeps the rest of the file as it was,
// creates the file and its folder when missing, and replaces the file
// atomically, in UTF-8, keeping its permissions. A write refuses to touch a
// file that exists but cannot be read, rather than replace it with a file
// holding only the new key.
//
// Not safe for two processes writing the same file at the same moment: the
// later write wins for the whole file.
class IniFile {
public:
    explicit IniFile(QString path);

    const QString& path() const { return m_path; }
    bool exists() const;

    QString readString(const QString& section, const QString& key, const QString& defaultValue = {}) const;
    // A value that is not a decimal whole number gives the default.
    int readInteger(const QString& section, const QString& key, int defaultValue) const;
    // A whole number counts as "value <> 0"; "S"/"N" and "true"/"false" are
    // taken too; anything else gives the default.
    bool readBool(const QString& section, const QString& key, bool defaultValue) const;
    // "," or "." as the decimal separator; anything else gives the default.
    double readFloat(const QString& section, const QString& key, double defaultValue) const;

    // True when the key is in the section, even with an empty value.
    bool valueExists(const QString& section, const QString& key) const;
    bool sectionExists(const QString& section) const;
    // Key names of the section as written in the file, in file order.
    QStringList readSection(const QString& section) const;

    FileStatus writeString(const QString& section, const QString& key, const QString& value);
    // Several keys of one section in one replacement of the file: either all
    // are written or, on failure, none.
    FileStatus writeStrings(const QString& section, const QList<std::pair<QString, QString>>& keysAndValues);
    FileStatus writeInteger(const QString& section, const QString& key, int value);
    // Stored as "1" or "0".
    FileStatus writeBool(const QString& section, const QString& key, bool value);
    // Stored with "," as the decimal separator.
    FileStatus writeFloat(const QString& section, const QString& key, double value);
    // It is not an error if the file, the section or the key did not exist;
    // a missing file is not created.
    FileStatus eraseKey(const QString& section, const QString& key);

private:
    IniDocument read() const;
    template<typename Change> FileStatus change(Change change);

    QString m_path;
};

} // namespace pdv
