#include "platform/settings/AtomicFileWriter.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <filesystem>
#include <system_error>

#ifdef Q_OS_UNIX
#include <unistd.h>
#endif

namespace pdv {

namespace {

// Opens a new file next to `path` that did not exist before, so that two
// writers never share a temporary file.
bool openNewTemporary(const QString& path, QFileDevice::Permissions permissions, QFile& file)
{
    for (int attempt = 0; attempt < 16; ++attempt) {
        const QString candidate = QStringLiteral("%1.%2.tmp")
                                      .arg(path)
                                      .arg(QRandomGenerator::global()->generate(), 8, 16, QLatin1Char('0'));
        file.setFileName(candidate);
        if (file.open(QIODevice::WriteOnly | QIODevice::NewOnly, permissions))
            return true;
        if (file.error() != QFileDevice::OpenError || !QFileInfo::exists(candidate))
            return false;
    }
    return false;
}

bool flushToDisk(QFile& file)
{
    if (!file.flush())
        return false;
#ifdef Q_OS_UNIX
    // Without this a power cut right after the rename can leave an empty file.
    return ::fsync(file.handle()) == 0;
#else
    return true;
#endif
}

} // namespace

FileStatus AtomicFileWriter::write(const QString& path, const QByteArray& content,
                                       QFileDevice::Permissions permissions)
{
    const QFileInfo target(path);
    if (!QDir().mkpath(target.absolutePath()))
        return FileStatus::failure(QStringLiteral("Não foi possível criar a pasta %1").arg(target.absolutePath()));

    QFile temporary;
    if (!openNewTemporary(target.absoluteFilePath(), permissions, temporary))
        return FileStatus::failure(
            QStringLiteral("Não foi possível criar um arquivo temporário para %1: %2").arg(path, temporary.errorString()));

    const bool written = temporary.write(content) == content.size() && flushToDisk(temporary);
    const QString writeError = temporary.errorString();
    temporary.close();
    if (!written) {
        temporary.remove();
        return FileStatus::failure(QStringLiteral("Não foi possível gravar %1: %2").arg(path, writeError));
    }

    // QFile::rename refuses an existing target; std::filesystem::rename
    // replaces it in one step (rename(2), MoveFileEx with replace).
    std::error_code error;
    std::filesystem::rename(std::filesystem::path(temporary.fileName().toStdU16String()),
                            std::filesystem::path(target.absoluteFilePath().toStdU16String()), error);
    if (error) {
        temporary.remove();
        return FileStatus::failure(QStringLiteral("Não foi possível substituir %1: %2")
                                           .arg(path, QString::fromStdString(error.message())));
    }
    return FileStatus::success();
}

} // namespace pdv
