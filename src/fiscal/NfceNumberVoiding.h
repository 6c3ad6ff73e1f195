#pragma once

#include "fiscal/NfceIssue.h"

#include "platform/nfe/NfeUnsignedXml.h"

#include <QString>

namespace pdv {

struct DataModules;

// The voiding requests of this workstation's issuer (NfeVoidingXml, model
// 65): the CNPJ of the company (SIS_EMPRESA), the state, environment and
// layout the service issues with, the current year (Clock). And the rules of
// voiding the number of the sale current in the store module ("Inutilizar
// Nota Fiscal" of the NFC-e window), which voids the sale's own NFC-e number
// (CD_NFCE) in the series notes are issued in, never its sale code.
class NfceNumberVoiding {
public:
    // The justification of the numbers a search found unused.
    static const QString HoleJustification; // "NÚMERO NÃO UTILIZADO POR FALHA TÉCNICA"
    // The series of the holes and typed ranges: the normal emission's. The
    // search does not tell series apart, and the contingency series (900)
    // is voided only from a sale of it.
    static constexpr int NormalSeries = 1;

    // Both must outlive the object.
    NfceNumberVoiding(DataModules& modules, const NfceIssueSettings& settings);

    // The unsigned request for `first`..`last` of `series`; its error says
    // why it cannot be built (see NfeVoidingXml::write).
    NfeUnsignedXml request(int first, int last, const QString& justification, int series) const;

    // ---- The current sale's number ----
    // Why the current sale's number must not be voided, empty when it may:
    // no NFC-e number; already voided ("I"); a note that left the counter
    // (an access key or protocol: issued, offline or awaiting an answer) or
    // a cancelled sale, whose number is used.
    QString saleRefusal() const;
    // What the user confirms first for a sale still waiting ("A"): its
    // number will be gone. Empty for others.
    QString saleWarning() const;
    // The request for the sale's CD_NFCE alone.
    NfeUnsignedXml saleRequest(const QString& justification, int series) const;
    // The sale "I", posted. False when the post failed (left as it was).
    bool markSaleVoided();

private:
    DataModules& m_modules;
    const NfceIssueSettings& m_settings;
};

} // namespace pdv
