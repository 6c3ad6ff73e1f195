#pragma once

#include "platform/nfe/NfeDocument.h"
#include "platform/text/Currency.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace pdv {

// What the receipt needs besides the document: the authority's answer and
// where consumers look the note up.
struct DanfceStatus {
    // nProt and dhRecbto of the authorisation; empty while the note is not
    // authorised (offline contingency, a preview).
    QString protocol;
    QDateTime authorisedAt;
    // The key-lookup address; empty takes the supplement's urlChave (4.00),
    // else the state's published address for the environment.
    QString keyLookupUrl;
    // A preview before signing: the note has no QR code yet, and the
    // receipt is printed without it. A receipt for the consumer is never a
    // draft.
    bool draft = false;
};

// One line of the sale.
struct DanfceItem {
    int number = 0;          // nItem
    QString code;            // cProd
    QString description;     // xProd
    double quantity = 0;     // qCom
    QString unit;            // uCom
    Currency unitPrice;      // vUnCom
    Currency total;          // vProd
    Currency discount;       // vDesc
};

// One payment, with the means in words.
struct DanfcePayment {
    QString means;
    Currency amount;
};

// The content of an NFC-e receipt (DANFCe), in the order and with the
// wording of the national DANFE NFC-e manual, taken from the document and
// its status only (the manual forbids printing what the XML does not
// carry, the authorisation answer excepted). Values stay typed; DanfceLayout
// gives them their printed form.
struct DanfceModel {
    // Issuer (header).
    QString tradeName;
    QString companyName;
    QString cnpj;               // formatted, "11.222.333/0001-81"
    QString stateRegistration;  // IE as the document carries it
    QString address;            // street, number, complement, district, city, state

    QList<DanfceItem> items;

    // Totals (vProd, vDesc, vFrete + vSeg + vOutro, vNF) and payments.
    Currency itemsTotal;
    Currency discount;
    Currency additions;
    Currency amountDue;
    QList<DanfcePayment> payments;
    Currency change;            // vTroco, or what was paid above vNF
    Currency approximateTaxes;  // vTotTrib
    // The tax reform's amounts (IBSCBSTot), printed under the approximate
    // taxes; none for a note without them.
    std::optional<Currency> cbs;   // vCBS
    std::optional<Currency> ibs;   // vIBS

    bool homologation = false;
    bool contingency = false;   // tpEmis 9

    QString keyLookupUrl;
    QString accessKey;          // 44 digits

    // Consumer: "CONSUMIDOR NÃO IDENTIFICADO", or the document's
    // identification and name, then its address when there is one.
    QString consumer;
    QString consumerAddress;

    int number = 0;
    int series = 0;
    QDateTime issuedAt;
    QString protocol;
    QDateTime authorisedAt;

    QString qrCode;             // empty only in a draft
    QStringList additionalInfo; // infCpl, one entry a line

    // The model of `document`; nullopt with the reason (Portuguese) when
    // the access key cannot be built or, outside a draft, the document has
    // no QR code (NfeXmlWriter::insertSupplement adds it after signing).
    static std::optional<DanfceModel> build(const NfeDocument& document, const DanfceStatus& status,
                                            QString* error = nullptr);

    // The key in eleven blocks of four digits, as the manual prints it.
    QString groupedAccessKey() const;
};

} // namespace pdv
