#include "platform/settings/FileCheck.h"

#include <QFile>
#include <QFileInfo>

namespace pdv {

namespace {

// Settings files are small; a file far larger is not one of ours.
constexpr qint64 kLargestIniFile = 4 * 1024 * 1024;

bool looksLikeIni(const QByteArray& text)
{
    bool content = false;
    bool section = false;
    for (const QByteArray& raw : text.split('\n')) {
        const QByteArray line = raw.trimmed();
        for (char c : line) {
            const auto u = static_cast<unsigned char>(c);
            if (u < 0x20 && c != '\t' && c != '\f')
                return false;
        }
        if (line.isEmpty() || line.startsWith(';') || line.startsWith('#'))
            continue;
        content = true;
        if (line.startsWith('[') && line.endsWith(']') && line.size() > 2)
            section = true;
    }
    return !content || section;
}

} // namespace

FileProblem CheckReadableFile(const QString& path)
{
    const QFileInfo info(path);
    if (!info.exists())
        return FileProblem::Missing;
    if (info.isDir())
        return FileProblem::Folder;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return FileProblem::Unreadable;
    return FileProblem::None;
}

FileProblem CheckIniFile(const QString& path)
{
    if (const FileProblem problem = CheckReadableFile(path); problem != FileProblem::None)
        return problem;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return FileProblem::Unreadable;
    if (file.size() > kLargestIniFile)
        return FileProblem::NotIniFile;
    return looksLikeIni(file.readAll()) ? FileProblem::None : FileProblem::NotIniFile;
}

} // namespace pdv
