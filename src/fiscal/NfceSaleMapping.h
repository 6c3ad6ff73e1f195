#pragma once

#include "fiscal/NfceEmissionMode.h"
#include "fiscal/NfceNoteSettings.h"

#include "platform/nfe/NfeDocument.h"
#include "platform/nfe/NfeWebServiceTypes.h"

#include <QMap>
#include <QString>

#include <optional>

namespace pdv {

struct DataModules;
class Dataset;

// What the NFC-e window knows about an issue beyond the sale.
struct NfceMappingOptions {
    // Normal or offline contingency. SCAN never served the NFC-e (and ended
    // in 2014): a note asked for under it is issued as a normal one.
    NfceEmissionMode mode = NfceEmissionMode::Normal;
    // Kept for the emission menu's callers; it no longer changes the note.
    bool scanMenu = false;
    NfeEnvironment environment = NfeEnvironment::Homologation;
    // The layout decides where a few values go (NfcePaymentMapping).
    NfeLayout layout = NfeLayout::V400;
    // "Tributos" of "Produto" / 100: 31.45 for 3145 (ProgramSettings).
    double approximateTaxPercent = 0;
    // ide/verProc: the program's file version.
    QString programVersion;
    // tPag of payment forms without a standard code, by ID_FORMARECEBIMENTO.
    QMap<int, int> paymentCodes;
    // The package the note is written for: PL_010 adds the IBS/CBS groups
    // for issuers in the regular regime, at `ibsCbsRates`.
    NfeSchemaPackage schemaPackage = NfeSchemaPackage::PL009;
    IbsCbsRates ibsCbsRates;
    // infRespTec (written by layout 4.00 only); none when not configured.
    std::optional<NfeTechnicalResponsible> technicalResponsible;

    // The options of an issue in `mode` with the workstation's `settings`.
    static NfceMappingOptions from(const NfceNoteSettings& settings, NfceEmissionMode mode);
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
// The note follows the authorities' rules for an NFC-e, whatever the sale's
// records say: the consumer is "não contribuinte" (indIEDest 9, no IE) and
// the operation internal (idDest 1, a CFOP of group 5); the totals are the
// sums of the lines (NfceNoteTotals), with a discount of the whole sale
// spread over the lines; in layout 4.00 for package PL_010, each line of an
// issuer in the regular regime carries its IBS/CBS group by its
// classification (NfceIbsCbsClassification, NfeIbsCbsRules) and the totals
// their sums; the payments, less the change, equal the note's
// value; in homologation the first line carries the authorities' fixed
// description; dhEmi is in the legal time of the issuer's state. A sale
// whose own total (VL_TOTAL) or payments differ from the note's value, that
// has no payments, or whose CFOP is not internal is refused with a message
// before anything is signed or sent.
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
    // The description the authorities demand for the first line of a note
    // issued in homologation.
    static QString homologationDescription();

private:
    DataModules& m_modules;
};

} // namespace pdv
