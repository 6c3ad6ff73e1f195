/*
 * Accepts a file name only when it stays inside the given folder, and derives the name under which
 * the present file is kept as a backup.
 */
#include "updater/ModuleFile.h"

namespace updater {

namespace {

// Plain ASCII ranges, so accented letters are refused along with slashes, colons and spaces.
bool allowedCharacter(QChar c)
{
    return (c >= QLatin1Char('a') && c <= QLatin1Char('z')) || (c >= QLatin1Char('A') && c <= QLatin1Char('Z'))
           || (c >= QLatin1Char('0') && c <= QLatin1Char('9')) || c == QLatin1Char('.') || c == QLatin1Char('_')
           || c == QLatin1Char('-');
}

} // namespace

std::optional<ModuleFile> ModuleFile::fromArgument(const QString& name, const QString& folder)
{
    if (name.isEmpty() || name.size() > 255 || name.startsWith(QLatin1Char('.')))
        return std::nullopt;
    for (const QChar c : name) {
        if (!allowedCharacter(c))
            return std::nullopt;
    }
    return ModuleFile(name, folder);
}

QString ModuleFile::BackupName(const QString& name)
{
    // The last point counts: "a.b.exe" gives "a.b.old.exe". A point at index 0 is no extension, so
    // ".cfg" gives ".cfg.old".
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    if (dot <= 0)
        return name + QStringLiteral(".old");
    return name.left(dot) + QStringLiteral(".old") + name.mid(dot);
}

} // namespace updater
