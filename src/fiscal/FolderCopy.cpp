/*
 * Mirrors a folder tree in one walk that yields sub-folders as well as files, and carries on past
 * a failed entry so that the others still get copied.
 */
#include "fiscal/FolderCopy.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

namespace pdv {

QStringList CopyFolderTree(const QString& source, const QString& target)
{
    QStringList failed;
    const QDir from(source);
    if (!QDir().mkpath(target)) {
        failed << source;
        return failed;
    }
    QDirIterator it(source, QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QString copy = target + QLatin1Char('/') + from.relativeFilePath(path);
        if (it.fileInfo().isDir()) {
            if (!QDir().mkpath(copy))
                failed << path;
            continue;
        }
        // QFile::copy refuses to overwrite, so an older copy has to go first; when it can't be
        // removed, the file counts as failed.
        if (QFileInfo::exists(copy) && !QFile::remove(copy)) {
            failed << path;
            continue;
        }
        if (!QFile::copy(path, copy))
            failed << path;
    }
    return failed;
}

} // namespace pdv
