#pragma once

#include <QString>

#include <optional>

namespace updater {

// The program file being updated: a plain file name in the updater's own
// folder. The name comes from the command line, so it is taken only when it
// cannot lead anywhere else: letters, digits, ".", "_" and "-", not
// starting with a point, at most 255 characters.
class ModuleFile {
public:
    // Nullopt when `name` is not such a name. `folder` ends with "/".
    static std::optional<ModuleFile> fromArgument(const QString& name, const QString& folder);

    // The name with ".old" before its extension ("pdv.exe" -> "pdv.old.exe"),
    // or after it when it has none ("pdv" -> "pdv.old").
    static QString BackupName(const QString& name);

    const QString& name() const { return m_name; }
    const QString& folder() const { return m_folder; }
    QString path() const { return m_folder + m_name; }
    QString backupPath() const { return m_folder + BackupName(m_name); }

private:
    ModuleFile(QString name, QString folder) : m_name(std::move(name)), m_folder(std::move(folder)) {}

    QString m_name;
    QString m_folder;
};

} // namespace updater
