#include "platform/nfe/NfeWebServiceXml.h"
#include "platform/nfe/SoapEnvelope.h"

#include <gtest/gtest.h>

namespace pdv {
namespace {

struct ContractCase {
    NfeService service;
    NfeLayout layout;
    const char* action;
};

// The actions of the WSDLs of the national standard.
const ContractCase kContracts[] = {
    {NfeService::StatusServico, NfeLayout::V310,
     "http://www.portalfiscal.inf.br/nfe/wsdl/NfeStatusServico2/nfeStatusServicoNF2"},
    {NfeService::Autorizacao, NfeLayout::V310,
     "http://www.portalfiscal.inf.br/nfe/wsdl/NfeAutorizacao/nfeAutorizacaoLote"},
    {NfeService::RetAutorizacao, NfeLayout::V310,
     "http://www.portalfiscal.inf.br/nfe/wsdl/NfeRetAutorizacao/nfeRetAutorizacaoLote"},
    {NfeService::ConsultaProtocolo, NfeLayout::V310,
     "http://www.portalfiscal.inf.br/nfe/wsdl/NfeConsulta2/nfeConsultaNF2"},
    {NfeService::Inutilizacao, NfeLayout::V310,
     "http://www.portalfiscal.inf.br/nfe/wsdl/NfeInutilizacao2/nfeInutilizacaoNF2"},
    {NfeService::RecepcaoEvento, NfeLayout::V310,
     "http://www.portalfiscal.inf.br/nfe/wsdl/RecepcaoEvento/nfeRecepcaoEvento"},
    {NfeService::StatusServico, NfeLayout::V400,
     "http://www.portalfiscal.inf.br/nfe/wsdl/NFeStatusServico4/nfeStatusServicoNF"},
    {NfeService::Autorizacao, NfeLayout::V400,
     "http://www.portalfiscal.inf.br/nfe/wsdl/NFeAutorizacao4/nfeAutorizacaoLote"},
    {NfeService::RetAutorizacao, NfeLayout::V400,
     "http://www.portalfiscal.inf.br/nfe/wsdl/NFeRetAutorizacao4/nfeRetAutorizacaoLote"},
    {NfeService::ConsultaProtocolo, NfeLayout::V400,
     "http://www.portalfiscal.inf.br/nfe/wsdl/NFeConsultaProtocolo4/nfeConsultaNF"},
    {NfeService::Inutilizacao, NfeLayout::V400,
     "http://www.portalfiscal.inf.br/nfe/wsdl/NFeInutilizacao4/nfeInutilizacaoNF"},
    {NfeService::RecepcaoEvento, NfeLayout::V400,
     "http://www.portalfiscal.inf.br/nfe/wsdl/NFeRecepcaoEvento4/nfeRecepcaoEvento"},
};

TEST(SoapEnvelopeTest, ActionAndContentTypeFollowTheWsdlOfEachServiceAndLayout)
{
    for (const ContractCase& contract : kContracts) {
        SCOPED_TRACE(contract.action);
        EXPECT_EQ(SoapEnvelope::action(contract.service, contract.layout),
                  QLatin1String(contract.action));
        EXPECT_EQ(SoapEnvelope::contentType(contract.service, contract.layout),
                  QByteArray("application/soap+xml; charset=utf-8; action=\"") + contract.action
                      + '"');
    }
}

TEST(SoapEnvelopeTest, Layout310CarriesTheHeaderWithStateAndDataVersion)
{
    struct Case {
        NfeService service;
        const char* version;
    };
    for (const Case& c : {Case{NfeService::Autorizacao, "3.10"},
                          Case{NfeService::RecepcaoEvento, "1.00"}}) {
        const QByteArray envelope =
            SoapEnvelope::build(c.service, NfeLayout::V310, QStringLiteral("33"), "<a/>");
        const NfeWebServiceXml xml(envelope);
        ASSERT_TRUE(xml.isValid());
        const NfeWebServiceXml::Element header =
            xml.root().child(QStringLiteral("Header/nfeCabecMsg"));
        EXPECT_EQ(header.namespaceUri(), SoapEnvelope::wsdlNamespace(c.service, NfeLayout::V310));
        EXPECT_EQ(header.text(QStringLiteral("cUF")), QStringLiteral("33"));
        EXPECT_EQ(header.text(QStringLiteral("versaoDados")), QLatin1String(c.version));
        EXPECT_EQ(xml.root().namespaceUri(),
                  QStringLiteral("http://www.w3.org/2003/05/soap-envelope"));
    }
}

TEST(SoapEnvelopeTest, Layout400HasNoHeader)
{
    const NfeWebServiceXml xml(
        SoapEnvelope::build(NfeService::StatusServico, NfeLayout::V400, QStringLiteral("35"), "<a/>"));

    EXPECT_TRUE(xml.root().child(QStringLiteral("Header")).isNull());
    EXPECT_EQ(xml.root().child(QStringLiteral("Body/nfeDadosMsg")).namespaceUri(),
              QStringLiteral("http://www.portalfiscal.inf.br/nfe/wsdl/NFeStatusServico4"));
}

TEST(SoapEnvelopeTest, MessageGoesInByteForByteWithoutItsDeclaration)
{
    // Whitespace and attribute order are part of what a signature covers.
    const QByteArray message = "<inutNFe xmlns=\"http://www.portalfiscal.inf.br/nfe\"  versao=\"3.10\">"
                               "<infInut Id=\"ID1\">\n  <xJust>A &amp; B</xJust></infInut></inutNFe>";

    const QByteArray envelope = SoapEnvelope::build(
        NfeService::Inutilizacao, NfeLayout::V310, QStringLiteral("33"),
        "\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n" + message);

    EXPECT_TRUE(envelope.contains("<nfeDadosMsg xmlns=\"http://www.portalfiscal.inf.br/nfe/wsdl/"
                                  "NfeInutilizacao2\">"
                                  + message + "</nfeDadosMsg>"));
    EXPECT_EQ(envelope.count("<?xml"), 1);
    EXPECT_TRUE(NfeWebServiceXml(envelope).isValid());
}

const QByteArray kAnswer =
    "<?xml version=\"1.0\" encoding=\"utf-8\"?>"
    "<env:Envelope xmlns:env=\"http://www.w3.org/2003/05/soap-envelope\"><env:Body>"
    "<nfeResultMsg xmlns=\"http://www.portalfiscal.inf.br/nfe/wsdl/NFeStatusServico4\">"
    "<retConsStatServ xmlns=\"http://www.portalfiscal.inf.br/nfe\" versao=\"4.00\">"
    "<cStat>107</cStat><xMotivo>Servico em Operacao</xMotivo></retConsStatServ>"
    "</nfeResultMsg></env:Body></env:Envelope>";

TEST(SoapEnvelopeTest, AnswerElementIsCutOutStandingAlone)
{
    const SoapAnswer answer = SoapEnvelope::answer(kAnswer, QStringLiteral("retConsStatServ"));

    ASSERT_TRUE(answer.ok()) << answer.error.toStdString();
    EXPECT_EQ(answer.xml, QByteArray("<retConsStatServ xmlns=\"http://www.portalfiscal.inf.br/nfe\" "
                                     "versao=\"4.00\"><cStat>107</cStat><xMotivo>Servico em "
                                     "Operacao</xMotivo></retConsStatServ>"));
}

TEST(SoapEnvelopeTest, AnswerWhoseNamespaceIsInheritedGetsItDeclared)
{
    // Some authorities declare the portal's namespace once, on the wrapper.
    const QByteArray response =
        "<soap:Envelope xmlns:soap=\"http://www.w3.org/2003/05/soap-envelope\" "
        "xmlns:n=\"http://www.portalfiscal.inf.br/nfe\"><soap:Body><x>"
        "<n:retConsSitNFe versao=\"3.10\"><n:cStat>100</n:cStat></n:retConsSitNFe>"
        "</x></soap:Body></soap:Envelope>";

    const SoapAnswer answer = SoapEnvelope::answer(response, QStringLiteral("retConsSitNFe"));

    ASSERT_TRUE(answer.ok()) << answer.error.toStdString();
    const NfeWebServiceXml standalone(answer.xml);
    ASSERT_TRUE(standalone.isValid());
    EXPECT_EQ(standalone.root().namespaceUri(), QStringLiteral("http://www.portalfiscal.inf.br/nfe"));
    EXPECT_EQ(standalone.root().text(QStringLiteral("cStat")), QStringLiteral("100"));
}

TEST(SoapEnvelopeTest, AnswerSentAsEscapedTextIsRead)
{
    const QByteArray response =
        "<soap:Envelope xmlns:soap=\"http://www.w3.org/2003/05/soap-envelope\"><soap:Body>"
        "<nfeResultMsg xmlns=\"http://www.portalfiscal.inf.br/nfe/wsdl/NFeStatusServico4\">"
        "&lt;retConsStatServ xmlns=\"http://www.portalfiscal.inf.br/nfe\" versao=\"4.00\"&gt;"
        "&lt;cStat&gt;107&lt;/cStat&gt;&lt;/retConsStatServ&gt;"
        "</nfeResultMsg></soap:Body></soap:Envelope>";

    const SoapAnswer answer = SoapEnvelope::answer(response, QStringLiteral("retConsStatServ"));

    ASSERT_TRUE(answer.ok()) << answer.error.toStdString();
    EXPECT_EQ(NfeWebServiceXml(answer.xml).root().text(QStringLiteral("cStat")),
              QStringLiteral("107"));
}

TEST(SoapEnvelopeTest, UnreadableAnswersSayWhy)
{
    struct Case {
        const char* name;
        QByteArray response;
        const char* fault;
    };
    const Case cases[] = {
        {"not xml", "<html><body>502 Bad Gateway", nullptr},
        {"not an envelope", "<html><body>Manutencao</body></html>", nullptr},
        {"no answer element", QByteArray(kAnswer).replace("retConsStatServ", "retOutro"), nullptr},
        {"soap 1.2 fault",
         "<s:Envelope xmlns:s=\"http://www.w3.org/2003/05/soap-envelope\"><s:Body><s:Fault>"
         "<s:Code><s:Value>s:Receiver</s:Value></s:Code><s:Reason><s:Text xml:lang=\"pt\">"
         "Servidor indisponivel</s:Text></s:Reason></s:Fault></s:Body></s:Envelope>",
         "Servidor indisponivel"},
        {"soap 1.1 fault",
         "<s:Envelope xmlns:s=\"http://schemas.xmlsoap.org/soap/envelope/\"><s:Body><s:Fault>"
         "<faultcode>s:Server</faultcode><faultstring>Erro interno</faultstring></s:Fault>"
         "</s:Body></s:Envelope>",
         "Erro interno"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const SoapAnswer answer = SoapEnvelope::answer(c.response, QStringLiteral("retConsStatServ"));
        EXPECT_FALSE(answer.ok());
        EXPECT_FALSE(answer.error.isEmpty());
        EXPECT_EQ(answer.fault, c.fault ? QString::fromUtf8(c.fault) : QString());
    }
}

TEST(SoapEnvelopeTest, AnswerWithExternalEntitiesDoesNotReadLocalFiles)
{
    const QByteArray response =
        "<?xml version=\"1.0\"?><!DOCTYPE e [<!ENTITY x SYSTEM \"file:///etc/passwd\">]>"
        "<soap:Envelope xmlns:soap=\"http://www.w3.org/2003/05/soap-envelope\"><soap:Body>"
        "<retConsStatServ xmlns=\"http://www.portalfiscal.inf.br/nfe\"><xMotivo>&x;</xMotivo>"
        "</retConsStatServ></soap:Body></soap:Envelope>";

    const SoapAnswer answer = SoapEnvelope::answer(response, QStringLiteral("retConsStatServ"));

    EXPECT_FALSE(NfeWebServiceXml(answer.xml).root().text(QStringLiteral("xMotivo")).contains(
        QLatin1String("root:")));
}

} // namespace
} // namespace pdv
