#pragma once

#include "platform/nfe/NfeUnsignedXml.h"
#include "platform/nfe/NfeWebServiceTypes.h"

#include <QDateTime>
#include <QString>

namespace pdv {

// What the cancellation event (110111) of an authorised note says.
struct NfeCancellationRequest {
    NfeEnvironment environment = NfeEnvironment::Homologation;
    // The authority the event goes to (cOrgao); 0 takes the state code of
    // the access key, which is the NFC-e's authority.
    int cOrgao = 0;
    QString CNPJ;          // the issuer's; only its digits are used
    QString accessKey;     // chNFe, 44 digits with a right check digit
    QString protocol;      // nProt of the authorisation, 15 digits
    QDateTime moment;      // dhEvento, with its offset from UTC
    int sequence = 1;      // nSeqEvento, 1..20 (a cancellation is sent once)
    QString justification; // 15 to 255 characters once trimmed
};

// The unsigned evento of a cancellation:
//   <evento versao="1.00"><infEvento Id="ID110111<key><nn>">cOrgao, tpAmb,
//   CNPJ, chNFe, dhEvento, tpEvento 110111, nSeqEvento, verEvento 1.00,
//   <detEvento versao="1.00">descEvento Cancelamento, nProt, xJust
//   </detEvento></infEvento></evento>
// with Id = "ID" + tpEvento(6) + chNFe(44) + nSeqEvento(2). The event
// layout is 1.00 under both note layouts (3.10 and 4.00), so it takes none.
// Signed by the caller (XmlSignature on that Id) and sent with
// NfeWebService::sendEvent, which puts it into envEvento.
class NfeCancellationXml {
public:
    static constexpr int EventType = 110111;

    // Refused, with the reason in Portuguese: an access key that is not a
    // valid key, a CNPJ without 14 digits, a protocol that is not 15 digits,
    // an invalid moment, a sequence outside 1..20, a justification shorter
    // than 15 or longer than 255 characters.
    static NfeUnsignedXml write(const NfeCancellationRequest& request);

    // The Id alone; empty for a key that is not 44 digits or a sequence
    // outside 1..99.
    static QString id(const QString& accessKey, int sequence);
};

} // namespace pdv
