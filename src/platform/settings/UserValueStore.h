#pragma once

#include "platform/settings/IniFile.h"
#include "platform/settings/RegistryRoot.h"
#include "platform/text/FileStatus.h"

#include <QString>

#include <optional>

namespace pdv {

// The per-user values a Windows program keeps in the registry (the last user
// name typed at login, the last export and import kinds), kept here in one
// INI file of the user's own configuration folder. Each registry key is a
// section named by its root and path, as "HKEY_CURRENT_USER\Tarmelux\PDV";
// each value is a line of it.
//
// The file is, in order of precedence: the one given to SetFilePath, or
// $PDV_USER_CONFIG_DIR/Tarmelux/registro.ini (tests, portable installs), or
// the user's configuration folder (~/.config) + "/Tarmelux/registro.ini".
class UserValueStore {
public:
    // The store every component uses unless told otherwise.
    UserValueStore();
    explicit UserValueStore(const QString& filePath);

    static QString DefaultFilePath();
    // Moves the store of the whole program; an empty path restores the default.
    static void SetFilePath(const QString& filePath);

    const QString& filePath() const { return m_file.path(); }

    // Nothing when the key or the value does not exist yet.
    std::optional<QString> read(RegistryRoot root, const QString& path, const QString& valueName) const;
    // Creates the key when missing.
    FileStatus write(RegistryRoot root, const QString& path, const QString& valueName, const QString& value);

    // Root name and path joined with "\", the path without leading or
    // trailing separators; "/" in a path is taken as "\".
    static QString SectionName(RegistryRoot root, const QString& path);

private:
    IniFile m_file;
};

} // namespace pdv
