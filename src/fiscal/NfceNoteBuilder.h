#pragma once

#include "fiscal/NfceEmissionMode.h"
#include "fiscal/NfceNoteSettings.h"

#include "platform/nfe/NfeDocument.h"

#include <QByteArray>
#include <QString>

namespace pdv {

struct DataModules;

// The signed and checked NFC-e of a sale, or why there is none.
struct NfceNote {
    // The note's XML (UTF-8): NFe with infNFe, its signature and the QR code
    // supplement, ready for the batch. Empty on failure.
    QByteArray xml;
    NfeDocument document;   // as mapped (also on a failure after the mapping)
    QString accessKey;      // 44 digits; empty before the XML was written
    // Portuguese, for the cashier; empty on success. Schema problems follow
    // the first line, one a line.
    QString message;
    // English, for the log (the signer's, validator's or store's reason);
    // never a password.
    QString detail;

    bool ok() const { return message.isEmpty(); }
};

// Builds the note of the sale that is current in the store data module, in
// the configured layout, in these steps, stopping at the first that fails:
//   1. the mapping (NfceSaleMapping);
//   2. the XML of the layout (NfeXmlWriter);
//   3. the certificate chosen by its serial number in the certificate store,
//      opened with the installation's certificate password;
//   4. the enveloped signature of infNFe;
//   5. the QR code supplement for the state and environment, with the CSC
//      and the signature's digest;
//   6. validation of the whole note against the layout's schema package;
//   7. our own check of the signature of the finished note.
// Nothing is stored, sent or written back to the sale: the caller decides
// what to do with the note.
class NfceNoteBuilder {
public:
    explicit NfceNoteBuilder(NfceNoteSettings settings);

    const NfceNoteSettings& settings() const { return m_settings; }

    // `scanMenu`: the emission menu is on "SCAN" (series 900, also offline).
    NfceNote build(DataModules& modules, NfceEmissionMode mode, bool scanMenu = false) const;

private:
    NfceNoteSettings m_settings;
};

} // namespace pdv
