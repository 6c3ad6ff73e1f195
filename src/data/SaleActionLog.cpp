#include "SaleActionLog.h"

#include "platform/settings/AtomicFileWriter.h"
#include "platform/text/FileScrambler.h"
#include "platform/text/Win1252.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QMutex>

#include <optional>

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

// Where a log's scrambled text ends: its size, the key that scrambles the
// next byte, and whether its last line is complete.
struct LogEnd {
    qint64 size = 0;
    ScramblerKey key;
    bool lineOpen = false;
};

// The ends found in this run, by file; an entry counts only while the
// file still has the size it records.
class LogEnds {
public:
    std::optional<LogEnd> find(const QString& path, const ScramblerParameters& parameters, qint64 size)
    {
        const QMutexLocker lock(&m_mutex);
        const auto it = m_ends.constFind(path);
        if (it == m_ends.cend() || it->parameters != parameters || it->end.size != size)
            return std::nullopt;
        return it->end;
    }

    void keep(const QString& path, const ScramblerParameters& parameters, const LogEnd& end)
    {
        const QMutexLocker lock(&m_mutex);
        m_ends.insert(path, Entry{parameters, end});
    }

    void forget(const QString& path)
    {
        const QMutexLocker lock(&m_mutex);
        m_ends.remove(path);
    }

private:
    struct Entry {
        ScramblerParameters parameters;
        LogEnd end;
    };
    QMutex m_mutex;
    QHash<QString, Entry> m_ends;
};

LogEnds& logEnds()
{
    static LogEnds ends;
    return ends;
}

QString fileFailure(const char* what, const QString& path, const QString& reason)
{
    return QStringLiteral("Não foi possível %1 o arquivo \"%2\": %3")
        .arg(QString::fromUtf8(what), QDir::toNativeSeparators(path), reason);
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
    const QString key = QDir::isAbsolutePath(m_path) ? QDir::cleanPath(m_path) : QFileInfo(m_path).absoluteFilePath();
    // A line is written at every scan: the log already there costs one
    // open, and its folder is looked at only when it is not.
    QFile file(m_path);
    if (!file.open(QIODevice::ReadWrite | QIODevice::ExistingOnly)) {
        if (!QDir().mkpath(QFileInfo(key).absolutePath()))
            return FileStatus::failure(fileFailure("criar", m_path, QStringLiteral("a pasta não pôde ser criada")));
        const bool created = !file.exists();
        if (!file.open(QIODevice::ReadWrite))
            return FileStatus::failure(fileFailure("abrir", m_path, file.errorString()));
        if (created)
            file.setPermissions(AtomicFileWriter::kSharedPermissions);
    }

    const qint64 size = file.size();
    std::optional<LogEnd> end = logEnds().find(key, m_parameters, size);
    if (!end) {
        const QByteArray scrambled = file.readAll();
        if (file.error() != QFileDevice::NoError || scrambled.size() != size)
            return FileStatus::failure(fileFailure("ler", m_path, file.errorString()));
        ScramblerKey running(m_parameters);
        const QByteArray text = running.unscramble(scrambled);
        end = LogEnd{size, running, !text.isEmpty() && !text.endsWith('\n') && !text.endsWith('\r')};
    }

    // A line cut by a crash is closed first, so the new one reads on its own.
    QByteArray plain = end->lineOpen ? QByteArrayLiteral("\r\n") : QByteArray();
    plain += Win1252::encode(line + QStringLiteral("\r\n"));
    ScramblerKey running = end->key;
    const QByteArray scrambled = running.scramble(plain);
    if (!file.seek(size) || file.write(scrambled) != scrambled.size() || !file.flush()) {
        const QString reason = file.errorString();
        // Whatever part of the line reached the disk goes again.
        file.resize(size);
        logEnds().forget(key);
        return FileStatus::failure(fileFailure("gravar", m_path, reason));
    }
    logEnds().keep(key, m_parameters, LogEnd{size + scrambled.size(), running, false});
    return FileStatus::success();
}

} // namespace pdv
