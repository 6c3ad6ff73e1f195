#pragma once

#include <QString>

namespace pdv {

// The remote support program ("Suporte Remoto"), a program of its own that
// lets the software house see this workstation's screen. It is installed
// beside the point-of-sale program or anywhere on the search path under
// the name "remoto" ("remoto.exe" on Windows).
class RemoteSupport {
public:
    enum class Start { Started, NotInstalled, Failed };

    // The program beside `exeDir` first, then on the search path; empty
    // when it is not installed.
    static QString FindProgram(const QString& exeDir);
    // Starts the program found, with no arguments, detached from this
    // process so that it outlives the point of sale.
    static Start Launch(const QString& exeDir);

    static const QString NotInstalledMessage;
    static const QString FailedMessage;
};

} // namespace pdv
