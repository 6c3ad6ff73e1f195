#pragma once

#include <QDate>
#include <QString>

namespace pdv {

// Who and where an error happened, for the second line of a log entry.
struct ErrorLogContext {
    QString moduleName;
    QString formName;
    QString programVersion;
    QString workstation;
    QString userName;
};

// The daily error log: "log/log_yyyymmdd.txt" under the program's folder,
// one five-part entry per error (empty line; date, time and context; empty
// line; the error text; 82 "="), appended. The folder is created when
// missing. Written in UTF-8.
class ErrorLog {
public:
    explicit ErrorLog(QString programFolder);

    QString fileFor(const QDate& day) const;
    // False when the file could not be written; `failure` then says why.
    bool append(const ErrorLogContext& context, const QString& errorText, QString* failure = nullptr) const;

    static QString entry(const ErrorLogContext& context, const QDateTime& when, const QString& errorText);

private:
    QString m_folder;
};

} // namespace pdv
