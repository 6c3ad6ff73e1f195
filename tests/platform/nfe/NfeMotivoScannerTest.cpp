#include "platform/nfe/NfeMotivoScanner.h"

#include <gtest/gtest.h>

namespace pdv {
namespace {

using Motivos = QList<NfeMotivo>;

TEST(NfeMotivoScannerTest, ListsEveryReasonInDocumentOrderWithItsStatus)
{
    const struct {
        const char* name;
        QByteArray answer;
        Motivos expected;
    } cases[] = {
        {"status service in a SOAP 1.2 envelope",
         "<?xml version=\"1.0\" encoding=\"utf-8\"?><soap:Envelope xmlns:soap=\"http://www.w3.org/2003/05/soap-envelope\">"
         "<soap:Body><nfeResultMsg xmlns=\"http://www.portalfiscal.inf.br/nfe/wsdl/NFeStatusServico4\">"
         "<retConsStatServ versao=\"4.00\" xmlns=\"http://www.portalfiscal.inf.br/nfe\"><tpAmb>2</tpAmb>"
         "<verAplic>RJ-NFCE-1.0</verAplic><cStat>107</cStat><xMotivo>Servico em Operacao</xMotivo><cUF>33</cUF>"
         "<dhRecbto>2024-05-06T14:03:10-03:00</dhRecbto></retConsStatServ></nfeResultMsg></soap:Body></soap:Envelope>",
         {{"107", "Servico em Operacao"}}},
        {"processed batch with an authorised and a rejected note",
         "<retConsReciNFe xmlns=\"http://www.portalfiscal.inf.br/nfe\" versao=\"4.00\"><tpAmb>2</tpAmb>"
         "<cStat>104</cStat><xMotivo>Lote processado</xMotivo><cUF>33</cUF>"
         "<protNFe versao=\"4.00\"><infProt><chNFe>33240511222333000181650010000001231000001230</chNFe>"
         "<cStat>100</cStat><xMotivo>Autorizado o uso da NF-e</xMotivo></infProt></protNFe>"
         "<protNFe versao=\"4.00\"><infProt><cStat>225</cStat>"
         "<xMotivo>Rejei\xC3\xA7\xC3\xA3o: Falha no Schema XML do lote de NFe</xMotivo></infProt></protNFe></retConsReciNFe>",
         {{"104", "Lote processado"}, {"100", "Autorizado o uso da NF-e"},
          {"225", QStringLiteral("Rejeição: Falha no Schema XML do lote de NFe")}}},
        {"prefixed elements and entities",
         "<ns2:retEnviNFe xmlns:ns2=\"http://www.portalfiscal.inf.br/nfe\"><ns2:cStat>103</ns2:cStat>"
         "<ns2:xMotivo> Lote recebido &amp; em processamento </ns2:xMotivo></ns2:retEnviNFe>",
         {{"103", "Lote recebido & em processamento"}}},
        {"reason without a status",
         "<ret><xMotivo>Sem status</xMotivo></ret>", {{"", "Sem status"}}},
        {"status of another group is not borrowed",
         "<ret><cStat>104</cStat><grupo><xMotivo>Interno</xMotivo></grupo></ret>", {{"", "Interno"}}},
        {"answer embedded as escaped text",
         "<soap:Envelope xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\"><soap:Body><nfeResult>"
         "&lt;retConsSitNFe versao=\"4.00\"&gt;&lt;cStat&gt;217&lt;/cStat&gt;"
         "&lt;xMotivo&gt;Rejei&#231;&#xE3;o: NF-e n&#227;o consta na base&lt;/xMotivo&gt;&lt;/retConsSitNFe&gt;"
         "</nfeResult></soap:Body></soap:Envelope>",
         {{"217", QStringLiteral("Rejeição: NF-e não consta na base")}}},
        {"answer cut off in the middle",
         "<retConsReciNFe><cStat>104</cStat><xMotivo>Lote processado</xMotivo><protNFe><infProt>"
         "<cStat>100</cStat><xMotivo>Autorizado o uso da NF-e</xMotivo></infProt></protNFe><protNFe><infPr",
         {{"104", "Lote processado"}, {"100", "Autorizado o uso da NF-e"}}},
        {"escaped answer cut off",
         "<nfeResult>&lt;ret&gt;&lt;cStat&gt;108&lt;/cStat&gt;&lt;xMotivo&gt;Servico Paralisado Momentaneamente"
         "&lt;/xMotivo&gt;&lt;xObs",
         {{"108", "Servico Paralisado Momentaneamente"}}},
        {"HTML error page", "<html><body><h1>503 Service Unavailable</h1></body></html>", {}},
        {"not XML at all", "Connection reset by peer", {}},
        {"empty", "", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Motivos found = NfeMotivoScanner::scan(c.answer);
        ASSERT_EQ(found.size(), c.expected.size());
        for (int i = 0; i < found.size(); ++i) {
            EXPECT_EQ(found[i].cStat, c.expected[i].cStat) << i;
            EXPECT_EQ(found[i].xMotivo, c.expected[i].xMotivo) << i;
        }
    }
}

TEST(NfeMotivoScannerTest, MotivosAreTheLinesTheWindowShows)
{
    const QByteArray answer = "<r><cStat>104</cStat><xMotivo>Lote processado</xMotivo><p><cStat>100</cStat>"
                              "<xMotivo>Autorizado o uso da NF-e</xMotivo></p></r>";
    EXPECT_EQ(NfeMotivoScanner::motivos(answer), QStringList({"Lote processado", "Autorizado o uso da NF-e"}));
}

} // namespace
} // namespace pdv
