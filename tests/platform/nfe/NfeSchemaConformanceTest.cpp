#include "NfeTestSupport.h"
#include "platform/nfe/NfeQrCode.h"
#include "platform/nfe/NfeSchemaValidator.h"
#include "platform/nfe/NfeXmlWriter.h"
#include "platform/nfe/XmlSignature.h"

#include <gtest/gtest.h>

namespace pdv {
namespace {

// Every kind of sale, in both layouts, goes the issuing road (write, sign,
// QR code from the signature's digest, supplement) and must pass the
// official schema package twice: through our validator and through the
// independent xmllint command.
class NfeSchemaConformanceTest : public test::NfeSchemaTest {
protected:
    struct Issued {
        QByteArray xml;
        QString failure;
    };

    static Issued issue(const NfeDocument& document, NfeLayout layout)
    {
        Issued result;
        const NfeXmlWriter writer(layout);
        const NfeXml unsigned_ = writer.write(document);
        if (!unsigned_.ok()) {
            result.failure = QStringLiteral("write: ") + unsigned_.error;
            return result;
        }
        QString error;
        const QString signedText = test::nfeSign(unsigned_.xml, document.accessKey()->documentId(), &error);
        if (signedText.isEmpty()) {
            result.failure = QStringLiteral("sign: ") + error;
            return result;
        }
        const XmlSignatureResult digest = XmlSignature::digestValue(signedText);
        if (!digest.ok) {
            result.failure = QStringLiteral("digest: ") + digest.message;
            return result;
        }
        const NfeQrCodeData data = NfeQrCodeData::fromDocument(document, digest.text, QStringLiteral("000001"),
                                                               QStringLiteral("CSC-TESTE-0123456789"));
        const auto supplement = NfeQrCode::supplement(layout, data, document.issuer.enderEmit.UF, &error);
        if (!supplement) {
            result.failure = QStringLiteral("QR code: ") + error;
            return result;
        }
        const NfeXml complete = writer.insertSupplement(signedText.toUtf8(), *supplement);
        if (!complete.ok()) {
            result.failure = QStringLiteral("supplement: ") + complete.error;
            return result;
        }
        result.xml = complete.xml;
        return result;
    }
};

TEST_F(NfeSchemaConformanceTest, EveryKindOfSaleValidatesInBothLayouts)
{
    for (const NfeLayout layout : {NfeLayout::V310, NfeLayout::V400}) {
        const QString package = test::nfeSchemaPackage(layout);
        const NfeSchemaValidator validator(package);
        for (const auto& c : test::nfeDocumentCases()) {
            SCOPED_TRACE(nfeLayoutVersion(layout).toStdString() + " " + c.name);
            const Issued issued = issue(c.make(), layout);
            ASSERT_TRUE(issued.failure.isEmpty()) << issued.failure.toStdString();

            const NfeValidation ours = validator.validate(issued.xml, NfeSchemaKind::Nfe, layout);
            EXPECT_TRUE(ours.valid) << ours.messages.join(u'\n').toStdString();
            EXPECT_TRUE(ours.messages.isEmpty());

            QString output;
            EXPECT_TRUE(test::xmllintValidates(
                issued.xml, package + u'/' + NfeSchemaValidator::rootFileName(NfeSchemaKind::Nfe, layout), &output))
                << output.toStdString();

            // The supplement went in beside the signed part, not into it.
            const XmlSignatureResult check = XmlSignature::verify(QString::fromUtf8(issued.xml));
            EXPECT_TRUE(check.ok) << check.message.toStdString() << " / " << check.detail.toStdString();
        }
    }
}

TEST_F(NfeSchemaConformanceTest, BatchOfSignedNotesValidatesInBothLayouts)
{
    for (const NfeLayout layout : {NfeLayout::V310, NfeLayout::V400}) {
        SCOPED_TRACE(nfeLayoutVersion(layout).toStdString());
        QList<QByteArray> notes;
        for (const char* name : {"cash", "recipient with CPF", "offline contingency"}) {
            for (const auto& c : test::nfeDocumentCases()) {
                if (qstrcmp(c.name, name) != 0)
                    continue;
                NfeDocument document = c.make();
                document.ide.nNF = document.ide.cNF = 200 + int(notes.size());
                const Issued issued = issue(document, layout);
                ASSERT_TRUE(issued.failure.isEmpty()) << issued.failure.toStdString();
                notes.append(issued.xml);
            }
        }
        const QByteArray batch = NfeXmlWriter(layout).writeBatch(notes, 1234567, false);
        const QString package = test::nfeSchemaPackage(layout);
        const NfeValidation ours = NfeSchemaValidator(package).validate(batch, NfeSchemaKind::EnviNfe, layout);
        EXPECT_TRUE(ours.valid) << ours.messages.join(u'\n').toStdString();
        QString output;
        EXPECT_TRUE(test::xmllintValidates(
            batch, package + u'/' + NfeSchemaValidator::rootFileName(NfeSchemaKind::EnviNfe, layout), &output))
            << output.toStdString();
        // The notes' signatures survive being carried in the batch.
        EXPECT_TRUE(XmlSignature::verify(QString::fromUtf8(batch)).ok);
    }
}

} // namespace
} // namespace pdv
