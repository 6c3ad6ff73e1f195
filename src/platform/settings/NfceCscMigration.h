#pragma once

#include "platform/settings/InstallationSettings.h"
#include "platform/text/FileStatus.h"

namespace pdv {

class IniFile;
class InstallationSettingsFile;

// Moves the consumer security codes that older versions kept in the clear
// in "sistema.ini" (section "Certificado": "ID", "CSC", "IDTeste",
// "CSCTeste") into the owner-only installation settings, once: the values
// are written there first and only then erased from the INI file, so a
// failed write of the secrets leaves the INI file as it was (and the next
// start tries again). A code already in the secrets is kept: the INI copy is
// a leftover. Messages never carry a value.
class NfceCscMigration {
public:
    // Nothing to do when the INI file holds none of the four keys.
    // `settings` (as read from `secrets`) receives the codes even when a
    // file could not be written, so this run still issues its notes.
    static FileStatus run(IniFile& programIni, const InstallationSettingsFile& secrets,
                          InstallationSettings& settings);
};

} // namespace pdv
