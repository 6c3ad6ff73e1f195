#pragma once

#include "NfceWindowFixture.h"

#include "fiscal/NfceNoteBuilder.h"
#include "platform/nfe/CertificateStore.h"
#include "platform/nfe/NfeQrCode.h"
#include "platform/nfe/NfeWebService.h"
#include "platform/nfe/NfeXmlWriter.h"
#include "platform/nfe/XmlSignature.h"

namespace pdv::test {

// The local authority against notes of the shop: the program's own notes
// of sales a counter makes are authorised, and the same notes changed by
// hand the way a careless mapping would write them are refused with the
// code and text the real authorities answer.
class NfceAuthorityRulesTest : public NfceWindowTest {
protected:
    // A sale that touches most rules: two lines, a discount of the whole
    // sale, an identified company from another state, cash with change.
    void ringUpDiscountedSaleToACompany()
    {
        ringUp({{"VL_TOTAL", 59.99}, {"PR_DESCONTO", 10.0}, {"VL_DESCONTO", 6.67}, {"ID_CLIENTE", ExemptCompany},
                {"VL_RECEBIDO", 70.00}, {"VL_TROCO", 10.01}},
               {{beans, 1, 33.33, 33.33}, {beans, 1, 33.33, 33.33}}, {{Cash, 59.99}});
    }

    NfceNote programNote(NfceEmissionMode mode = NfceEmissionMode::Normal)
    {
        return NfceNoteBuilder(service->settings().note).build(modules, mode);
    }

    NfeWebServiceResult send(const QByteArray& xml)
    {
        NfeWebServiceSettings ws = service->settings().webService;
        const NfceNoteSettings& s = service->settings().note;
        ws.https.clientCertificate =
            CertificateStore(s.certificateFolder).find(s.certificateSerial, s.certificatePassword).certificate;
        return NfeWebService(ws).authorise(xml, QStringLiteral("1"));
    }

    // `document` written, signed and given its QR code as the program does,
    // but without the program's mapping: the hand-built note of a case.
    QByteArray signedByHand(NfeDocument document)
    {
        const NfceNoteSettings& s = service->settings().note;
        document.supplement.reset();
        const NfeXmlWriter writer(s.layout);
        const NfeXml xml = writer.write(document);
        EXPECT_TRUE(xml.ok()) << xml.error.toStdString();
        const std::optional<NfeAccessKey> key = document.accessKey();
        EXPECT_TRUE(key.has_value());
        const CertificateLoad certificate =
            CertificateStore(s.certificateFolder).find(s.certificateSerial, s.certificatePassword);
        EXPECT_TRUE(certificate.ok());
        if (!xml.ok() || !key || !certificate.ok())
            return {};
        const XmlSignatureResult signature =
            XmlSignature(*certificate.certificate).sign(QString::fromUtf8(xml.xml), key->documentId());
        const XmlSignatureResult digest = XmlSignature::digestValue(signature.text);
        QString error;
        const std::optional<NfeSupplement> supplement = NfeQrCode::supplement(
            s.layout, NfeQrCodeData::fromDocument(document, digest.text, s.cscId, s.csc), s.state, &error);
        EXPECT_TRUE(supplement.has_value()) << error.toStdString();
        return supplement ? writer.insertSupplement(signature.text.toUtf8(), *supplement).xml : QByteArray();
    }
};

} // namespace pdv::test
