#pragma once

#include "platform/text/ScramblerParameters.h"

#include <QString>

class QDebug;

namespace pdv {

// The consumer security codes (CSC) of the NFC-e and their identifiers, one
// pair per environment, as the state's portal gave them. The CSC is the
// taxpayer's secret that authenticates the QR code of version 2.
struct NfceCscSettings {
    QString productionId;
    QString production;
    QString testId;
    QString test;

    bool isEmpty() const
    {
        return productionId.isEmpty() && production.isEmpty() && testId.isEmpty() && test.isEmpty();
    }
    friend bool operator==(const NfceCscSettings&, const NfceCscSettings&) = default;
};

// The installation's secrets and the settings that must not be readable by
// anyone but the program's own user. Kept in the installation settings file
// (see InstallationSettingsFile), never in the database nor in the shared
// INI files, and never shown, logged or written anywhere else: toString and
// the debug stream show whether a secret is set, not its value.
struct InstallationSettings {
    // Password of the database user the program connects as.
    QString databasePassword;
    // Password the installation gives the first administrator user.
    QString administratorPassword;
    // Eight digits; empty when no technician may use the program. Holding it
    // in the suite's shared "Senha" turns technician mode on.
    QString technicianCode;
    // Password of the PKCS#12 files in the NFC-e certificate store: it opens
    // the key every note is signed with.
    QString certificatePassword;
    // The NFC-e's consumer security codes of this workstation.
    NfceCscSettings csc;
    // Access token the maker's online service expects on every request
    // ("AuthToken" header): 32 lower-case hexadecimal characters. Every
    // installation starts with the service's general token.
    QString onlineAccessToken = defaultOnlineAccessToken();

    // File scrambler parameters, shared with the head office, which must use
    // the same values to read our files.
    ScramblerParameters scrambler = ScramblerParameters::defaults();

    static QString defaultOnlineAccessToken();

    // True when `code` is a usable technician code: exactly eight digits.
    static bool isValidTechnicianCode(const QString& code);

    // Safe for logs: a secret appears only as "<set>" or "<empty>", the
    // scrambler parameters only as "<default>" or "<custom>".
    QString toString() const;
};

QDebug operator<<(QDebug debug, const InstallationSettings& settings);

} // namespace pdv
