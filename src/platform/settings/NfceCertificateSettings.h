#pragma once

#include "platform/text/FileStatus.h"

#include <QString>

namespace pdv {

class IniFile;

// The keys of section "Certificado" of the program's "sistema.ini": the
// NFC-e signing certificate and the issuer's state and environment. The
// NFC-e window reads them; the configuration window shows and writes them.
// The consumer security codes that once sat beside them are secrets and
// live in the installation settings (NfceCscSettings, NfceCscMigration).
struct NfceCertificateSettings {
    QString number;         // "Numero": serial number of the certificate
    QString state;          // "Estado": two-letter state (UF) of the issuer
    QString environment;    // "Ambiente": "P" production, "T" test (homologação)

    // The defaults of state and environment depend on the caller: the NFC-e
    // window uses "RJ" and "T", the configuration window shows empty fields.
    static NfceCertificateSettings read(const IniFile& programIni, const QString& defaultState,
                                        const QString& defaultEnvironment);
    // All three keys in one replacement of the file, or none on failure.
    FileStatus write(IniFile& programIni) const;
};

} // namespace pdv
