#include "NfceWindowFixture.h"

#include "fiscal/NfceSentNote.h"
#include "fiscal/NfceProcessedNote.h"
#include "sefaz/SefazSoap.h"

#include <QProcess>
#include <QSettings>

namespace pdv::test {
namespace {

// A point of sale killed while its NFC-e is out: a worker process issues
// the sale's note and dies (SIGKILL) once the authority has received and
// authorised it and its answer to the lot has been kept; this process then
// opens the database as the next run of the program would. The embedded
// engine holds a database for one process at a time, so this process
// detaches before the worker runs and attaches again after it died.
class KilledNfceIssueTest : public NfceWindowTest {
protected:
    // Where the worker finds the note's settings and the local authority.
    QString writeWorkerSettings(NfeLayout layout)
    {
        const QString path = programFolder.path() + QStringLiteral("/worker.ini");
        QSettings ini(path, QSettings::IniFormat);
        const NfceNoteSettings note = settings(layout);
        ini.setValue(QStringLiteral("layout"), nfeLayoutVersion(layout));
        ini.setValue(QStringLiteral("csc"), note.csc);
        ini.setValue(QStringLiteral("cscId"), note.cscId);
        ini.setValue(QStringLiteral("certificateFolder"), note.certificateFolder);
        ini.setValue(QStringLiteral("certificateSerial"), note.certificateSerial);
        ini.setValue(QStringLiteral("certificatePassword"), note.certificatePassword);
        ini.setValue(QStringLiteral("schemasFolder"), note.schemasFolder);
        ini.setValue(QStringLiteral("caFile"), LocalSefazCertificates::shared().caCertificate);
        for (const NfeService service : {NfeService::StatusServico, NfeService::Autorizacao,
                                         NfeService::RetAutorizacao, NfeService::ConsultaProtocolo})
            ini.setValue(QStringLiteral("address/") + nfeServiceName(service), server->address(service));
        ini.sync();
        return path;
    }

    ::testing::AssertionResult killWorkerAfterSending(const QVariant& sale, const QString& settingsFile)
    {
        sistema->connection().close();
        QProcess worker;
        worker.start(QStringLiteral(PDV_NFCE_WORKER),
                     {db->path(), sale.toString(), programFolder.path(), settingsFile});
        const bool ended = worker.waitForFinished(120000);
        const QString out = QString::fromLocal8Bit(worker.readAllStandardOutput()).trimmed();
        const QString err = QString::fromLocal8Bit(worker.readAllStandardError()).trimmed();
        if (!sistema->connection().open())
            return ::testing::AssertionFailure() << "database not opened again";
        if (!ended)
            return ::testing::AssertionFailure() << "worker did not end";
        if (worker.exitStatus() != QProcess::CrashExit || out != QStringLiteral("killed after sending"))
            return ::testing::AssertionFailure() << "worker exit code " << worker.exitCode() << ", output \""
                                                 << out.toStdString() << "\", errors \"" << err.toStdString() << '"';
        return ::testing::AssertionSuccess();
    }
};

TEST_F(KilledNfceIssueTest, ANoteSentByAProgramThatDiedIsSettledOnTheNextRunWithoutSendingItAgain)
{
    const struct {
        NfeLayout layout;
        bool atStart;  // asked about by the next run's start, or by a click on the panel
        int number;
    } cases[] = {{NfeLayout::V400, true, 71}, {NfeLayout::V310, false, 72}};
    for (const auto& c : cases) {
        const NfeLayout layout = c.layout;
        const int number = c.number;
        SCOPED_TRACE(testing::Message() << nfeLayoutVersion(layout).toStdString() << (c.atStart ? " at start" : " panel"));
        const QString saleNumber = QString::number(number).rightJustified(5, u'0');
        ringUp({{"CD_NFCE", saleNumber}}, {{rice, 2, 5.0, 10.0, {{"TX_UNIDADE", QStringLiteral("UN")}}}},
               {{Cash, 10.0}});
        const QVariant sale = saleId();
        const QString settingsFile = writeWorkerSettings(layout);

        ASSERT_TRUE(killWorkerAfterSending(sale, settingsFile));

        // What the dead program left: the key on the sale, which is not
        // issued; the signed note and the lot's answer on disk by key.
        const QString key = value(QStringLiteral("SELECT CD_NFE_CHAVE FROM STR_VENDAS WHERE ID_VENDA = ?"), {sale})
                                .toString();
        ASSERT_EQ(key.size(), 44);
        EXPECT_EQ(value(QStringLiteral("SELECT TP_SITUACAO FROM STR_VENDAS WHERE ID_VENDA = ?"), {sale}).toString(),
                  QStringLiteral("A"));
        EXPECT_EQ(server->authority().noteSituation(key), QStringLiteral("100"));
        const QString folder = programFolder.path() + u'/';
        EXPECT_TRUE(QFile::exists(NfceSentNote::notePath(folder, key)));
        EXPECT_EQ(NfceSentNote::answers(folder, key), QStringList{key + QStringLiteral("-001-rec.xml")});

        // The next run: the note is listed, then settled by asking.
        const QList<NfceAwaitingNote> awaiting = service->awaitingNotes();
        ASSERT_EQ(awaiting.size(), 1);
        EXPECT_EQ(awaiting.first().accessKey, key);
        EXPECT_EQ(awaiting.first().number, saleNumber);
        const int requestsBefore = int(server->requests().size());
        if (c.atStart) {
            service->startSettlingAwaitingNotes();
            ASSERT_TRUE(QTest::qWaitFor([&] { return service->awaitingNotes().isEmpty(); }, 60000));
        } else {
            const NfceTransmission settled = service->TransmitirContingencia();
            EXPECT_TRUE(settled.ok()) << settled.message.toStdString();
            EXPECT_EQ(settled.sent, 1);
        }
        for (const SefazRequest& request : server->requests().mid(requestsBefore))
            EXPECT_NE(request.path, SefazSoap::pathOf(NfeService::Autorizacao)) << "sent again";

        EXPECT_TRUE(service->awaitingNotes().isEmpty());
        EXPECT_EQ(value(QStringLiteral("SELECT TP_SITUACAO FROM STR_VENDAS WHERE ID_VENDA = ?"), {sale}).toString(),
                  QStringLiteral("E"));
        const QString protocol =
            value(QStringLiteral("SELECT CD_NFE_PROTOCOLO FROM STR_VENDAS WHERE ID_VENDA = ?"), {sale}).toString();
        EXPECT_FALSE(protocol.isEmpty());
        // A lot processed at once (4.00) has no receipt; 3.10 queried one.
        EXPECT_EQ(value(QStringLiteral("SELECT CD_NFE_RECIBO FROM STR_VENDAS WHERE ID_VENDA = ?"), {sale})
                      .toString()
                      .isEmpty(),
                  layout == NfeLayout::V400);
        EXPECT_EQ(server->authority().authorisedNotesNumbered(number), 1);
        QFile kept(NfceIssuedNotePath(folder, QDate(2000 + key.mid(2, 2).toInt(), key.mid(4, 2).toInt(), 1), key));
        ASSERT_TRUE(kept.open(QIODevice::ReadOnly)) << kept.fileName().toStdString();
        const QByteArray processed = kept.readAll();
        EXPECT_TRUE(processed.contains("<nfeProc"));
        EXPECT_TRUE(processed.contains("<nProt>" + protocol.toLatin1() + "</nProt>"));
    }
}

} // namespace
} // namespace pdv::test
