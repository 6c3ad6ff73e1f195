#include "NfeTestSupport.h"
#include "platform/nfe/DanfceModel.h"
#include "platform/nfe/NfeQrCode.h"
#include "platform/nfe/NfeSchemaValidator.h"
#include "platform/nfe/NfeXmlWriter.h"
#include "platform/nfe/XmlSignature.h"

#include <QTimeZone>

#include <gtest/gtest.h>

namespace pdv {
namespace {

// A branch registered with an alphanumeric CNPJ sells to a company whose
// CNPJ has letters too. The issuer is the Receita Federal's published
// example, "12.ABC.345/01DE-35"; the recipient "AB.12C.D34/0001-84" was
// checked by hand with the same rule. Such a note is written for the
// schema package that accepts letters, PL_010 ("XSD para CNPJ Alfa").
class AlphanumericCnpjNoteTest : public test::NfeSchemaTest {
protected:
    static NfeDocument note()
    {
        NfeDocument document = test::nfeCashSale();
        document.issuer.CNPJ = QStringLiteral("12.ABC.345/01DE-35");
        document.ide.cUF = 33;
        document.ide.dhEmi = QDateTime(QDate(2026, 7, 15), QTime(10, 30), QTimeZone(-3 * 3600));
        document.ide.serie = 1;
        document.ide.nNF = 123;
        document.ide.tpEmis = 1;
        document.ide.cNF = 10203040;
        NfeRecipient company;
        company.CNPJ = QStringLiteral("ab.12c.d34/0001-84");  // typed in lower case
        company.xNome = QStringLiteral("EMPRESA CLIENTE LTDA");
        document.dest = company;
        return document;
    }
};

TEST_F(AlphanumericCnpjNoteTest, KeyCheckDigitSchemaSignatureAndReceipt)
{
    NfeDocument document = note();
    QString error;
    const auto key = document.accessKey(&error);
    ASSERT_TRUE(key) << error.toStdString();
    // 33 2607 12ABC34501DE35 65 001 000000123 1 10203040: the weighted sum
    // of the 43 characters (letters as ASCII - 48) is 758, remainder 10.
    EXPECT_EQ(key->text(), QStringLiteral("33260712ABC34501DE35650010000001231102030401"));
    EXPECT_EQ(key->cDV(), 1);
    EXPECT_EQ(NfeAccessKey::parse(key->text()), key);

    const NfeXmlWriter writer(NfeLayout::V400);
    const NfeXml written = writer.write(document);
    ASSERT_TRUE(written.ok()) << written.error.toStdString();
    const QString signedText = test::nfeSign(written.xml, key->documentId(), &error);
    ASSERT_FALSE(signedText.isEmpty()) << error.toStdString();
    const XmlSignatureResult digest = XmlSignature::digestValue(signedText);
    ASSERT_TRUE(digest.ok);
    const auto supplement = NfeQrCode::supplement(
        NfeLayout::V400,
        NfeQrCodeData::fromDocument(document, digest.text, QStringLiteral("000001"), QStringLiteral("CSC-TESTE")),
        QStringLiteral("RJ"), &error);
    ASSERT_TRUE(supplement) << error.toStdString();
    EXPECT_TRUE(supplement->qrCode.contains(QStringLiteral("?p=") + key->text() + u'|'));
    const NfeXml complete = writer.insertSupplement(signedText.toUtf8(), *supplement);
    ASSERT_TRUE(complete.ok()) << complete.error.toStdString();
    const QString xml = QString::fromUtf8(complete.xml);
    EXPECT_TRUE(xml.contains(QStringLiteral("<emit><CNPJ>12ABC34501DE35</CNPJ>")));
    EXPECT_TRUE(xml.contains(QStringLiteral("<dest><CNPJ>AB12CD34000184</CNPJ>")));

    const QString package = test::nfeSchemasRoot() + QStringLiteral("/PL_010_V1.30");
    const NfeValidation ours = NfeSchemaValidator(package).validate(complete.xml, NfeSchemaKind::Nfe, NfeLayout::V400);
    EXPECT_TRUE(ours.valid) << ours.messages.join(u'\n').toStdString();
    QString output;
    EXPECT_TRUE(test::xmllintValidates(
        complete.xml, package + u'/' + NfeSchemaValidator::rootFileName(NfeSchemaKind::Nfe, NfeLayout::V400), &output))
        << output.toStdString();
    EXPECT_TRUE(test::xmlsec1Verifies(xml, QStringLiteral("infNFe"), &output)) << output.toStdString();
    // The package of the numeric CNPJ refuses the same note: letters need PL_010.
    EXPECT_FALSE(NfeSchemaValidator(test::nfeSchemaPackage(NfeLayout::V400))
                     .validate(complete.xml, NfeSchemaKind::Nfe, NfeLayout::V400)
                     .valid);

    document.supplement = *supplement;
    const auto receipt = DanfceModel::build(document, DanfceStatus{});
    ASSERT_TRUE(receipt);
    EXPECT_EQ(receipt->cnpj, QStringLiteral("12.ABC.345/01DE-35"));
    EXPECT_TRUE(receipt->consumer.contains(QStringLiteral("CNPJ AB.12C.D34/0001-84"))) << receipt->consumer.toStdString();
}

} // namespace
} // namespace pdv
