/*
 * Follows notes issued while the local authority cannot be reached, or whose answer is lost, until
 * they are settled. Issuing offline finishes the sale and leaves the signed note in the pending
 * folder; the main window then shows a panel, and a click on it sends what is waiting. Success
 * puts the note among the issued ones and fills in the sale's protocol, while a failure must leave
 * file, sale and panel alone. The server's queued replies are used up in order, so a status reply
 * goes in before the one for the lot.
 */
#include "NfceWindowFixture.h"

#include "shell/frmPDV.h"
#include "fiscal/NfceContingency.h"
#include "fiscal/NfceSentNote.h"

#include <QCoreApplication>
#include <QFile>
#include <QPushButton>
#include <QTest>
#include <QTimer>

namespace pdv::test {
namespace {

// Offline issue while the local authority is down, and the later
// transmission of the pending note through the main window's panel.
class NfceContingencyTest : public NfceWindowTest {
protected:
    void SetUp() override
    {
        NfceWindowTest::SetUp();
        // A skip or failed ASSERT in the base leaves just the base's own method, so it has to be
        // asked about here before modules and service are used.
        if (IsSkipped() || HasFatalFailure())
            return;
        // The process id keeps the name apart from that of another test process running at the
        // same time.
        main = std::make_unique<frmPDV>(
            modules, *service, QStringLiteral("TfrmPDV-contingency-%1").arg(QCoreApplication::applicationPid()));
        // Shown as at start-up, without the login that would follow.
        main->show();
        main->tmrLogin()->stop();
    }

    void TearDown() override
    {
        // The window was given modules and service, so it goes before the base takes its own
        // things down.
        main.reset();
        NfceWindowTest::TearDown();
    }

    QString pendingFolder() const { return NfceContingency::pendingFolder(programFolder.path() + u'/'); }
    // Files only: a subfolder does not appear here, though ExisteContingencia counts it.
    QStringList pendingFiles() const { return QDir(pendingFolder()).entryList(QDir::Files); }
    // isHidden reads the panel's own state; isVisible would also depend on its parents being
    // shown.
    bool panelShown() const { return !main->pnlContingencia()->isHidden(); }

    // A sale issued with the authority down; its access key.
    QString issueOffline()
    {
        ringUpCashSale();
        // Down just for the issue. On return the authority answers again but has not seen the
        // note, which is the state a later click starts from.
        server->stop();
        EXPECT_TRUE(issue()) << dialogs.texts().join(u'|').toStdString();
        EXPECT_TRUE(server->start()) << server->error().toStdString();
        return saleRow()[3].toString();
    }

    // Replaced in the last test to stand for a restart of the program.
    std::unique_ptr<frmPDV> main;
};

TEST_F(NfceContingencyTest, WithTheAuthorityDownTheSaleFinishesOfflineAndItsNoteWaits)
{
    EXPECT_FALSE(panelShown());
    const QString key = issueOffline();

    // saleRow gives the state letter at 0, the protocol at 1, the receipt number at 2 and the key
    // at 3. Finished offline means E with neither protocol nor receipt.
    const QVariantList row = saleRow();
    EXPECT_EQ(row[0].toString(), QStringLiteral("E"));
    EXPECT_TRUE(row[1].isNull());
    EXPECT_TRUE(row[2].isNull());
    ASSERT_EQ(key.size(), 44);
    EXPECT_EQ(key.mid(34, 1), QStringLiteral("9"));  // tpEmis in the key
    EXPECT_EQ(server->authority().noteSituation(key), QString());

    ASSERT_EQ(pendingFiles(), QStringList{key + QStringLiteral("-nfe.xml")});
    QFile pending(pendingFolder() + u'/' + pendingFiles().first());
    ASSERT_TRUE(pending.open(QIODevice::ReadOnly));
    const QByteArray xml = pending.readAll();
    EXPECT_TRUE(xml.contains("<tpEmis>9</tpEmis>"));
    EXPECT_TRUE(xml.contains("<dhCont>"));
    EXPECT_TRUE(xml.contains("<xJust>"));
    EXPECT_TRUE(xml.contains("<Signature"));

    QFile printed(printerFile());
    ASSERT_TRUE(printed.open(QIODevice::ReadOnly));
    // Cut off before the accented letter, so the encoding sent to the printer does not matter.
    EXPECT_TRUE(printed.readAll().contains("EMITIDA EM CONTING"));

    EXPECT_TRUE(logged(QStringLiteral("Emitiu Nota")));
    EXPECT_FALSE(logged(QStringLiteral("Falha NFCe")));
    EXPECT_TRUE(dialogs.texts().isEmpty()) << dialogs.texts().join(u'|').toStdString();
    EXPECT_TRUE(window->ExisteContingencia());
    EXPECT_TRUE(panelShown());
}

TEST_F(NfceContingencyTest, AClickOnThePanelSendsThePendingNoteAndFillsItsSale)
{
    const QString key = issueOffline();
    ASSERT_TRUE(panelShown());
    dialogs.clear();

    // The sending is over before mouseClick returns, so the checks need no wait.
    QTest::mouseClick(main->pnlContingencia(), Qt::LeftButton);

    EXPECT_EQ(dialogs.texts(), QStringList{QStringLiteral("Notas Fiscais enviadas com sucesso")});
    EXPECT_FALSE(panelShown());
    EXPECT_TRUE(pendingFiles().isEmpty());
    EXPECT_EQ(server->authority().noteSituation(key), QStringLiteral("100"));

    const QVariantList row = saleRow();
    EXPECT_EQ(row[0].toString(), QStringLiteral("E"));
    const QString protocol = row[1].toString();
    EXPECT_FALSE(protocol.isEmpty());
    EXPECT_TRUE(row[2].toString().isEmpty()); // authorised at once: no receipt number
    EXPECT_EQ(row[3].toString(), key);  // printed with this key, sent with it

    QFile kept(programFolder.path() + QStringLiteral("/NFe/Emitidas/202612/") + key + QStringLiteral("-nfe.xml"));
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly)) << kept.fileName().toStdString();
    const QByteArray xml = kept.readAll();
    EXPECT_TRUE(xml.contains("<nfeProc"));
    // Sent later but still an offline note: the emission type stays 9, since the key already
    // printed contains it.
    EXPECT_TRUE(xml.contains("<tpEmis>9</tpEmis>"));
    EXPECT_TRUE(xml.contains("<nProt>" + protocol.toLatin1() + "</nProt>"));
}

// One pending note goes through both cases in turn, which works because a failed transmission
// leaves it pending.
TEST_F(NfceContingencyTest, ATransmissionThatFailsKeepsTheNoteAndTheSaleAsTheyWere)
{
    const struct {
        const char* name;
        bool down;
        std::optional<SefazReply> authorisation;  // after a status in operation
        QString messageStart;
    } cases[] = {
        {"authority still down", true, std::nullopt, QStringLiteral("Sem conexão com a internet")},
        {"note rejected", false, SefazReply::reject(539, QStringLiteral("Rejeicao: Duplicidade de NF-e")),
         QStringLiteral("A NFC-e ")},
    };
    const QString key = issueOffline();
    const QVariantList before = saleRow();
    const QStringList pending = pendingFiles();
    ASSERT_EQ(pending.size(), 1);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        dialogs.clear();
        if (c.down)
            server->stop();
        if (c.authorisation) {
            // The first reply answers the status query with a service in operation; without it the
            // rejection would be spent on that query and not on the note.
            server->queue(SefazReply{});
            server->queue(*c.authorisation);
        }

        QTest::mouseClick(main->pnlContingencia(), Qt::LeftButton);

        ASSERT_EQ(dialogs.texts().size(), 1) << dialogs.texts().join(u'|').toStdString();
        EXPECT_TRUE(dialogs.texts().first().startsWith(c.messageStart)) << dialogs.texts().first().toStdString();
        EXPECT_EQ(pendingFiles(), pending);
        EXPECT_EQ(saleRow(), before);
        EXPECT_TRUE(panelShown());
        // The folder does not even exist, as no note has been authorised in this test.
        EXPECT_FALSE(QDir(programFolder.path() + QStringLiteral("/NFe/Emitidas")).exists());
        if (c.down)
            ASSERT_TRUE(server->start()) << server->error().toStdString();
    }
    EXPECT_EQ(server->authority().noteSituation(key), QString());
}

// A subfolder is enough for ExisteContingencia, while TransmitirContingencia passes over it
// without a message and leaves it there.
TEST_F(NfceContingencyTest, AnythingInThePendingFolderCountsButOnlyFilesAreSent)
{
    EXPECT_FALSE(window->ExisteContingencia());
    ASSERT_TRUE(QDir().mkpath(pendingFolder() + QStringLiteral("/antigas")));
    EXPECT_TRUE(window->ExisteContingencia());

    window->TransmitirContingencia();
    EXPECT_TRUE(dialogs.texts().isEmpty()) << dialogs.texts().join(u'|').toStdString();
    EXPECT_TRUE(window->ExisteContingencia());
}

// The first click gets the note authorised but loses the answer, so the file stays pending. The
// second sends it again, is told 204 for its own key, and asks for the note's situation, after
// which the sale has its protocol.
TEST_F(NfceContingencyTest, APendingNoteWhoseAnswerWasLostIsTakenAsOursAtTheNextClick)
{
    const QString key = issueOffline();
    server->queue(SefazReply{});               // the status query
    server->queue(SefazReply::answerLost());   // the lot, received and judged
    dialogs.clear();
    QTest::mouseClick(main->pnlContingencia(), Qt::LeftButton);
    EXPECT_EQ(pendingFiles(), QStringList{key + QStringLiteral("-nfe.xml")});
    EXPECT_TRUE(panelShown());
    EXPECT_EQ(server->authority().noteSituation(key), QStringLiteral("100"));

    dialogs.clear();
    QTest::mouseClick(main->pnlContingencia(), Qt::LeftButton);

    EXPECT_EQ(dialogs.texts(), QStringList{QStringLiteral("Notas Fiscais enviadas com sucesso")});
    EXPECT_TRUE(pendingFiles().isEmpty());
    const QVariantList row = saleRow();
    EXPECT_FALSE(row[1].toString().isEmpty());
    EXPECT_EQ(row[3].toString(), key);
    // The note was sent twice, yet number 42 was authorised once.
    EXPECT_EQ(server->authority().authorisedNotesNumbered(42), 1);
    // The second send met the authority's duplicate of this very key.
    const QStringList answers = NfceSentNote::answers(programFolder.path() + u'/', key);
    ASSERT_FALSE(answers.isEmpty());
    // The last stored answer is that of the situation query; the 204 is looked for in all of them.
    EXPECT_TRUE(answers.last().endsWith(QLatin1String("-sit.xml"))) << answers.join(u' ').toStdString();
    bool duplicate = false;
    for (const QString& name : answers) {
        QFile answer(NfceSentNote::folder(programFolder.path() + u'/', key) + u'/' + name);
        duplicate = duplicate || (answer.open(QIODevice::ReadOnly) && answer.readAll().contains("<cStat>204</cStat>"));
    }
    EXPECT_TRUE(duplicate);
}

// Here the lot fails on a normal issue, so the sale stays in state A and awaits an answer instead
// of finishing offline. The click must settle the same key, and sends the note again just in the
// case where the authority holds nothing.
TEST_F(NfceContingencyTest, ANoteAwaitingAnAnswerIsListedOnThePanelFromStartAndSettledByAClick)
{
    const struct {
        const char* name;
        SefazReply lostReply;  // for the lot, after a status in operation
        int sendsOnClick;      // the same note again only when the authority never saw it
    } cases[] = {
        {"lot's answer lost after acceptance", SefazReply::answerLost(), 0},
        {"lot lost before the authority saw it", SefazReply::lost(), 1},
    };
    // The sales are numbered 61 and 62, so the count of authorised notes per number at the end
    // concerns one case.
    int number = 60;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString saleNumber = QString::number(++number).rightJustified(5, u'0');
        ringUp({{"CD_NFCE", saleNumber}}, {{rice, 2, 5.0, 10.0, {{"TX_UNIDADE", QStringLiteral("UN")}}}},
               {{Cash, 10.0}});
        server->queue(SefazReply{});
        server->queue(c.lostReply);
        EXPECT_FALSE(issue());
        ASSERT_TRUE(finished.last().awaitingAnswer) << finished.last().message.toStdString();
        const QString key = saleRow()[3].toString();
        ASSERT_EQ(key.size(), 44);

        // A fresh main window, as at the next start of the program.
        main = std::make_unique<frmPDV>(
            modules, *service, QStringLiteral("TfrmPDV-awaiting-%1").arg(QCoreApplication::applicationPid()));
        main->show();
        main->tmrLogin()->stop();
        ASSERT_TRUE(panelShown());
        EXPECT_EQ(main->pnlContingencia()->text(),
                  QStringLiteral("Existem Notas Fiscais aguardando transmissão (Clique aqui para enviar)\n"
                                 "Aguardando resposta da SEFAZ: NFC-e ")
                      + saleNumber);

        // Still no answer: nothing is sent, nothing changes.
        server->stop();
        dialogs.clear();
        QTest::mouseClick(main->pnlContingencia(), Qt::LeftButton);
        EXPECT_EQ(dialogs.texts(), QStringList{QStringLiteral("Sem conexão com a internet")});
        EXPECT_TRUE(panelShown());
        EXPECT_EQ(saleRow()[0].toString(), QStringLiteral("A"));
        ASSERT_TRUE(server->start()) << server->error().toStdString();

        dialogs.clear();
        const int requestsBefore = int(server->requests().size());
        QTest::mouseClick(main->pnlContingencia(), Qt::LeftButton);

        EXPECT_EQ(dialogs.texts(), QStringList{QStringLiteral("Notas Fiscais enviadas com sucesso")});
        EXPECT_FALSE(panelShown());
        // Other queries are requests too, so only paths ending in NfeAutorizacao after the click
        // count as sends.
        int sends = 0;
        const QList<SefazRequest> requests = server->requests();
        for (int i = requestsBefore; i < requests.size(); ++i)
            sends += requests[i].path.endsWith(QLatin1String("NfeAutorizacao")) ? 1 : 0;
        EXPECT_EQ(sends, c.sendsOnClick);
        const QVariantList row = saleRow();
        EXPECT_EQ(row[0].toString(), QStringLiteral("E"));
        EXPECT_FALSE(row[1].toString().isEmpty());
        EXPECT_EQ(row[3].toString(), key);
        EXPECT_EQ(server->authority().noteSituation(key), QStringLiteral("100"));
        EXPECT_EQ(server->authority().authorisedNotesNumbered(number), 1);
        // The folder is 20 plus the year and month in the key: 2612 at index 2 gives 202612.
        QFile kept(programFolder.path() + QStringLiteral("/NFe/Emitidas/20") + key.mid(2, 4) + u'/' + key
                   + QStringLiteral("-nfe.xml"));
        ASSERT_TRUE(kept.open(QIODevice::ReadOnly)) << kept.fileName().toStdString();
        EXPECT_TRUE(kept.readAll().contains("<nProt>" + row[1].toString().toLatin1() + "</nProt>"));
    }
}

} // namespace
} // namespace pdv::test
