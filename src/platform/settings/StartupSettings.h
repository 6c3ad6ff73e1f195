#pragma once

#include "platform/settings/ReceiptPrinterSettings.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace pdv {

// What the start-up reading of the settings files decided.
struct StartupSettings {
    // The suite's "Senha" holds the installation's technician code.
    bool technicianMode = false;
    // "Senha" of section "Sistema" of the suite's file, kept for the run to
    // pre-fill the login password; empty when the file does not exist.
    // A secret: never log it.
    QString rememberedPassword;
    // Server name, a colon and the database path, as the connection takes it.
    QString databaseName;
    // "AjustarDataHora" of "Sistema": set the workstation clock to the
    // server's after connecting.
    bool adjustClock = true;
    ReceiptPrinterSettings receiptPrinter;
};

// Why the start-up reading ends the program.
enum class StartupRefusal {
    None,
    // Shown as a warning: the suite is being updated.
    UpdateInProgress,
    // Shown as an error: no database name in the program's "sistema.ini".
    NoDatabaseName,
};

struct StartupReading {
    std::optional<StartupSettings> settings;  // empty when refused
    StartupRefusal refusal = StartupRefusal::None;
    QString message;  // the exact text to show before the program ends

    bool ok() const { return settings.has_value(); }
};

// Reads, in this order: the suite's file (Paths::SuiteIniPath(), only when it
// exists) for the remembered password and technician mode; the program's
// "sistema.ini" (Paths::ProgramIniPath()) for the update lock, the database
// name and the clock adjustment; the workstation file
// (Paths::WorkstationIniPath()) for the receipt printer. The number formats
// and the connection are the caller's.
//
// `arguments` are the program's arguments with the program itself first, as
// QCoreApplication::arguments() gives them: arguments[1] = "BD=" + key picks
// the database "Dir" + key (the three characters after "BD=") of section
// "Bancos"; otherwise "Dir" of "Dados" is the database. An empty
// `technicianCode` (none installed) never turns technician mode on.
StartupReading ReadStartupSettings(const QStringList& arguments, const QString& technicianCode);

} // namespace pdv
