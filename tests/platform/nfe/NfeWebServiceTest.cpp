/*
 * Drives NfeWebService against a local server that plays the tax authority, and checks what the
 * caller reads back. Notes, voidings and cancellations are built and signed by documents(), sent
 * through a service made from serviceSettings(), and answered from the state the server holds, so
 * a later call in a test sees the effect of an earlier one. Tests that need an unusual answer
 * queue it, or set how long a lot stays in process, before the call. An answer that refuses is
 * kept apart from a failure to get an answer: the first has a cStat, the second a failure kind.
 */
#include "NfeWebServiceTestServer.h"

#include "platform/nfe/NfeSchemaValidator.h"
#include "platform/nfe/NfeWebService.h"
#include "platform/nfe/SoapEnvelope.h"
#include "platform/nfe/XmlSignature.h"

#include "TestCertificates.h"

#include <QFile>

#include <gtest/gtest.h>

namespace pdv {
namespace {

using test::SefazReply;
using test::SignedTestDocument;

// Matches the path exactly and counts what the server has recorded since it was made, so the
// number covers earlier calls of the same test as well.
int requestsTo(const test::LocalSefazServer& server, const QString& path)
{
    int count = 0;
    for (const test::SefazRequest& request : server.requests())
        count += request.path == path ? 1 : 0;
    return count;
}


class NfeWebServiceTest : public test::NfeWebServiceTestServer {
protected:
    // Authorises note `number` with code `code`; the note's signed XML goes
    // to `note` when asked for.
    NfeWebServiceResult authorise(int number, int code, SignedTestDocument* note = nullptr)
    {
        // EXPECT is used because this function returns a value and an ASSERT works only in
        // functions returning void. A note that could not be built is reported, and the call then
        // goes on.
        const SignedTestDocument document = documents().note(number, code);
        EXPECT_FALSE(document.xml.isEmpty()) << document.error.toStdString();
        if (note)
            *note = document;
        return NfeWebService(serviceSettings()).authorise(document.xml, QStringLiteral("1"));
    }
};

TEST_F(NfeWebServiceTest, StatusIsReadBackInBothLayouts)
{
    // Both layouts talk to the same server, so its list holds the requests of both passes when it
    // is read after the loop.
    for (NfeLayout layout : {NfeLayout::V310, NfeLayout::V400}) {
        SCOPED_TRACE(nfeLayoutVersion(layout).toStdString());
        const NfeWebServiceResult result = NfeWebService(serviceSettings(layout)).status();

        ASSERT_TRUE(result.answered()) << result.detail.toStdString();
        EXPECT_TRUE(result.accepted);
        EXPECT_EQ(result.cStat, 107);
        EXPECT_EQ(result.xMotivo, QStringLiteral("Servico em Operacao"));
        EXPECT_FALSE(result.dhRecbto.isEmpty());
        EXPECT_TRUE(result.answerXml.startsWith("<retConsStatServ"));
        EXPECT_TRUE(result.message.isEmpty());
    }
    // The server notes a reason when it refuses a request. Checking this list catches an envelope
    // it objected to, whatever the client made of the reply.
    for (const test::SefazRequest& request : server->requests())
        EXPECT_TRUE(request.refusal.isEmpty()) << request.refusal.toStdString();
}

TEST_F(NfeWebServiceTest, StatusOtherThanInOperationIsAnsweredButNotAccepted)
{
    // The queued reply is used for the next request, so it must be in place before status() is
    // called.
    server->queue(SefazReply::reject(109, QStringLiteral("Servico Paralisado sem Previsao")));

    const NfeWebServiceResult result = NfeWebService(serviceSettings()).status();

    EXPECT_TRUE(result.answered());
    EXPECT_FALSE(result.accepted);
    EXPECT_EQ(result.cStat, 109);
    // For an answer that is not accepted, the message is the code and the reason joined by " - ";
    // for an accepted one it is empty, as the previous test checks.
    EXPECT_EQ(result.message, QStringLiteral("109 - Servico Paralisado sem Previsao"));
}

TEST_F(NfeWebServiceTest, AuthorisationQueriesTheReceiptUntilTheLotIsProcessed)
{
    // One query will find the lot still in process. The client therefore has to ask twice, which
    // the counts at the end confirm.
    server->authority().setQueriesInProcess(1);
    SignedTestDocument note;

    const NfeWebServiceResult result = authorise(17, 4321, &note);

    ASSERT_TRUE(result.answered()) << result.detail.toStdString();
    EXPECT_TRUE(result.accepted) << result.message.toStdString();
    EXPECT_EQ(result.cStat, 100);
    EXPECT_EQ(result.xMotivo, QStringLiteral("Autorizado o uso da NF-e"));
    EXPECT_EQ(result.nRec.size(), 15);
    EXPECT_EQ(result.nProt.size(), 15);
    EXPECT_FALSE(result.dhRecbto.isEmpty());
    // The key read back must be that of the note sent, and the digest must equal the one computed
    // from our own signed text. Together they tie the protocol to this exact document.
    EXPECT_EQ(result.chNFe, note.id);
    EXPECT_EQ(result.digVal, XmlSignature::digestValue(QString::fromUtf8(note.xml)).text);
    EXPECT_TRUE(result.protocolXml.startsWith("<protNFe"));
    EXPECT_TRUE(result.protocolXml.contains(result.nProt.toUtf8()));
    EXPECT_TRUE(result.answerXml.contains("<retConsReciNFe"));
    // One lot, one "105 Lote em processamento", then the result.
    EXPECT_EQ(requestsTo(*server, QStringLiteral("/NfeAutorizacao")), 1);
    EXPECT_EQ(requestsTo(*server, QStringLiteral("/NfeRetAutorizacao")), 2);
    EXPECT_EQ(server->authority().noteSituation(note.id), QStringLiteral("100"));
}

TEST_F(NfeWebServiceTest, EachExchangeIsReportedBeforeItStarts)
{
    server->authority().setQueriesInProcess(1);
    NfeWebServiceSettings settings = serviceSettings();
    QList<NfeService> reported;
    // Starts at -1 so that a callback that never ran cannot be mistaken for one that ran when the
    // server had seen 0 requests.
    int requestsBefore = -1;  // what the server had seen when the first report came
    // The callback captures local variables by reference, so the services using these settings
    // must not outlive this test body. It has to be set before the services are made from the
    // settings.
    settings.beforeCall = [&](NfeService service) {
        if (reported.isEmpty())
            requestsBefore = int(server->requests().size());
        reported << service;
    };
    const SignedTestDocument note = documents().note(18, 4321);
    ASSERT_FALSE(note.xml.isEmpty()) << note.error.toStdString();

    ASSERT_TRUE(NfeWebService(settings).status().accepted);
    ASSERT_TRUE(NfeWebService(settings).authorise(note.xml, QStringLiteral("1")).accepted);

    EXPECT_EQ(requestsBefore, 0);
    // Receipt queries are reported one by one: the lot is in process for one query, so
    // RetAutorizacao appears twice after the single Autorizacao.
    EXPECT_EQ(reported, (QList<NfeService>{NfeService::StatusServico, NfeService::Autorizacao,
                                           NfeService::RetAutorizacao, NfeService::RetAutorizacao}));
}

// What the issue keeps: the signed note with the protocol as read back.
TEST_F(NfeWebServiceTest, AuthorisedNoteAndItsProtocolMakeAValidProcessedNote)
{
    SignedTestDocument note;
    const NfeWebServiceResult result = authorise(19, 5, &note);
    ASSERT_TRUE(result.accepted) << result.message.toStdString();

    // The protocol is put in exactly as the service returned it, so the schema check also shows
    // that it was cut out of the answer as a complete element. The version written here has to
    // match the layout of the note.
    const QByteArray processed =
        "<nfeProc xmlns=\"http://www.portalfiscal.inf.br/nfe\" versao=\"3.10\">"
        + SoapEnvelope::bareElement(note.xml) + result.protocolXml + "</nfeProc>";

    const NfeValidation validation =
        NfeSchemaValidator(QStringLiteral(PDV_NFE_SCHEMA_DIR "/PL_008i2"))
            .validate(processed, NfeSchemaKind::ProcNfe, NfeLayout::V310);
    EXPECT_TRUE(validation.valid) << validation.messages.join(QLatin1Char('\n')).toStdString();
}

TEST_F(NfeWebServiceTest, LotStillInProcessAfterTheAttemptsKeepsItsReceipt)
{
    // The number of queries in process equals the number of attempts, so all three are answered
    // with 105 and the client gives up. The later query is the fourth and finds the lot processed.
    server->authority().setQueriesInProcess(3);
    NfeWebServiceSettings settings = serviceSettings();
    settings.receiptAttempts = 3;
    const SignedTestDocument note = documents().note(18, 1);

    const NfeWebServiceResult result =
        NfeWebService(settings).authorise(note.xml, QStringLiteral("1"));

    EXPECT_TRUE(result.answered());
    EXPECT_FALSE(result.accepted);
    EXPECT_EQ(result.cStat, 105);
    EXPECT_EQ(result.xMotivo, QStringLiteral("Lote em processamento"));
    EXPECT_FALSE(result.nRec.isEmpty());
    // The receipt appears in the message too, since it is what a user needs to follow the lot up.
    EXPECT_TRUE(result.message.contains(result.nRec)) << result.message.toStdString();
    EXPECT_EQ(requestsTo(*server, QStringLiteral("/NfeRetAutorizacao")), 3);

    // The lot can be asked for later by its receipt.
    const NfeWebServiceResult later = NfeWebService(settings).queryReceipt(result.nRec, note.id);
    // The note's id is passed along with the receipt, and the result must be about that note.
    EXPECT_TRUE(later.accepted) << later.message.toStdString();
    EXPECT_EQ(later.chNFe, note.id);
}

TEST_F(NfeWebServiceTest, DuplicateNumberWithAnotherKeyIsRejectedWith539)
{
    SignedTestDocument first;
    // The first note has to be accepted for its number to be taken. The second uses number 25
    // again with another code, which gives it a different access key.
    ASSERT_TRUE(authorise(25, 1111, &first).accepted);

    SignedTestDocument second;
    const NfeWebServiceResult result = authorise(25, 2222, &second);

    EXPECT_TRUE(result.answered());
    EXPECT_FALSE(result.accepted);
    EXPECT_EQ(result.cStat, 539);
    EXPECT_TRUE(result.xMotivo.startsWith(
        QStringLiteral("Rejeicao: Duplicidade de NF-e, com diferenca na Chave de Acesso")));
    // Two keys are involved: the reason names the note that already holds the number, while chNFe
    // stays with the note just sent.
    EXPECT_TRUE(result.xMotivo.contains(first.id));
    EXPECT_EQ(result.chNFe, second.id);
    EXPECT_TRUE(result.nProt.isEmpty());
    EXPECT_EQ(result.message, QStringLiteral("539 - ") + result.xMotivo);
}

TEST_F(NfeWebServiceTest, TamperedNoteIsRejectedForItsSignature)
{
    SignedTestDocument note = documents().note(30, 1);
    // The price is changed after signing and is still a valid price, so the document keeps its
    // form and only the digest no longer matches. The text searched for must occur in the note, or
    // nothing would be changed.
    note.xml.replace("<vUnCom>10.00</vUnCom>", "<vUnCom>1.00</vUnCom>");

    const NfeWebServiceResult result =
        NfeWebService(serviceSettings()).authorise(note.xml, QStringLiteral("1"));

    EXPECT_FALSE(result.accepted);
    EXPECT_EQ(result.cStat, 297);
    // An empty situation means the authority recorded nothing, so the number is not used up by a
    // rejected note.
    EXPECT_TRUE(server->authority().noteSituation(note.id).isEmpty());
}

TEST_F(NfeWebServiceTest, LotFailingItsSchemaIsRejectedWithoutAReceipt)
{
    // The callback removes a required element from the note's text. The rejection then concerns
    // the lot itself, so there is no receipt and the client must not go on to query one.
    const SignedTestDocument note = documents().note(31, 1, [](QString xml) {
        return xml.remove(QStringLiteral("<natOp>VENDA</natOp>"));
    });

    const NfeWebServiceResult result =
        NfeWebService(serviceSettings()).authorise(note.xml, QStringLiteral("1"));

    EXPECT_TRUE(result.answered());
    EXPECT_FALSE(result.accepted);
    EXPECT_EQ(result.cStat, 225);
    EXPECT_TRUE(result.nRec.isEmpty());
    EXPECT_EQ(requestsTo(*server, QStringLiteral("/NfeRetAutorizacao")), 0);
}

TEST_F(NfeWebServiceTest, ConsultationReadsTheProtocolOfAnAuthorisedNote)
{
    SignedTestDocument note;
    const NfeWebServiceResult authorised = authorise(40, 7, &note);
    ASSERT_TRUE(authorised.accepted);

    const NfeWebServiceResult result = NfeWebService(serviceSettings()).consult(note.id);

    EXPECT_TRUE(result.accepted);
    EXPECT_EQ(result.cStat, 100);
    EXPECT_EQ(result.chNFe, note.id);
    // Consulting must find the protocol given at authorisation and not issue a new one, so number
    // and digest are compared with the first result.
    EXPECT_EQ(result.nProt, authorised.nProt);
    EXPECT_EQ(result.digVal, authorised.digVal);
    EXPECT_TRUE(result.protocolXml.contains(authorised.nProt.toUtf8()));
}

TEST_F(NfeWebServiceTest, ConsultationOfAnUnknownNoteIsAnsweredButNotAccepted)
{
    // The note is built but never sent, so its key is well formed and unknown to the server.
    const SignedTestDocument note = documents().note(41, 7);

    const NfeWebServiceResult result = NfeWebService(serviceSettings()).consult(note.id);

    EXPECT_TRUE(result.answered());
    EXPECT_FALSE(result.accepted);
    EXPECT_EQ(result.cStat, 217);
    EXPECT_TRUE(result.nProt.isEmpty());
}

TEST_F(NfeWebServiceTest, VoidingReadsBackItsProtocol)
{
    const SignedTestDocument voiding = documents().voiding(50, 52);
    // An empty text means building or signing failed; stopping here shows that reason instead of a
    // confusing rejection from the server.
    ASSERT_FALSE(voiding.xml.isEmpty()) << voiding.error.toStdString();

    const NfeWebServiceResult result = NfeWebService(serviceSettings()).voidNumbers(voiding.xml);

    ASSERT_TRUE(result.answered()) << result.detail.toStdString();
    EXPECT_TRUE(result.accepted) << result.message.toStdString();
    EXPECT_EQ(result.cStat, 102);
    EXPECT_EQ(result.nProt.size(), 15);
    EXPECT_FALSE(result.dhRecbto.isEmpty());
    EXPECT_TRUE(result.protocolXml.startsWith("<retInutNFe"));

    // A voided number can no longer be authorised.
    EXPECT_EQ(authorise(51, 1).cStat, 206);
}

TEST_F(NfeWebServiceTest, VoidingAUsedNumberIsRejected)
{
    ASSERT_TRUE(authorise(60, 1).accepted);
    // Only 60 has been used, in the middle of 59 to 61, and that is enough for the whole range to
    // be refused.
    const SignedTestDocument voiding = documents().voiding(59, 61);

    const NfeWebServiceResult result = NfeWebService(serviceSettings()).voidNumbers(voiding.xml);

    EXPECT_FALSE(result.accepted);
    EXPECT_EQ(result.cStat, 241);
    EXPECT_EQ(result.xMotivo, QStringLiteral("Rejeicao: Um numero da faixa ja foi utilizado"));
}

TEST_F(NfeWebServiceTest, CancellationEventIsRegisteredAndTheNoteIsCancelled)
{
    SignedTestDocument note;
    const NfeWebServiceResult authorised = authorise(70, 1, &note);
    ASSERT_TRUE(authorised.accepted);
    // The cancellation must quote the protocol of the authorisation, so the note is authorised
    // first and its nProt passed on.
    const SignedTestDocument event = documents().cancellation(note.id, authorised.nProt);
    ASSERT_FALSE(event.xml.isEmpty()) << event.error.toStdString();

    const NfeWebServiceResult result =
        NfeWebService(serviceSettings()).sendEvent(event.xml, QStringLiteral("1"));

    ASSERT_TRUE(result.answered()) << result.detail.toStdString();
    EXPECT_TRUE(result.accepted) << result.message.toStdString();
    EXPECT_EQ(result.cStat, 135);
    EXPECT_EQ(result.chNFe, note.id);
    EXPECT_EQ(result.nProt.size(), 15);
    // The event gets a protocol of its own. A client that read back the note's number by mistake
    // would fail here.
    EXPECT_NE(result.nProt, authorised.nProt);
    EXPECT_FALSE(result.dhRecbto.isEmpty());
    EXPECT_TRUE(result.protocolXml.startsWith("<retEvento"));

    const NfeWebServiceResult consulted = NfeWebService(serviceSettings()).consult(note.id);
    EXPECT_EQ(consulted.cStat, 101);
    // Consulting a cancelled note succeeds as an exchange, but `accepted` is false: it speaks of
    // the note being authorised, not of the query having worked.
    EXPECT_FALSE(consulted.accepted);
}

TEST_F(NfeWebServiceTest, CancellationWithAnotherProtocolIsRejected)
{
    SignedTestDocument note;
    ASSERT_TRUE(authorise(71, 1, &note).accepted);
    // The protocol is well formed but is not the one this note received, so the refusal is about
    // the mismatch. The note must stay authorised, with situation 100.
    const SignedTestDocument event = documents().cancellation(note.id, "333000000000999");

    const NfeWebServiceResult result =
        NfeWebService(serviceSettings()).sendEvent(event.xml, QStringLiteral("1"));

    EXPECT_FALSE(result.accepted);
    EXPECT_EQ(result.cStat, 222);
    EXPECT_TRUE(result.nProt.isEmpty());
    EXPECT_EQ(server->authority().noteSituation(note.id), QStringLiteral("100"));
}

TEST_F(NfeWebServiceTest, SignedAnswersCarryTheAuthoritysSignature)
{
    // Any RSA certificate serves as the authority's: the shared set's other one.
    const test::TestCertificateSet& set = test::TestCertificateSet::shared();
    QFile pkcs12(set.otherPasswordFile);
    ASSERT_TRUE(pkcs12.open(QIODevice::ReadOnly));
    test::LocalSefazServerOptions options = serverOptions();
    options.answerSigner = Certificate::fromPkcs12(pkcs12.readAll(), set.otherPassword).certificate;
    // Without a certificate the option would stay empty, so the test stops here rather than
    // failing later over a missing signature.
    ASSERT_TRUE(options.answerSigner.has_value());
    // The signer is a constructor option, so the fixture's server is replaced by a new one that
    // must be started again. authorise() asks for its settings after this point.
    server = std::make_unique<test::LocalSefazServer>(options);
    ASSERT_TRUE(server->start());

    const NfeWebServiceResult result = authorise(80, 1);

    ASSERT_TRUE(result.accepted) << result.message.toStdString();
    EXPECT_TRUE(result.protocolXml.contains("<Signature"));
    // The signature is checked on the extracted protocol and not on the whole answer, so cutting
    // it out must preserve everything the signature covers.
    const XmlSignatureResult verified = XmlSignature::verify(QString::fromUtf8(result.protocolXml));
    EXPECT_TRUE(verified.ok) << verified.detail.toStdString();
}

// Failures of the transport reach the caller as the service's failure kinds,
// so that the issue can fall back to contingency.
TEST_F(NfeWebServiceTest, ServiceThatIsDownIsAFailureNotAnAnswer)
{
    // With the server stopped there is nobody to answer, so the result must carry a failure kind
    // and a message instead of a cStat.
    server->stop();

    const NfeWebServiceResult result = NfeWebService(serviceSettings()).status();

    EXPECT_EQ(result.failure, NfeWebServiceFailure::CouldNotConnect);
    EXPECT_FALSE(result.answered());
    EXPECT_FALSE(result.accepted);
    EXPECT_FALSE(result.message.isEmpty());
}

TEST_F(NfeWebServiceTest, ReceiptQueryThatTimesOutKeepsTheReceipt)
{
    NfeWebServiceSettings settings = serviceSettings();
    // Keeps the wait to about one second. With a single attempt there is no further query after
    // the timeout that could fetch the result.
    settings.https.timeoutSeconds = 1;
    settings.receiptAttempts = 1;
    // Replies are taken in order. The empty entry uses up the turn of the lot itself, so that the
    // hanging reply falls on the receipt query.
    server->queue({});             // the lot is received
    server->queue(SefazReply::hang()); // its result never comes
    const SignedTestDocument note = documents().note(90, 1);

    const NfeWebServiceResult result = NfeWebService(settings).authorise(note.xml, "1");

    EXPECT_EQ(result.failure, NfeWebServiceFailure::TimedOut);
    // The lot had already been delivered when the query failed. Keeping the receipt lets the
    // caller ask again through queryReceipt instead of sending the note twice.
    EXPECT_FALSE(result.nRec.isEmpty());
    EXPECT_EQ(result.chNFe, note.id);
}

TEST_F(NfeWebServiceTest, StateWithoutAnAuthoriserIsAFailureWithoutANetworkCall)
{
    NfeWebServiceSettings settings = serviceSettings();
    settings.state = QStringLiteral("MS"); // no NFC-e authoriser in 3.10
    // The overrides point the services at the local server. They are cleared so that the address
    // has to be found from the state.
    settings.addressOverrides.clear();

    const NfeWebServiceResult result = NfeWebService(settings).status();

    EXPECT_EQ(result.failure, NfeWebServiceFailure::NoAddress);
    EXPECT_TRUE(result.message.contains(QLatin1String("MS")));
}

TEST_F(NfeWebServiceTest, ServerRefusingTheEnvelopeIsAnHttpFailureWithItsReason)
{
    // A voiding in the wrong message slot: the server's SOAP check refuses it.
    NfeWebServiceSettings settings = serviceSettings();
    // Sends the voiding service to the status service's address, so a correct message arrives
    // where another kind is expected.
    settings.addressOverrides.insert(QStringLiteral("NfeInutilizacao"),
                                     server->address(NfeService::StatusServico));
    const SignedTestDocument voiding = documents().voiding(95, 95);

    const NfeWebServiceResult result = NfeWebService(settings).voidNumbers(voiding.xml);

    EXPECT_EQ(result.failure, NfeWebServiceFailure::HttpStatus);
    // The server's explanation goes into `detail`, so an HTTP error can still be diagnosed from
    // the result alone.
    EXPECT_TRUE(result.detail.contains(QLatin1String("SOAP fault"))) << result.detail.toStdString();
}

} // namespace
} // namespace pdv
