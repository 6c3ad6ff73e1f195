#pragma once

#include "platform/text/FileStatus.h"
#include "platform/text/ScramblerParameters.h"

#include <QString>
#include <QStringList>

namespace pdv {

// The closing report handed to the data export: "fechamento.dat" in the
// program's folder, the report's lines in Windows-1252 with CR LF ends,
// scrambled with the file scrambler the head office shares. The plain text
// passes through "_fechamento.dat" beside it, removed afterwards.
class CashClosingFile {
public:
    static const QString FileName;      // "fechamento.dat"
    static const QString PlainFileName; // "_fechamento.dat"

    // `folder` ends with a separator (ExeDir).
    CashClosingFile(QString folder, ScramblerParameters parameters);

    QString path() const { return m_folder + FileName; }

    // Writes the file, replacing an earlier one. On failure the message
    // names the file and why; the former "fechamento.dat" stays as it was
    // and no plain copy is left behind.
    FileStatus Write(const QStringList& lines) const;

    // The lines of a written file (for checks and the head office's view).
    static QStringList Read(const QString& path, ScramblerParameters parameters, FileStatus* status = nullptr);

private:
    QString m_folder;
    ScramblerParameters m_parameters;
};

} // namespace pdv
