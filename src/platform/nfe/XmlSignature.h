#pragma once

#include "platform/nfe/Certificate.h"
#include "platform/nfe/XmlSignatureResult.h"

#include <QString>

namespace pdv {

// The enveloped XML signature of the NF-e/NFC-e documents: the element whose
// Id attribute is given (infNFe of a note, infInut of a number voiding,
// infEvento of an event) is signed with the certificate's key, and the
// signature becomes the last child of that element's parent (NFe/Signature
// after infNFe), in the one form the tax authority accepts:
//   - canonicalisation C14N 1.0 (xml-c14n-20010315) without comments;
//   - RSA-SHA1 over SignedInfo; one Reference, URI "#" + Id, transforms
//     enveloped-signature then C14N, SHA-1 digest;
//   - KeyInfo/X509Data/X509Certificate with the signer's certificate only;
//   - no line feed or indentation inside the signature and no line breaks
//     inside its base64 values.
//
// Text in, text out: the document is read as UTF-8 text and written back as
// UTF-8 text, with an XML declaration only when the input had one. Nothing
// of the document outside the new signature changes meaning (libxml2 may
// write an empty element as <a/> or escape a character differently; the
// canonical form, which is what is signed, stays the same). Whitespace is
// kept: a document that must be compact must be built compact.
//
// Not thread-safe for one object; separate objects may be used on separate
// threads.
class XmlSignature {
public:
    explicit XmlSignature(Certificate certificate);

    // Signs the element of `xml` whose Id attribute is `id`. Refused: text
    // that is not well-formed XML, no element or more than one with that Id,
    // an element without a parent element (the root), a parent that already
    // holds a signature, and a key xmlsec cannot sign with.
    XmlSignatureResult sign(const QString& xml, const QString& id) const;

    // Checks every signature of `signedXml` with the certificate embedded in
    // it: the digest of the element it references and the signature value
    // over SignedInfo. Also refused: no signature, a signature whose single
    // Reference does not name a sibling element by "#Id" (a signature moved
    // away from what it signs), a repeated Id, algorithms other than the
    // ones above, and a missing or unreadable X509Certificate. The
    // certificate's own validity (dates, issuer) is not checked here.
    static XmlSignatureResult verify(const QString& signedXml);

    // The base64 DigestValue of the document's first signature in document
    // order (in an authorised note, NFe's own before the protocol's), as
    // the QR code of layout 3.10 and the offline receipt need it. Fails on a
    // document without a signature. Does not verify anything.
    static XmlSignatureResult digestValue(const QString& signedXml);

private:
    Certificate m_certificate;
};

} // namespace pdv
