#include "SaleActionLog.h"

#include "platform/settings/AtomicFileWriter.h"
#include "platform/text/FileScrambler.h"
#include "platform/text/Win1252.h"

#include <QDir>
#include <QFile>

namespace pdv {

namespace {

// Lines as a text file holds them: ended by CR LF, LF or CR; a break at the
// very end does not start another line.
QStringList splitLines(const QString& text)
{
    QStringList lines;
    QString current;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c == u'\r' || c == u'\n') {
            lines << current;
            current.clear();
            if (c == u'\r' && i + 1 < text.size() && text.at(i + 1) == u'\n')
                ++i;
        } else {
            current += c;
        }
    }
    if (!current.isEmpty())
        lines << current;
    return lines;
}

} // namespace

const QString SaleActionLog::FileName = QStringLiteral("sys86.dll");

SaleActionLog::SaleActionLog(QString path, ScramblerParameters parameters)
    : m_path(std::move(path))
    , m_parameters(parameters)
{
}

QString SaleActionLog::FormatLine(const QDateTime& when, const QString& sale, const QString& nfce,
                                  const QString& salesperson, const QString& action)
{
    return QStringLiteral("[%1] Venda: %2; NFCe: %3; Vendendor:%4; Ação:%5")
        .arg(when.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")), sale, nfce, salesperson, action);
}

FileStatus SaleActionLog::read(QStringList& lines) const
{
    lines.clear();
    QFile file(m_path);
    if (!file.exists())
        return FileStatus::success();
    if (!file.open(QIODevice::ReadOnly))
        return FileStatus::failure(QStringLiteral("Não foi possível abrir o arquivo \"%1\": %2")
                                       .arg(QDir::toNativeSeparators(m_path), file.errorString()));
    const QByteArray scrambled = file.readAll();
    if (file.error() != QFileDevice::NoError)
        return FileStatus::failure(QStringLiteral("Não foi possível ler o arquivo \"%1\": %2")
                                       .arg(QDir::toNativeSeparators(m_path), file.errorString()));
    lines = splitLines(Win1252::decode(FileScrambler(m_parameters).unscramble(scrambled)));
    return FileStatus::success();
}

FileStatus SaleActionLog::append(const QString& line) const
{
    QStringList lines;
    if (FileStatus status = read(lines); !status)
        return status;
    lines << line;
    QString text;
    for (const QString& l : lines)
        text += l + QStringLiteral("\r\n");
    return AtomicFileWriter::write(m_path, FileScrambler(m_parameters).scramble(Win1252::encode(text)),
                                   AtomicFileWriter::kSharedPermissions);
}

} // namespace pdv
