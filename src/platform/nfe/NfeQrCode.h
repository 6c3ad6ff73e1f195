#pragma once

#include "platform/nfe/Certificate.h"
#include "platform/nfe/NfeDocument.h"
#include "platform/nfe/NfeSupplement.h"
#include "platform/nfe/NfeWebServiceTypes.h"
#include "platform/text/Currency.h"

#include <QDateTime>
#include <QString>

#include <optional>

namespace pdv {

// The values of a signed NFC-e that its QR code carries.
struct NfeQrCodeData {
    QString accessKey;                 // 44 characters (an alphanumeric CNPJ has letters)
    NfeEnvironment environment = NfeEnvironment::Homologation;
    int tpEmis = 1;                    // 9 selects the offline form (4.00)
    QString recipientId;               // dest's CNPJ, CPF or foreign id; empty without dest
    int recipientKind = 0;             // 1 CNPJ, 2 CPF, 3 foreign id; 0 without dest
    QDateTime dhEmi;
    Currency vNF;
    Currency vICMS;
    QString digestValue;               // DigestValue of the signature, base64 as signed
    QString cscId;                     // identifier of the CSC ("000001" or "1")
    QString csc;                       // the consumer security code itself
    int version = 2;                   // 4.00 only: 2 (CSC hash) or 3 (NfeQrCodeAddresses::qrCodeVersion)
    // Version 3 offline: the taxpayer's certificate, whose key signs the
    // QR code (the one that signs the note).
    std::optional<Certificate> signer;

    // The values as `document` carries them (key, environment, emission
    // type, recipient, issue moment, totals) with the signature's digest and
    // the workstation's CSC. An access key that cannot be built is empty.
    static NfeQrCodeData fromDocument(const NfeDocument& document, const QString& digestValue,
                                      const QString& cscId, const QString& csc);
};

// The QR code text of the NFC-e receipt.
//
// Layout 3.10 (QR code version 100):
//   url?chNFe=KEY&nVersao=100&tpAmb=A[&cDest=ID]&dhEmi=HEX&vNF=9.99
//       &vICMS=9.99&digVal=HEX&cIdToken=NNNNNN&cHashQRCode=SHA1
//   dhEmi and digVal are the hexadecimal of the texts the document carries;
//   cIdToken has six digits; the hash is SHA-1 of everything between "?" and
//   "&cHashQRCode" followed by the CSC.
// Layout 4.00 (QR code version 2), by emission type:
//   online:  url?p=KEY|2|A|ID|SHA1
//   offline: url?p=KEY|2|A|DD|9.99|HEX|ID|SHA1  (tpEmis 9: day of dhEmi,
//            vNF, hexadecimal of the digest value)
//   ID is the CSC identifier without leading zeros; the hash is SHA-1 of
//   the parameters before it, followed by the CSC.
// Layout 4.00, QR code version 3 (NT 2025.001 v1.02, "Leiaute QR-Code
// versão 3"; Manual de Padrões Técnicos do DANFE NFC-e e QR Code 6.0):
//   online:  url?p=KEY|3|A
//   offline: url?p=KEY|3|A|DD|9.99|T|ID|SIGNATURE  (tpEmis 9)
//   T is the kind of the recipient's identification (1 CNPJ, 2 CPF, 3
//   foreign id) and ID the identification; both empty without a recipient.
//   SIGNATURE is the base64 of the RSA-SHA1 signature, by the key of the
//   taxpayer's certificate, of everything between "?p=" and its "|". No
//   CSC: the authority checks the signature against the certificate the
//   note is signed with.
// Hashes are written in upper-case hexadecimal, the other hexadecimals in
// lower case; the layout accepts both. The CSC itself never appears in the
// text.
class NfeQrCode {
public:
    // The text for `baseUrl` (the state's QR code address); empty when a
    // version 3 offline signature could not be made.
    static QString text(NfeLayout layout, const NfeQrCodeData& data, const QString& baseUrl);

    // The supplement for the state `uf`: the QR code text on the state's
    // address for the environment and, for 4.00, the key-lookup address.
    // nullopt with the reason in `error` when the state has no address,
    // the CSC or its identifier is missing (versions 100 and 2), the key is
    // not in the form of a key, a form that needs the digest value has none, or a
    // version 3 offline code has no certificate to sign it with.
    static std::optional<NfeSupplement> supplement(NfeLayout layout, const NfeQrCodeData& data,
                                                   const QString& uf, QString* error = nullptr);

    // Upper-case hexadecimal SHA-1 of `parameters` followed by `csc`.
    static QString hash(const QString& parameters, const QString& csc);

    // As the authority checks a version 3 offline code: the signature of
    // `qrCode` verified with the public key of `certificateDer` (the note's
    // X509Certificate). False for any other form.
    static bool signatureMatches(const QString& qrCode, const QByteArray& certificateDer);
};

} // namespace pdv
