/*
 * Checks how a request to void a range of note numbers becomes XML: the id joined from its fields,
 * the refusal of bad input, and a signed document that passes the schema in both layouts. The
 * tests start from one valid request and change what they are about. The id and refusal tests use
 * plain TEST and run without the schema packages, while the signing test uses the fixture that
 * requires them.
 */
#include "NfeTestSupport.h"
#include "platform/nfe/NfeSchemaValidator.h"
#include "platform/nfe/NfeVoidingXml.h"
#include "platform/nfe/XmlSignature.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace pdv {
namespace {

// Valid in every field, so that a refusal in a test can come only from the field that test
// changed. The CNPJ has punctuation and the justification has accents on purpose.
NfeVoidingRequest request()
{
    NfeVoidingRequest r;
    r.environment = NfeEnvironment::Homologation;
    r.cUF = 33;
    r.year = 2024;
    r.CNPJ = QStringLiteral("11.222.333/0001-81");
    r.mod = 65;
    r.serie = 1;
    r.first = 7;
    r.last = 9;
    r.justification = QStringLiteral("NÚMERO NÃO UTILIZADO POR FALHA TÉCNICA");
    return r;
}

class NfeVoidingXmlTest : public test::NfeSchemaTest {};

TEST(NfeVoidingXmlIdTest, IdJoinsTheFieldsAtTheirWidths)
{
    // The parts are ID, 33, 24 for the year, the 14 digits of the CNPJ, 65, then 001, 000000007
    // and 000000009. Series is padded to 3 digits and numbers to 9.
    EXPECT_EQ(NfeVoidingXml::id(request()), QStringLiteral("ID33241122233300018165001000000007000000009"));
    NfeVoidingRequest other = request();
    other.mod = 55;
    other.serie = 900;
    // Nine digits fill the whole width, so no padding is added, and an equal first and last number
    // is a valid range of one.
    other.first = other.last = 123456789;
    EXPECT_EQ(NfeVoidingXml::id(other), QStringLiteral("ID33241122233300018155900123456789123456789"));
}

TEST(NfeVoidingXmlIdTest, RefusesWhatTheStandardDoesNotAccept)
{
    struct Case {
        const char* name;
        std::function<void(NfeVoidingRequest&)> change;
        const char* message;
    };
    // Each row breaks one field. The year must have four digits even though the id uses two, and
    // the short reason is 15 characters with its spaces but 5 without, which shows that length is
    // counted after trimming. 256 is one past the upper limit.
    const std::vector<Case> cases{
        {"state", [](NfeVoidingRequest& r) { r.cUF = 99; }, "Inutilização: código da UF inválido (99)."},
        {"year", [](NfeVoidingRequest& r) { r.year = 24; }, "Inutilização: ano inválido (24)."},
        {"cnpj", [](NfeVoidingRequest& r) { r.CNPJ = QStringLiteral("123"); },
         "Inutilização: o CNPJ do emitente deve ter 14 caracteres."},
        {"model", [](NfeVoidingRequest& r) { r.mod = 1; }, "Inutilização: modelo inválido (1)."},
        {"series", [](NfeVoidingRequest& r) { r.serie = 1000; }, "Inutilização: série inválida (1000)."},
        {"reversed range", [](NfeVoidingRequest& r) { r.first = 10; },
         "Inutilização: faixa de numeração inválida (10 a 9)."},
        {"zero", [](NfeVoidingRequest& r) { r.first = 0; }, "Inutilização: faixa de numeração inválida (0 a 9)."},
        {"short reason", [](NfeVoidingRequest& r) { r.justification = QStringLiteral("   falha       "); },
         "Inutilização: a justificativa deve ter de 15 a 255 caracteres."},
        {"long reason", [](NfeVoidingRequest& r) { r.justification = QString(256, u'x'); },
         "Inutilização: a justificativa deve ter de 15 a 255 caracteres."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        NfeVoidingRequest r = request();
        c.change(r);
        const NfeUnsignedXml built = NfeVoidingXml::write(r, NfeLayout::V400);
        EXPECT_FALSE(built.ok());
        EXPECT_EQ(built.error, QString::fromUtf8(c.message));
        // A refusal must leave no partial XML that a caller could sign by mistake.
        EXPECT_TRUE(built.xml.isEmpty());
    }
}

TEST_F(NfeVoidingXmlTest, SignedVoidingIsValidInBothLayoutsAndVerifies)
{
    for (const NfeLayout layout : {NfeLayout::V310, NfeLayout::V400}) {
        SCOPED_TRACE(nfeLayoutVersion(layout).toStdString());
        NfeVoidingRequest r = request();
        // The line break must come out as a space and the markup characters as entities. Signing
        // this text also checks that escaping does not upset the digest.
        r.justification = QStringLiteral("Falha técnica\nno equipamento <PDV 1> & rede");
        const NfeUnsignedXml built = NfeVoidingXml::write(r, layout);
        // An ASSERT leaves the whole test, not just this pass of the loop, so a failure in 3.10
        // means 4.00 is not tried.
        ASSERT_TRUE(built.ok()) << built.error.toStdString();
        EXPECT_TRUE(built.xml.contains("<inutNFe xmlns=\"http://www.portalfiscal.inf.br/nfe\" versao=\""
                                       + nfeLayoutVersion(layout).toUtf8() + "\"><infInut Id=\"" + built.id.toUtf8()
                                       + "\"><tpAmb>2</tpAmb><xServ>INUTILIZAR</xServ><cUF>33</cUF><ano>24</ano>"
                                         "<CNPJ>11222333000181</CNPJ><mod>65</mod><serie>1</serie>"
                                         "<nNFIni>7</nNFIni><nNFFin>9</nNFFin>"
                                         "<xJust>Falha técnica no equipamento &lt;PDV 1&gt; &amp; rede</xJust>"))
            << built.xml.toStdString();

        QString error;
        const QString signedXml = test::nfeSign(built.xml, built.id, &error);
        ASSERT_FALSE(signedXml.isEmpty()) << error.toStdString();
        const NfeValidation validation = NfeSchemaValidator(test::nfeSchemaPackage(layout))
                                             .validate(signedXml.toUtf8(), NfeSchemaKind::InutNfe, layout);
        EXPECT_TRUE(validation.valid) << validation.messages.join(u'\n').toStdString();
        // The program's own check comes first and xmlsec1 second: an error shared by our signing
        // and verifying code would pass here but not there.
        const XmlSignatureResult ours = XmlSignature::verify(signedXml);
        EXPECT_TRUE(ours.ok) << ours.detail.toStdString();
        QString output;
        EXPECT_TRUE(test::xmlsec1Verifies(signedXml, QStringLiteral("infInut"), &output)) << output.toStdString();
    }
}

} // namespace
} // namespace pdv
