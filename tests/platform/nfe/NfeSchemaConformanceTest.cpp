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
        result.xml = test::nfeIssue(document, layout, &result.failure);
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
