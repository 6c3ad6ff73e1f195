/*
 * Turns the closing report's lines into one Windows-1252 text, scrambles it by way of a temporary
 * plain file, and reverses both steps when reading. Reading needs the same scrambler parameters as
 * writing.
 */
#include "CashClosingFile.h"

#include "platform/settings/AtomicFileWriter.h"
#include "platform/text/FileScrambler.h"
#include "platform/text/Win1252.h"

#include <QFile>

namespace pdv {

const QString CashClosingFile::FileName = QStringLiteral("fechamento.dat");
const QString CashClosingFile::PlainFileName = QStringLiteral("_fechamento.dat");

namespace {

const QByteArray kLineEnd = QByteArrayLiteral("\r\n");

} // namespace

CashClosingFile::CashClosingFile(QString folder, ScramblerParameters parameters)
    : m_folder(std::move(folder)), m_parameters(parameters)
{
}

FileStatus CashClosingFile::Write(const QStringList& lines) const
{
    QByteArray text;
    for (const QString& line : lines)
        text += Win1252::encode(line) + kLineEnd;
    const QString plain = m_folder + PlainFileName;
    FileStatus status = AtomicFileWriter::write(plain, text, AtomicFileWriter::kSharedPermissions);
    // Scrambling only starts once the plain file is complete, so status keeps the first failure.
    if (status)
        status = FileScrambler(m_parameters).scrambleFile(plain, path());
    // Runs after success and failure alike, so the readable copy does not stay on disk.
    QFile::remove(plain);
    return status;
}

QStringList CashClosingFile::Read(const QString& path, ScramblerParameters parameters, FileStatus* status)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        if (status)
            *status = FileStatus::failure(QStringLiteral("Não foi possível ler %1: %2").arg(path, file.errorString()));
        return {};
    }
    const QString text = Win1252::decode(FileScrambler(parameters).unscramble(file.readAll()));
    if (status)
        *status = FileStatus::success();
    QStringList lines = text.split(QString::fromLatin1(kLineEnd));
    // The final CR LF leaves an empty piece after it: "a", "b" and "" for two lines. Only that one
    // is dropped, so a blank last line of the report survives.
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

} // namespace pdv
