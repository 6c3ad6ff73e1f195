#include "NfceNoteChecks.h"
#include "NfceWindowFixture.h"

#include "fiscal/NfceProcessedNote.h"
#include "fiscal/NfceSentNote.h"
#include "platform/nfe/NfeSchemaValidator.h"
#include "platform/text/Clock.h"
#include "sefaz/SefazSoap.h"

#include <QFile>

namespace pdv::test {
namespace {

QByteArray readAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The NFe element of an enviNFe request body, as sent.
QByteArray sentNote(const QByteArray& body)
{
    const qsizetype start = body.indexOf("<NFe");
    const qsizetype end = body.indexOf("</NFe>");
    return start < 0 || end < 0 ? QByteArray() : body.mid(start, end + 6 - start);
}

// A note sent to the local authority whose outcome goes missing in one way
// or another; every case must end, after as many attempts as it takes, with
// exactly one authorised note for the sale.
class NfceOutcomeTest : public NfceWindowTest {
protected:
    enum class Expect { Authorised, Awaiting, Rejected };

    // One press of "Emitir NFCe" on the same sale.
    struct Attempt {
        QList<SefazReply> replies;  // scripted for its requests, in order
        Expect expect;
        int sends;                  // lots sent (NfeAutorizacao) during it
        int consultations;          // consSitNFe asked during it
        bool authorityDown = false;
        int queriesInProcess = 0;   // 105 answers before the lot is processed
        int timeoutSeconds = 10;
    };
    struct Case {
        const char* name;
        QList<Attempt> attempts;
        // Only a rejected note may be replaced by a new one (same number).
        bool keyMayChange = false;
        // False when the lot's answer, the only one with its receipt, was lost.
        bool receiptKnown = true;
    };

    int requestsTo(NfeService service, int from) const
    {
        const QList<SefazRequest> requests = server->requests();
        int count = 0;
        for (int i = from; i < requests.size(); ++i)
            count += requests[i].path == SefazSoap::pathOf(service) ? 1 : 0;
        return count;
    }

    void useLayout(NfeLayout layout)
    {
        service->settings().note = settings(layout);
        service->settings().webService.layout = layout;
    }

    void run(const Case& c, NfeLayout layout, int number)
    {
        const QString saleNumber = QString::number(number).rightJustified(5, u'0');
        ringUp({{"CD_NFCE", saleNumber}}, {{rice, 2, 5.0, 10.0, {{"TX_UNIDADE", QStringLiteral("UN")}}}},
               {{Cash, 10.0}});
        QStringList keys;  // every key sent for this sale
        QList<QByteArray> sentBodies;
        for (int a = 0; a < c.attempts.size(); ++a) {
            const Attempt& attempt = c.attempts[a];
            SCOPED_TRACE(testing::Message() << "attempt " << a + 1);
            for (const SefazReply& reply : attempt.replies)
                server->queue(reply);
            server->authority().setQueriesInProcess(attempt.queriesInProcess);
            service->settings().webService.https.timeoutSeconds = attempt.timeoutSeconds;
            if (attempt.authorityDown)
                server->stop();
            const int requestsBefore = int(server->requests().size());
            const int finishedBefore = int(finished.size());

            ASSERT_TRUE(window->btnEmitirClick(window->btnEmitir()));
            ASSERT_TRUE(waitForIssue(finishedBefore));
            const NfceIssueResult& result = finished.last();

            if (attempt.authorityDown)
                ASSERT_TRUE(server->start()) << server->error().toStdString();
            server->authority().setQueriesInProcess(0);
            EXPECT_EQ(result.authorised, attempt.expect == Expect::Authorised) << result.message.toStdString();
            EXPECT_EQ(result.awaitingAnswer, attempt.expect == Expect::Awaiting) << result.message.toStdString();
            EXPECT_EQ(requestsTo(NfeService::Autorizacao, requestsBefore), attempt.sends);
            EXPECT_EQ(requestsTo(NfeService::ConsultaProtocolo, requestsBefore), attempt.consultations);
            // No attempt issues offline: a sent note is never replaced by another.
            EXPECT_FALSE(result.offline);

            const QVariantList row = saleRow();
            EXPECT_EQ(row[4].toString(), saleNumber);
            const QString key = row[3].toString();
            if (attempt.expect == Expect::Rejected) {
                EXPECT_TRUE(row[3].isNull()) << "a rejected key is forgotten";
                EXPECT_EQ(row[0].toString(), QStringLiteral("A"));
            } else {
                ASSERT_EQ(key.size(), 44);
                if (!keys.contains(key))
                    keys << key;
            }
            if (attempt.expect == Expect::Awaiting) {
                EXPECT_EQ(row[0].toString(), QStringLiteral("A"));
                EXPECT_TRUE(row[1].isNull());
                EXPECT_TRUE(result.message.startsWith(QStringLiteral("A NFC-e nº %1 foi enviada à SEFAZ, mas a "
                                                                     "resposta não chegou")
                                                          .arg(saleNumber)))
                    << result.message.toStdString();
            }
        }
        const QList<SefazRequest> requests = server->requests();
        for (const SefazRequest& request : requests)
            if (request.path == SefazSoap::pathOf(NfeService::Autorizacao)
                && request.body.contains(QByteArray("<nNF>") + QByteArray::number(number) + "</nNF>"))
                sentBodies << sentNote(request.body);

        // Exactly one authorised note, on the sale, kept.
        ASSERT_TRUE(finished.last().authorised);
        const QVariantList row = saleRow();
        const QString key = row[3].toString();
        EXPECT_EQ(row[0].toString(), QStringLiteral("E"));
        const QString protocol = row[1].toString();
        EXPECT_FALSE(protocol.isEmpty());
        EXPECT_EQ(!row[2].toString().isEmpty(), c.receiptKnown) << "the lot's receipt";
        EXPECT_EQ(server->authority().noteSituation(key), QStringLiteral("100"));
        EXPECT_EQ(server->authority().authorisedNotesNumbered(number), 1);
        if (!c.keyMayChange)
            EXPECT_EQ(keys, QStringList{key}) << "same key on every attempt";

        const QByteArray processed = readAll(
            NfceIssuedNotePath(programFolder.path() + u'/', Clock::instance().today(), key));
        EXPECT_TRUE(processed.contains("<nfeProc")) << "nfeProc kept";
        EXPECT_TRUE(processed.contains("<nProt>" + protocol.toLatin1() + "</nProt>"));

        // Every key sent left its signed note and the authority's answers
        // on disk, and a note sent twice went byte for byte the same.
        for (const QString& sentKey : std::as_const(keys)) {
            const QByteArray signedNote = readAll(NfceSentNote::notePath(programFolder.path() + u'/', sentKey));
            ASSERT_FALSE(signedNote.isEmpty()) << sentKey.toStdString();
            EXPECT_FALSE(NfceSentNote::answers(programFolder.path() + u'/', sentKey).isEmpty());
            QString output;
            EXPECT_TRUE(NfceNoteChecks(signedNote).xmlsec1Verifies(TestCertificateSet::shared().modern.certificatePem,
                                                                   &output))
                << output.toStdString();
            EXPECT_TRUE(xmllintValidates(signedNote,
                                         nfeSchemaPackage(layout) + u'/'
                                             + NfeSchemaValidator::rootFileName(NfeSchemaKind::Nfe, layout),
                                         &output))
                << output.toStdString();
        }
        if (!c.keyMayChange)
            for (const QByteArray& body : std::as_const(sentBodies))
                EXPECT_EQ(body, sentBodies.first()) << "the same signed note every time";
    }
};

TEST_F(NfceOutcomeTest, EveryLostOrLateAnswerEndsWithOneAuthorisedNotePerSale)
{
    // The status and the lot answered; the answers to all twenty receipt
    // queries lost (the authority judged the lot at once).
    Attempt lostReceipt{{SefazReply{}, SefazReply{}}, Expect::Awaiting, 1, 0};
    for (int query = 0; query < 20; ++query)
        lostReceipt.replies << SefazReply::answerLost();
    const auto consultOnly = Attempt{{}, Expect::Authorised, 0, 1};
    const Case cases[] = {
        {"answer of the lot lost after it was accepted",
         {{{SefazReply{}, SefazReply::answerLost()}, Expect::Awaiting, 1, 0}, consultOnly},
         false,
         false},
        {"answers of all twenty receipt queries lost", {lostReceipt, consultOnly}},
        {"lot still in process at all twenty receipt queries",
         {{{}, Expect::Awaiting, 1, 0, false, 20}, consultOnly}},
        {"a receipt query timed out, the next one answered",
         {{{SefazReply{}, SefazReply{}, SefazReply::hang()}, Expect::Authorised, 1, 0, false, 0, 1}}},
        {"note lost before the authority saw it: the same note goes again",
         {{{SefazReply{}, SefazReply::lost()}, Expect::Awaiting, 1, 0}, {{}, Expect::Authorised, 1, 1}}},
        {"duplicate of our own key: its protocol is taken",
         {lostReceipt,
          {{SefazReply::reject(217, QStringLiteral("Rejeicao: NF-e nao consta na base de dados da SEFAZ"))},
           Expect::Authorised, 1, 2}}},
        {"authority down, then up",
         {lostReceipt, {{}, Expect::Awaiting, 0, 0, true}, consultOnly}},
        {"note rejected: a new note with the same number",
         {{{SefazReply{}, SefazReply::reject(778, QStringLiteral("Rejeicao: Informado NCM inexistente"))},
           Expect::Rejected, 1, 0},
          {{}, Expect::Authorised, 1, 0}},
         true},
    };
    // These are the receipt's cases: the authority answers every lot with a
    // receipt, as one may when it cannot process a lot at once.
    server->authority().setSynchronousService(SefazAuthority::Synchronous::ReceiptInstead);
    int number = 100;
    for (const NfeLayout layout : {NfeLayout::V400, NfeLayout::V310}) {
        useLayout(layout);
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << nfeLayoutVersion(layout).toStdString() << ": " << c.name);
            run(c, layout, ++number);
        }
    }
}

// The same promise when the authority answers the lot at once (4.00): an
// answer that does not come is an unknown outcome too, settled by asking
// before anything is sent again. No receipt exists for such a note.
TEST_F(NfceOutcomeTest, ASynchronousSendWithoutAnAnswerIsAskedForBeforeSendingAgain)
{
    const auto consultOnly = Attempt{{}, Expect::Authorised, 0, 1};
    const Case cases[] = {
        {"authorised at once", {{{}, Expect::Authorised, 1, 0}}, false, false},
        {"answer lost after the note was judged",
         {{{SefazReply{}, SefazReply::answerLost()}, Expect::Awaiting, 1, 0}, consultOnly},
         false,
         false},
        {"note lost before the authority saw it: the same note goes again",
         {{{SefazReply{}, SefazReply::lost()}, Expect::Awaiting, 1, 0}, {{}, Expect::Authorised, 1, 1}},
         false,
         false},
        // The server lists a request when it answers: the hung one never is.
        {"no answer in time: asked, unknown, the same note goes again",
         {{{SefazReply{}, SefazReply::hang()}, Expect::Awaiting, 0, 0, false, 0, 2}, {{}, Expect::Authorised, 1, 1}},
         false,
         false},
        {"note rejected in the answer: a new note with the same number",
         {{{SefazReply{}, SefazReply::reject(778, QStringLiteral("Rejeicao: Informado NCM inexistente"))},
           Expect::Rejected, 1, 0},
          {{}, Expect::Authorised, 1, 0}},
         true,
         false},
    };
    useLayout(NfeLayout::V400);
    int number = 300;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        run(c, NfeLayout::V400, ++number);
    }
    for (const SefazRequest& request : server->requests())
        EXPECT_NE(request.path, SefazSoap::pathOf(NfeService::RetAutorizacao)) << "no receipt to query";
}

} // namespace
} // namespace pdv::test
