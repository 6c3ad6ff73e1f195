#include "NfeWebServiceTestServer.h"

#include "platform/nfe/NfeWebService.h"
#include "platform/nfe/NfeXmlWriter.h"
#include "platform/nfe/WebServiceAddresses.h"

#include <gtest/gtest.h>

namespace pdv {
namespace {

using test::SefazAuthority;
using test::SefazReply;

TEST(NfeSynchronousAuthorisationTest, EveryNfceAuthoriserAnswersAtOnceInLayout400Only)
{
    struct Case {
        const char* uf;
        NfeLayout layout;
        bool synchronous;
    };
    const Case cases[] = {
        {"RJ", NfeLayout::V400, true},  {"sp", NfeLayout::V400, true}, {"MG", NfeLayout::V400, true},
        {"SC", NfeLayout::V400, true},  {"RJ", NfeLayout::V310, false}, {"SP", NfeLayout::V310, false},
        {"MG", NfeLayout::V310, false}, {"XX", NfeLayout::V400, false}, {"", NfeLayout::V400, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.uf << ' ' << nfeLayoutVersion(c.layout).toStdString());
        EXPECT_EQ(WebServiceAddresses::authorisesSynchronously(QLatin1String(c.uf), c.layout), c.synchronous);
    }
}

class NfeSynchronousAuthorisationServerTest : public test::NfeWebServiceTestServer {
protected:
    int requestsTo(NfeService service) const
    {
        int count = 0;
        for (const test::SefazRequest& request : server->requests())
            count += request.path == QLatin1Char('/') + nfeServiceName(service) ? 1 : 0;
        return count;
    }
};

// Notes of layout 3.10, where the workstation chooses: the same note goes
// out once and comes back authorised whatever the authority does with a
// request for an answer at once.
TEST_F(NfeSynchronousAuthorisationServerTest, TheNoteIsAuthorisedInAsFewExchangesAsTheAuthorityAllows)
{
    struct Case {
        const char* name;
        std::optional<bool> synchronous; // the workstation's choice
        SefazAuthority::Synchronous authority;
        int queriesInProcess;
        const char* firstIndSinc;
        int sends;
        int receiptQueries;
    };
    const Case cases[] = {
        {"the table's choice in 3.10: received, then its receipt queried", std::nullopt,
         SefazAuthority::Synchronous::Offered, 0, "<indSinc>0</indSinc>", 1, 1},
        {"asked for at once: the protocol in the answer", true, SefazAuthority::Synchronous::Offered, 0,
         "<indSinc>1</indSinc>", 1, 0},
        {"asked for at once, the authority busy: a receipt after all", true,
         SefazAuthority::Synchronous::Offered, 1, "<indSinc>1</indSinc>", 1, 2},
        {"asked for at once, answered with a receipt", true, SefazAuthority::Synchronous::ReceiptInstead, 0,
         "<indSinc>1</indSinc>", 1, 1},
        {"asked for at once where it is refused (776): sent again the receipt way", true,
         SefazAuthority::Synchronous::Refused, 0, "<indSinc>1</indSinc>", 2, 1},
    };
    int number = 40;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        server = std::make_unique<test::LocalSefazServer>(serverOptions());
        ASSERT_TRUE(server->start()) << server->error().toStdString();
        server->authority().setSynchronousService(c.authority);
        server->authority().setQueriesInProcess(c.queriesInProcess);
        NfeWebServiceSettings settings = serviceSettings();
        settings.synchronous = c.synchronous;
        const test::SignedTestDocument note = documents().note(++number, 7);
        ASSERT_FALSE(note.xml.isEmpty()) << note.error.toStdString();

        const NfeWebServiceResult result = NfeWebService(settings).authorise(note.xml, QStringLiteral("1"));

        ASSERT_TRUE(result.answered()) << result.detail.toStdString();
        EXPECT_TRUE(result.accepted) << result.message.toStdString();
        EXPECT_EQ(result.cStat, 100);
        EXPECT_EQ(result.chNFe, note.id);
        EXPECT_EQ(result.nProt.size(), 15);
        EXPECT_TRUE(result.protocolXml.startsWith("<protNFe"));
        EXPECT_EQ(result.nRec.isEmpty(), c.receiptQueries == 0) << "a receipt only when one was given";
        EXPECT_EQ(requestsTo(NfeService::Autorizacao), c.sends);
        EXPECT_EQ(requestsTo(NfeService::RetAutorizacao), c.receiptQueries);
        ASSERT_FALSE(server->requests().isEmpty());
        EXPECT_TRUE(server->requests().first().body.contains(c.firstIndSinc));
        for (const test::SefazRequest& request : server->requests())
            EXPECT_TRUE(request.refusal.isEmpty()) << request.refusal.toStdString();
        EXPECT_EQ(server->authority().noteSituation(note.id), QStringLiteral("100"));
    }
}

TEST_F(NfeSynchronousAuthorisationServerTest, ANoteRefusedInTheAnswerCarriesItsRejectionProtocol)
{
    server->queue(SefazReply::reject(778, QStringLiteral("Rejeicao: Informado NCM inexistente")));
    NfeWebServiceSettings settings = serviceSettings();
    settings.synchronous = true;
    const test::SignedTestDocument note = documents().note(50, 7);

    const NfeWebServiceResult result = NfeWebService(settings).authorise(note.xml, QStringLiteral("1"));

    ASSERT_TRUE(result.answered()) << result.detail.toStdString();
    EXPECT_FALSE(result.accepted);
    EXPECT_EQ(result.cStat, 778);
    EXPECT_EQ(result.message, QStringLiteral("778 - Rejeicao: Informado NCM inexistente"));
    EXPECT_TRUE(result.protocolXml.startsWith("<protNFe"));
    EXPECT_TRUE(result.nRec.isEmpty());
    EXPECT_EQ(requestsTo(NfeService::RetAutorizacao), 0);
    EXPECT_EQ(server->authority().noteSituation(note.id), QString());
}

// The lot rules of the authorisation service, as the local authority
// applies them to what it receives.
TEST_F(NfeSynchronousAuthorisationServerTest, TheAuthorityRefusesLotsThatBreakTheSynchronousRules)
{
    const test::SignedTestDocument first = documents().note(60, 1);
    const test::SignedTestDocument second = documents().note(61, 1);
    ASSERT_FALSE(first.xml.isEmpty() || second.xml.isEmpty());
    struct Case {
        const char* name;
        NfeLayout layout;
        QList<QByteArray> notes;
        bool synchronous;
        int cStat;
        const char* xMotivo;
    };
    const Case cases[] = {
        {"two notes asked for at once", NfeLayout::V310, {first.xml, second.xml}, true, 764,
         "Rejeicao: Solicitada resposta sincrona para Lote com mais de uma NF-e (indSinc=1)"},
        {"one NFC-e the receipt way in 4.00", NfeLayout::V400, {first.xml}, false, 452,
         "Rejeicao: Solicitada resposta assincrona para Lote com somente 1 (uma) NFC-e"},
        {"one NFC-e the receipt way in 3.10", NfeLayout::V310, {first.xml}, false, 103,
         "Lote recebido com sucesso"},
        {"two notes the receipt way in 4.00", NfeLayout::V400, {first.xml, second.xml}, false, 103,
         "Lote recebido com sucesso"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SefazAuthority authority;
        const QByteArray batch = NfeXmlWriter(c.layout).writeBatch(c.notes, 1, c.synchronous);

        const QByteArray answer = authority.receiveLot(c.layout, batch, std::nullopt);

        EXPECT_TRUE(answer.contains(QByteArray("<cStat>") + QByteArray::number(c.cStat) + "</cStat>"))
            << answer.toStdString();
        EXPECT_TRUE(answer.contains(QByteArray("<xMotivo>") + c.xMotivo + "</xMotivo>")) << answer.toStdString();
        EXPECT_EQ(answer.contains("<nRec>"), c.cStat == 103);
    }
}

} // namespace
} // namespace pdv
