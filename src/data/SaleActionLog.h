#pragma once

#include "platform/text/FileStatus.h"
#include "platform/text/ScramblerParameters.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

namespace pdv {

// The sale action log: one line per thing done to a sale ("Criou",
// "Lancou", "Emitiu balcao", ...), kept in the file "sys86.dll" of the
// program's folder, scrambled with the file scrambler so that a cashier does
// not read or edit it with a text editor. The lines are Windows-1252 text
// with CR LF line ends.
//
// The log only grows, and the scrambler's key advances with the scrambled
// bytes alone: a new line is scrambled from the key at the end of the file
// and appended, so the file stays byte for byte what scrambling its whole
// text gives, and an append costs the same on the first day and after a
// year. The key at the end is found by reading the file once and kept for
// the run while the file's size says nobody else wrote to it. The log is
// never on disk in the clear; a crash in the middle of an append can cut
// only that line, every earlier one stays readable, and the next line
// starts on a line of its own. A missing file starts empty.
class SaleActionLog {
public:
    static const QString FileName; // "sys86.dll"

    SaleActionLog(QString path, ScramblerParameters parameters);

    const QString& path() const { return m_path; }

    // The line "[yyyy-mm-dd hh:mm:ss] Venda: <sale>; NFCe: <nfce>;
    // Vendendor:<salesperson>; Ação:<action>".
    static QString FormatLine(const QDateTime& when, const QString& sale, const QString& nfce,
                              const QString& salesperson, const QString& action);

    // Adds `line` at the end. On failure (unreadable file, folder not
    // writable, disk full) the file is as it was and the message says why.
    FileStatus append(const QString& line) const;

    // The lines of the file; an empty list when it does not exist.
    FileStatus read(QStringList& lines) const;

private:
    QString m_path;
    ScramblerParameters m_parameters;
};

} // namespace pdv
