#pragma once

#include "platform/nfe/NfeDocument.h"
#include "platform/nfe/NfeWebServiceTypes.h"

#include <QByteArray>
#include <QList>
#include <QString>

namespace pdv {

// XML text produced by NfeXmlWriter, or why there is none.
struct NfeXml {
    QByteArray xml;
    QString error;    // Portuguese, for the operator; empty on success
    bool ok() const { return error.isEmpty(); }
};

// Writes an NfeDocument as the XML of one layout (3.10 or 4.00): UTF-8,
// compact (no blank or line break between elements, which the authorities
// require for signed documents), elements in the schema's order, the
// namespace http://www.portalfiscal.inf.br/nfe on NFe, infNFe with
// versao and Id "NFe" + access key. The signature is not the writer's: the
// signed XML gets ds:Signature appended to NFe by the signer.
//
// Where the layouts keep a value in different places, the same document
// field goes to each layout's place:
//   - ide/indPag (3.10) becomes detPag/indPag of every payment (4.00),
//     which knows only 0 and 1: "2 outros" is left out there;
//   - 3.10 writes one pag per payment (none for a sale without payments);
//     4.00 writes one pag with a detPag per payment, and "90 sem
//     pagamento" with vPag 0.00 for a sale without payments, as pag is
//     required there; the change (vTroco) exists only in 4.00;
//   - card payments (tPag 3, 4) get the card group in 4.00 even without
//     details (tpIntegra 2); tPag 99 gets xPag ("Outros" when empty);
//   - an empty GTIN is an empty cEAN/cEANTrib in 3.10 and "SEM GTIN" in 4.00;
//   - ide/indIntermed (4.00) is written whenever indPres is not 0;
//   - 4.00's new required totals (vFCP, vFCPST, vFCPSTRet, vIPIDevol) come
//     from the document (zero unless set); 3.10 has no place for them;
//   - ICMS60/ICMSSN500 retained values need pST in 4.00, which may not be
//     zero there: the retained group is left out of 4.00 when pST is zero;
//   - the tax reform's groups (det/imposto/IBSCBS, total/IBSCBSTot) are
//     written by 4.00 only, when the document carries them; only schema
//     package PL_010 knows them, so whoever fills the document leaves them
//     out of notes for an older package;
//   - infNFeSupl has qrCode in both, urlChave only in 4.00; infRespTec and
//     vTroco only in 4.00.
// The IPI group is never written for model 65: the national rules reject an
// NFC-e with it.
class NfeXmlWriter {
public:
    static constexpr const char* Namespace = "http://www.portalfiscal.inf.br/nfe";

    explicit NfeXmlWriter(NfeLayout layout) : m_layout(layout) {}
    NfeLayout layout() const { return m_layout; }

    // <?xml?><NFe><infNFe>...</infNFe>[<infNFeSupl>]</NFe>. Fails only when
    // the access key cannot be built (unknown state code, CNPJ not 14
    // digits, number out of range); every other wrong value is written as
    // it is, for the schema validation to name it.
    NfeXml write(const NfeDocument& document) const;

    // The supplement placed right after </infNFe> of an NFe text (signed or
    // not); the signed part is not touched, so the signature still holds.
    // Fails when the text has no single infNFe or already has a supplement.
    NfeXml insertSupplement(const QByteArray& nfeXml, const NfeSupplement& supplement) const;

    // The batch to send (enviNFe): idLote, indSinc (1 asks for a
    // synchronous answer) and the notes, each copied byte for byte after
    // dropping its XML declaration, so that their signatures hold.
    QByteArray writeBatch(const QList<QByteArray>& signedNotes, qint64 idLote, bool synchronous) const;

private:
    NfeLayout m_layout;
};

} // namespace pdv
