#include "NfeTestSupport.h"
#include "platform/nfe/NfeCancellationXml.h"
#include "platform/nfe/NfeSchemaValidator.h"
#include "platform/nfe/SoapEnvelope.h"
#include "platform/nfe/XmlSignature.h"

#include <gtest/gtest.h>

#include <QTimeZone>

#include <functional>
#include <vector>

namespace pdv {
namespace {

const QString kKey = QStringLiteral("33240511222333000181650010000000071000000073");

NfeCancellationRequest request()
{
    NfeCancellationRequest r;
    r.environment = NfeEnvironment::Homologation;
    r.CNPJ = QStringLiteral("11222333000181");
    r.accessKey = kKey;
    r.protocol = QStringLiteral("333240000000123");
    r.moment = QDateTime(QDate(2024, 5, 6), QTime(14, 3, 9), QTimeZone(-3 * 3600));
    r.justification = QStringLiteral("Cliente desistiu da compra");
    return r;
}

class NfeCancellationXmlTest : public test::NfeSchemaTest {};

TEST(NfeCancellationXmlIdTest, IdIsEventTypeKeyAndSequence)
{
    EXPECT_EQ(NfeCancellationXml::id(kKey, 1), QStringLiteral("ID110111") + kKey + QStringLiteral("01"));
    EXPECT_EQ(NfeCancellationXml::id(kKey, 12).right(2), QStringLiteral("12"));
    EXPECT_TRUE(NfeCancellationXml::id(kKey.left(43), 1).isEmpty());
    EXPECT_TRUE(NfeCancellationXml::id(kKey, 0).isEmpty());
}

TEST(NfeCancellationXmlIdTest, RefusesWhatTheStandardDoesNotAccept)
{
    struct Case {
        const char* name;
        std::function<void(NfeCancellationRequest&)> change;
        const char* message;
    };
    const std::vector<Case> cases{
        {"key check digit", [](NfeCancellationRequest& r) { r.accessKey[43] = u'5'; },
         "Cancelamento: chave de acesso inválida."},
        {"cnpj", [](NfeCancellationRequest& r) { r.CNPJ.chop(1); }, "Cancelamento: o CNPJ do emitente deve ter 14 caracteres."},
        {"protocol", [](NfeCancellationRequest& r) { r.protocol = QStringLiteral("33324000000012A"); },
         "Cancelamento: o protocolo de autorização deve ter 15 dígitos."},
        {"moment", [](NfeCancellationRequest& r) { r.moment = {}; }, "Cancelamento: data e hora do evento inválidas."},
        {"sequence", [](NfeCancellationRequest& r) { r.sequence = 21; }, "Cancelamento: sequência do evento inválida (21)."},
        {"short reason", [](NfeCancellationRequest& r) { r.justification = QStringLiteral("desistiu"); },
         "Cancelamento: a justificativa deve ter de 15 a 255 caracteres."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        NfeCancellationRequest r = request();
        c.change(r);
        const NfeUnsignedXml built = NfeCancellationXml::write(r);
        EXPECT_EQ(built.error, QString::fromUtf8(c.message));
        EXPECT_TRUE(built.xml.isEmpty());
    }
}

TEST_F(NfeCancellationXmlTest, SignedEventIsValidUnderBothPackagesAndVerifies)
{
    const NfeUnsignedXml built = NfeCancellationXml::write(request());
    ASSERT_TRUE(built.ok()) << built.error.toStdString();
    EXPECT_EQ(built.id, NfeCancellationXml::id(kKey, 1));
    EXPECT_TRUE(built.xml.contains(
        "<evento xmlns=\"http://www.portalfiscal.inf.br/nfe\" versao=\"1.00\"><infEvento Id=\"" + built.id.toUtf8()
        + "\"><cOrgao>33</cOrgao><tpAmb>2</tpAmb><CNPJ>11222333000181</CNPJ><chNFe>" + kKey.toUtf8()
        + "</chNFe><dhEvento>2024-05-06T14:03:09-03:00</dhEvento><tpEvento>110111</tpEvento>"
          "<nSeqEvento>1</nSeqEvento><verEvento>1.00</verEvento><detEvento versao=\"1.00\">"
          "<descEvento>Cancelamento</descEvento><nProt>333240000000123</nProt>"
          "<xJust>Cliente desistiu da compra</xJust></detEvento></infEvento></evento>"))
        << built.xml.toStdString();

    QString error;
    const QString signedXml = test::nfeSign(built.xml, built.id, &error);
    ASSERT_FALSE(signedXml.isEmpty()) << error.toStdString();
    const XmlSignatureResult ours = XmlSignature::verify(signedXml);
    EXPECT_TRUE(ours.ok) << ours.detail.toStdString();
    QString output;
    EXPECT_TRUE(test::xmlsec1Verifies(signedXml, QStringLiteral("infEvento"), &output)) << output.toStdString();

    // The schema's root is the lot the web service sends (envEvento).
    const QByteArray lot = "<envEvento xmlns=\"http://www.portalfiscal.inf.br/nfe\" versao=\"1.00\"><idLote>1</idLote>"
        + SoapEnvelope::bareElement(signedXml.toUtf8()) + "</envEvento>";
    for (const NfeLayout layout : {NfeLayout::V310, NfeLayout::V400}) {
        SCOPED_TRACE(nfeLayoutVersion(layout).toStdString());
        const NfeValidation validation =
            NfeSchemaValidator(test::nfeSchemaPackage(layout)).validate(lot, NfeSchemaKind::EnvEventoCancNfe, layout);
        EXPECT_TRUE(validation.valid) << validation.messages.join(u'\n').toStdString();
    }
}

TEST(NfeCancellationXmlAuthorityTest, AuthorityIsTheKeysStateUnlessGiven)
{
    NfeCancellationRequest r = request();
    EXPECT_TRUE(NfeCancellationXml::write(r).xml.contains("<cOrgao>33</cOrgao>"));
    r.cOrgao = 91;
    EXPECT_TRUE(NfeCancellationXml::write(r).xml.contains("<cOrgao>91</cOrgao>"));
}

} // namespace
} // namespace pdv
