/*
 * Gives the text to keep for a confirmed note, and writes a file copy that is checked by reading
 * it back; the two functions share no state.
 */
#include "fiscal/NoteFiling.h"

#include "fiscal/NfceProcessedNote.h"

#include "platform/nfe/NfeWebServiceResult.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace pdv {

bool WriteNoteCopy(const QString& folder, const QString& fileName, const QByteArray& data, QString* error)
{
    auto fail = [error](const QString& why) {
        if (error)
            *error = why;
        return false;
    };
    if (!QDir().mkpath(folder) || !QFileInfo(folder).isDir())
        return fail(QStringLiteral("folder %1 could not be made").arg(folder));
    const QString path = folder + QLatin1Char('/') + fileName;
    QSaveFile out(path);
    // QSaveFile writes to a temporary file and puts it under the final name only at commit, so a
    // failure before that leaves an earlier file untouched.
    if (!out.open(QIODevice::WriteOnly) || out.write(data) != data.size() || !out.commit())
        return fail(QStringLiteral("%1 not written: %2").arg(path, out.errorString()));
    QFile back(path);
    if (!back.open(QIODevice::ReadOnly) || back.readAll() != data)
        return fail(QStringLiteral("%1 does not read back as written").arg(path));
    return true;
}

QByteArray ConfirmedNoteText(const QByteArray& keptText, const KeptNoteFacts& facts, const NfeWebServiceResult& answer)
{
    // An answer without a protocol leaves nothing to wrap with, so the kept text is returned
    // unchanged.
    if (facts.processed || answer.protocolXml.isEmpty())
        return keptText;
    const QString version = facts.layoutVersion.isEmpty() ? QStringLiteral("4.00") : facts.layoutVersion;
    return NfceProcessedNote(keptText, answer.protocolXml, version);
}

} // namespace pdv
