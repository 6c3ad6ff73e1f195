#pragma once

#include "fiscal/NfceEmissionMode.h"

#include "platform/nfe/NfeDocument.h"
#include "platform/nfe/NfeWebServiceTypes.h"

#include <QString>

#include <optional>

namespace pdv {

struct DataModules;
class Dataset;

// What the NFC-e window knows about an issue beyond the sale.
struct NfceMappingOptions {
    NfceEmissionMode mode = NfceEmissionMode::Normal;
    // The emission menu is on "SCAN": series 900, also for an issue that
    // went offline.
    bool scanMenu = false;
    NfeEnvironment environment = NfeEnvironment::Homologation;
    // The layout decides where a few values go (NfcePaymentMapping) and how
    // the key's numeric code is chosen.
    NfeLayout layout = NfeLayout::V310;
    // "Tributos" of "Produto" / 100: 31.45 for 3145 (ProgramSettings).
    double approximateTaxPercent = 0;
    // ide/verProc: the program's file version.
    QString programVersion;
};

// The note, or why the sale cannot become one.
struct NfceMapping {
    std::optional<NfeDocument> document;
    QString error;  // Portuguese, for the cashier; empty when mapped

    bool ok() const { return document.has_value(); }
};

// Fills an NFC-e from the sale that is current in the store data module
// (tblVendas, with its items and receivables open on it), reading the
// company (SIS_EMPRESA), the store configuration's regime (TP_NFE_CRT), the
// sale's operation code, customer, carrier, payment term and the payment
// forms of its receivables. Each group is a small class of this folder
// (issuer here; NfceRecipientMapping, NfceItemMapping, NfceIcmsMapping,
// NfceTransportMapping, NfcePaymentMapping).
//
// Values the sale holds as text but the note needs as numbers (the NFC-e
// number, the company's and the customer's CEP, the customer's country, a
// product's CSOSN) must be numbers: otherwise the mapping ends with a
// message and nothing is issued. So does a row the sale refers to that
// cannot be found (a product, the customer, the carrier, the operation
// code, the company): its fields would otherwise be taken from whatever row
// the list happened to show. A payment form that is not found is "outros"
// (99) and a payment term that is not found counts as none.
//
// The lists the mapping reads are opened when closed; their cursors move
// (each item and receivable dataset is left at its end). The sale row
// itself is not changed.
class NfceSaleMapping {
public:
    explicit NfceSaleMapping(DataModules& modules);

    NfceMapping map(const NfceMappingOptions& options);

    // The fixed complementary information: three lines, separated by a
    // line feed.
    static QString complementaryInformation();
    // ide/xJust of an offline issue.
    static QString contingencyReason();

private:
    DataModules& m_modules;
};

} // namespace pdv
