#include "platform/text/FileRoutines.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace pdv {

namespace {

QString nativeName(const QString& path)
{
    return QDir::toNativeSeparators(path);
}

bool copyTree(const QString& sourceFolder, const QString& targetFolder)
{
    if (!QDir().mkpath(targetFolder))
        return false;
    bool allCopied = true;
    const QDir source(sourceFolder);
    const auto entries = source.entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
    for (const QFileInfo& entry : entries) {
        const QString destination = QDir(targetFolder).filePath(entry.fileName());
        if (entry.isDir() && !entry.isSymLink())
            allCopied = copyTree(entry.filePath(), destination) && allCopied;
        else
            allCopied = CopyWholeFile(entry.filePath(), destination).ok() && allCopied;
    }
    return allCopied;
}

bool isInside(const QString& path, const QString& folder)
{
    const QString canonicalPath = QFileInfo(path).absoluteFilePath();
    const QString canonicalFolder = QFileInfo(folder).canonicalFilePath();
    if (canonicalFolder.isEmpty())
        return false;
    return canonicalPath == canonicalFolder || canonicalPath.startsWith(canonicalFolder + u'/');
}

} // namespace

FileStatus CopyWholeFile(const QString& source, const QString& target)
{
    QFile input(source);
    if (!input.open(QIODevice::ReadOnly))
        return FileStatus::failure(QStringLiteral("Não foi possível abrir o arquivo \"%1\": %2")
                                       .arg(nativeName(source), input.errorString()));
    QSaveFile output(target);
    if (!output.open(QIODevice::WriteOnly))
        return FileStatus::failure(QStringLiteral("Não foi possível criar o arquivo \"%1\": %2")
                                       .arg(nativeName(target), output.errorString()));
    char buffer[64 * 1024];
    for (;;) {
        const qint64 read = input.read(buffer, sizeof buffer);
        if (read < 0)
            return FileStatus::failure(QStringLiteral("Não foi possível ler o arquivo \"%1\": %2")
                                           .arg(nativeName(source), input.errorString()));
        if (read == 0)
            break;
        if (output.write(buffer, read) != read)
            return FileStatus::failure(QStringLiteral("Não foi possível gravar o arquivo \"%1\": %2")
                                           .arg(nativeName(target), output.errorString()));
    }
    if (!output.commit())
        return FileStatus::failure(QStringLiteral("Não foi possível gravar o arquivo \"%1\": %2")
                                       .arg(nativeName(target), output.errorString()));
    return FileStatus::success();
}

bool DeleteFolder(const QString& path)
{
    if (path.isEmpty())
        return false;
    return QDir(path).removeRecursively();
}

bool ShellCopyFiles(const QString& source, const QString& target)
{
    const QFileInfo sourceInfo(source);
    if (!sourceInfo.exists() || target.isEmpty())
        return false;
    if (sourceInfo.isDir()) {
        // Copying a folder into itself would never end.
        if (isInside(target, source))
            return false;
        return copyTree(source, target);
    }
    const QFileInfo targetInfo(target);
    const QString destination = targetInfo.isDir() ? QDir(target).filePath(sourceInfo.fileName()) : target;
    return CopyWholeFile(source, destination).ok();
}

} // namespace pdv
