#pragma once

#include "platform/settings/InstallationSettings.h"
#include "platform/text/FileStatus.h"

#include <QString>

#include <optional>

namespace pdv {

// What reading the installation settings file gave: the settings, or the
// reason they were refused.
struct InstallationSettingsReading {
    std::optional<InstallationSettings> settings;
    QString error;  // empty when settings holds a value

    bool ok() const { return settings.has_value(); }
};

// The file that keeps InstallationSettings ("instalacao.ini" under the
// workstation settings folder), an INI file only its owner may read or
// write. Messages name the file and the key, never a value.
class InstallationSettingsFile {
public:
    // Defaults to Paths::InstallationSettingsPath().
    InstallationSettingsFile();
    explicit InstallationSettingsFile(QString path);

    const QString& path() const { return m_path; }

    // A missing file gives the defaults (no secrets). Refused: a file that
    // group or others may read or write (a secret must not sit where others
    // can read it, and a technician code where others can plant one), a
    // technician code that is not eight digits, scrambler values that are
    // not numbers from 0 to 65535, and a file that cannot be read. The
    // permissions are checked on the open file that is then read.
    InstallationSettingsReading read() const;

    // Replaces the file atomically with these settings, keeping any other
    // lines it had. The new file is created owner read/write only before a
    // secret is written to it, so it is never readable by others, even when
    // the file it replaces was. Refuses a technician code that is neither
    // empty nor eight digits, and values with line breaks.
    FileStatus write(const InstallationSettings& settings) const;

private:
    QString m_path;
};

} // namespace pdv
