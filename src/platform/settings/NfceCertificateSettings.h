#pragma once

#include "platform/text/FileStatus.h"

#include <QString>

namespace pdv {

class IniFile;

// The seven keys of section "Certificado" of the program's "sistema.ini":
// the NFC-e signing certificate, the issuer's state and environment, and the
// consumer security codes (CSC) of both environments. The NFC-e window reads
// them; the configuration window shows and writes them.
struct NfceCertificateSettings {
    QString number;         // "Numero": serial number of the certificate
    QString state;          // "Estado": two-letter state (UF) of the issuer
    QString environment;    // "Ambiente": "P" production, "T" test (homologação)
    QString productionId;   // "ID"
    QString productionCsc;  // "CSC"
    QString testId;         // "IDTeste"
    QString testCsc;        // "CSCTeste"

    // The defaults of state and environment depend on the caller: the NFC-e
    // window uses "RJ" and "T", the configuration window shows empty fields.
    static NfceCertificateSettings read(const IniFile& programIni, const QString& defaultState,
                                        const QString& defaultEnvironment);
    // All seven keys in one replacement of the file, or none on failure.
    FileStatus write(IniFile& programIni) const;
};

} // namespace pdv
