#pragma once

#include "SetupOptions.h"
#include "SetupStatus.h"

class QTextStream;

namespace pdv {

// One run of the installation tool, in this order:
// 1. the program folder must exist; it becomes the program's folder for the
//    run (its "sistema.ini", its error log);
// 2. the installation secrets are read from the installation settings file
//    and, where it has none, from the environment;
// 3. the shop database is opened or created and holds every shop table
//    (see ShopDatabase::prepare);
// 4. missing secrets are generated, the settings file is written owner-only,
//    and the generated values are printed once on `out` for the installer;
// 5. the system data module seeds the fresh database (group, user MASTER
//    with the administrator password, company, version, internet and backup
//    rows);
// 6. with the demo, the demo shop is loaded when there is no point of sale;
// 7. "sistema.ini" names the database (and the demo's settings).
// Each step that fails ends the run with its message; what earlier steps
// wrote stays, and running again finishes the work without adding twice:
// every step leaves alone what is already there.
class Installation {
public:
    Installation(SetupOptions options, QTextStream& out);

    SetupStatus run();

private:
    void printGeneratedSecrets(const QString& administratorPassword, const QString& technicianCode,
                               const QString& settingsPath);

    SetupOptions m_options;
    QTextStream& m_out;
};

} // namespace pdv
