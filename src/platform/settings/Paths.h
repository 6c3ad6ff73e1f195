#pragma once

#include <QString>

namespace pdv {

// Where the settings files live. The program folder holds the program's own
// "sistema.ini"; the workstation files, which a Windows installation keeps
// under "C:\", live under the system root: "/etc" unless the environment
// variable PDV_SYSTEM_ROOT names another folder (tests, portable installs).
// Paths use "/" on every system.
class Paths {
public:
    // Folder of the program file with a trailing "/".
    static QString ExeDir();
    // Replaces the program folder (tests); an empty folder restores the
    // program file's own.
    static void SetExeDir(const QString& folder);

    // "/etc", or PDV_SYSTEM_ROOT when set; no trailing "/".
    static QString SystemRoot();

    // ExeDir + "sistema.ini": database choice, update lock, NFC-e settings.
    static QString ProgramIniPath();
    // SystemRoot + "/TARMELUX/sistema.ini": this workstation's receipt printer.
    static QString WorkstationIniPath();
    // SystemRoot + "/orvalis.ini": shared with the rest of the suite.
    static QString SuiteIniPath();
    // SystemRoot + "/TARMELUX/instalacao.ini": installation secrets.
    static QString InstallationSettingsPath();
};

} // namespace pdv
