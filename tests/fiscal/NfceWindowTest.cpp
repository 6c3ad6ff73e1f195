/*
 * Sends notes from the NFC-e window to a local tax authority and checks what is left behind: the
 * sale's row, the files on disk, the printer's file, the action log, the dialogs and the
 * authority's own records. issue() presses the window's button and runs the event loop until the
 * service reports the end, so the results can be read once it returns. Tests of failure and
 * preview take a snapshot first and compare it afterwards. Those of the settings rewrite
 * "sistema.ini" and then build a new service or call reloadSettings(), as a running service does
 * not follow the file by itself.
 */
#include "NfceWindowFixture.h"

#include "fiscal/movVendasPdvNFCe.h"
#include "fiscal/NfceProcessedNote.h"

#include "data/SaleActionLog.h"
#include "platform/ui/PanelStatusBar.h"
#include "sefaz/LocalSefazCertificates.h"
#include "sefaz/LocalSefazServer.h"

#include <QDirIterator>
#include <QFile>
#include <QPushButton>

#include <memory>

namespace pdv::test {
namespace {

TEST_F(NfceWindowTest, AnAuthorisedSaleIsIssuedKeptAndPrinted)
{
    ringUpCashSale();
    ASSERT_TRUE(issue()) << dialogs.texts().join(u'|').toStdString();

    // The values come in the order of saleRow(): situation, protocol, receipt, key and NFC-e
    // number.
    const QVariantList row = saleRow();
    EXPECT_EQ(row[0].toString(), QStringLiteral("E"));
    const QString protocol = row[1].toString();
    const QString receipt = row[2].toString();
    const QString key = row[3].toString();
    EXPECT_FALSE(protocol.isEmpty());
    EXPECT_TRUE(receipt.isEmpty()); // 4.00 is authorised at once: no receipt number
    ASSERT_EQ(key.size(), 44);
    // The key's first 25 digits are state (2), year and month (4), CNPJ (14), model (2) and series
    // (3), so the number starts at index 25, and 42 is padded to nine digits.
    EXPECT_EQ(key.mid(25, 9), QStringLiteral("000000042"));  // nNF in the key
    EXPECT_EQ(server->authority().noteSituation(key), QStringLiteral("100"));

    QFile kept(programFolder.path() + QStringLiteral("/NFe/Emitidas/202612/") + key + QStringLiteral("-nfe.xml"));
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    const QByteArray xml = kept.readAll();
    EXPECT_TRUE(xml.contains("<nfeProc xmlns=\"http://www.portalfiscal.inf.br/nfe\" versao=\"4.00\">"));
    EXPECT_TRUE(xml.contains("Id=\"NFe" + key.toLatin1() + '"'));
    EXPECT_TRUE(xml.contains("<nProt>" + protocol.toLatin1() + "</nProt>"));
    EXPECT_TRUE(xml.contains("<cStat>100</cStat>"));

    QFile printed(printerFile());
    ASSERT_TRUE(printed.open(QIODevice::ReadOnly));
    const QByteArray receiptBytes = printed.readAll();
    EXPECT_TRUE(receiptBytes.startsWith("\x1b@"));            // printer initialised
    EXPECT_TRUE(receiptBytes.contains(protocol.toLatin1()));  // the authorisation printed

    EXPECT_TRUE(window->output().contains(QStringLiteral("Protocolo: ") + protocol));
    EXPECT_TRUE(window->output().contains(QStringLiteral("Recibo: ") + receipt));
    EXPECT_TRUE(logged(QStringLiteral("Emitiu Nota")));
    EXPECT_FALSE(logged(QStringLiteral("Falha NFCe")));
    EXPECT_TRUE(dialogs.texts().isEmpty()) << dialogs.texts().join(u'|').toStdString();
    EXPECT_TRUE(previews.isEmpty()); // printed directly: no preview asked for
}

TEST_F(NfceWindowTest, ARejectedNoteLeavesTheSaleAndARetryReusesItsNumber)
{
    ringUpCashSale();
    const QVariantList before = saleRow();
    // Replies are used up in the order of the requests. An issue asks for the status first, so the
    // rejection has to come second to meet the note.
    server->queue(SefazReply{});  // the status query
    server->queue(SefazReply::reject(539, QStringLiteral("Rejeicao: Duplicidade de NF-e, com diferenca na Chave de Acesso")));

    EXPECT_FALSE(issue());
    EXPECT_EQ(saleRow(), before);
    // saleRow() asks the database; this asks the open dataset, which must not be left changed
    // either.
    EXPECT_EQ(store->tblVendas.value(QStringLiteral("TP_SITUACAO")).toString(), QStringLiteral("A"));
    ASSERT_EQ(dialogs.texts().size(), 1);
    EXPECT_TRUE(dialogs.texts().first().startsWith(QStringLiteral("539"))) << dialogs.texts().first().toStdString();
    EXPECT_TRUE(window->output().contains(
        QStringLiteral("Rejeicao: Duplicidade de NF-e, com diferenca na Chave de Acesso")));
    EXPECT_TRUE(logged(QStringLiteral("Falha NFCe")));
    EXPECT_FALSE(QFile::exists(printerFile()));
    EXPECT_FALSE(QDir(programFolder.path() + QStringLiteral("/NFe/Emitidas")).exists());

    dialogs.clear();
    ASSERT_TRUE(issue()) << dialogs.texts().join(u'|').toStdString();
    const QVariantList after = saleRow();
    EXPECT_EQ(after[0].toString(), QStringLiteral("E"));
    // Index 4 is CD_NFCE: the rejected attempt used up no number, and 42 appears again in the new
    // key.
    EXPECT_EQ(after[4], before[4]);
    EXPECT_EQ(after[3].toString().mid(25, 9), QStringLiteral("000000042"));
}

TEST_F(NfceWindowTest, AWorkstationAskingForAPreviewSeesTheIssuedReceiptBeforeItIsPrinted)
{
    service->settings().receipt.preview = true;
    ringUpCashSale();
    ASSERT_TRUE(issue()) << dialogs.texts().join(u'|').toStdString();

    // Both the service and the window add to previews, so one entry means the receipt was shown
    // once.
    ASSERT_EQ(previews.size(), 1);
    // The protocol comes with the authorisation, so finding it here proves the preview was made
    // from the issued note.
    EXPECT_EQ(previews.first().protocol, saleRow()[1].toString());
    EXPECT_TRUE(QFile::exists(printerFile()));
}

TEST_F(NfceWindowTest, APreviewChangesNothingOnDiskOrInTheDatabase)
{
    ringUpCashSale();
    const QVariantList before = saleRow();
    const QStringList files = filesOnDisk();
    const qsizetype requests = server->requests().size();

    // The same handler serves both buttons and tells them apart by the one it is given. A preview
    // is made before it returns, so no wait is needed.
    ASSERT_TRUE(window->btnEmitirClick(window->btnVisualizar())) << dialogs.texts().join(u'|').toStdString();

    ASSERT_EQ(previews.size(), 1);
    EXPECT_EQ(previews.first().number, 42);
    EXPECT_EQ(previews.first().items.size(), 1);
    EXPECT_TRUE(previews.first().protocol.isEmpty());
    EXPECT_EQ(saleRow(), before);
    EXPECT_EQ(filesOnDisk(), files);
    EXPECT_EQ(server->requests().size(), requests);
}

TEST_F(NfceWindowTest, TheStatusBarShowsTheWorkstationsSettings)
{
    // A key that is absent falls back to no certificate, RJ or homologation; the third case gives
    // only Ambiente and gets the other two that way.
    const struct {
        const char* ini;  // section "Certificado" of sistema.ini
        QString certificate, state, environment;
    } cases[] = {
        {"", QStringLiteral("Certificado: "), QStringLiteral("UF: RJ"), QStringLiteral("Ambiente: Homologação")},
        {"Numero=0A1B\r\nEstado=SP\r\nAmbiente=P\r\n", QStringLiteral("Certificado: 0A1B"), QStringLiteral("UF: SP"),
         QStringLiteral("Ambiente: Produção")},
        {"Ambiente=T\r\n", QStringLiteral("Certificado: "), QStringLiteral("UF: RJ"),
         QStringLiteral("Ambiente: Homologação")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.ini);
        QFile ini(programFolder.path() + QStringLiteral("/sistema.ini"));
        ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
        ini.write(QByteArray("[Certificado]\r\n") + c.ini);
        ini.close();
        // The settings are read when a service is created, so each case needs a new one; the
        // fixture's was built before this file was written.
        NfceService freshService(modules);
        movVendasPdvNFCe fresh(modules, freshService);
        EXPECT_EQ(fresh.windowTitle(), QStringLiteral("Emissão de NFCe"));
        EXPECT_EQ(fresh.stbStatus()->panelText(0), c.certificate);
        EXPECT_EQ(fresh.stbStatus()->panelText(1), c.state);
        EXPECT_EQ(fresh.stbStatus()->panelText(2), c.environment);
    }
    // Nothing was issued here, so the folder is there before a note has to be stored offline.
    EXPECT_TRUE(QDir(programFolder.path() + QStringLiteral("/NFe/Contigencias")).exists());
}

TEST_F(NfceWindowTest, TheStatusBarFollowsTheSettingsTheServiceReadsAgain)
{
    QFile ini(programFolder.path() + QStringLiteral("/sistema.ini"));
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
    ini.write("[Certificado]\r\nNumero=0A1B\r\nEstado=MG\r\nAmbiente=P\r\n");
    ini.close();
    // The file has already changed, but the window shows the old state until the reload.
    EXPECT_EQ(window->stbStatus()->panelText(1), QStringLiteral("UF: RJ"));

    service->reloadSettings();

    EXPECT_EQ(window->stbStatus()->panelText(0), QStringLiteral("Certificado: 0A1B"));
    EXPECT_EQ(window->stbStatus()->panelText(1), QStringLiteral("UF: MG"));
    EXPECT_EQ(window->stbStatus()->panelText(2), QStringLiteral("Ambiente: Produção"));
    // Where the authority is reached is the program's: the reload keeps it.
    EXPECT_EQ(service->settings().webService.addressOverrides, server->addressOverrides());
}

TEST_F(NfceWindowTest, TheServiceIssuesOneNoteAtATimeTellingEachStepAfterItReturns)
{
    ringUpCashSale();
    QStringList events;
    QObject::connect(service.get(), &NfceService::issueStarted, [&] { events << QStringLiteral("started"); });
    QObject::connect(service.get(), &NfceService::issueProgress, [&](const QString& text) { events << text; });
    // The fixture connected its own handler earlier, and slots run in order of connection:
    // finished grows first, and this one has run too by the time waitForIssue() looks again.
    QObject::connect(service.get(), &NfceService::issueFinished,
                     [&](const NfceIssueResult& result) {
                         events << (result.authorised ? QStringLiteral("authorised") : QStringLiteral("failed"));
                     });

    ASSERT_TRUE(service->startIssue());
    EXPECT_TRUE(service->isIssuing());
    // The refused second call emits nothing: the single "started" below is from the first.
    EXPECT_FALSE(service->startIssue());
    // Everything else comes back through the event loop.
    EXPECT_EQ(events, QStringList{QStringLiteral("started")});
    ASSERT_TRUE(waitForIssue(0)) << events.join(u'|').toStdString();

    EXPECT_FALSE(service->isIssuing());
    EXPECT_EQ(events, (QStringList{QStringLiteral("started"), QStringLiteral("Verificando Status do servico..."),
                                   QStringLiteral("Enviando dados da NFe..."), QStringLiteral("authorised")}));
    EXPECT_EQ(saleRow()[0].toString(), QStringLiteral("E"));
    // Nobody's window: the service shows nothing itself.
    EXPECT_TRUE(dialogs.texts().isEmpty()) << dialogs.texts().join(u'|').toStdString();
    // The issue was started on the service and not by the window's button, so the window writes no
    // text about it.
    EXPECT_TRUE(window->output().join(u'|').isEmpty());
}

TEST_F(NfceWindowTest, AnIssueThatCannotStartStillEndsThroughTheEventLoopAndIsLogged)
{
    ringUpCashSale();
    QFile ini(programFolder.path() + QStringLiteral("/sistema.ini"));
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
    // This layout version is refused, which sets settingsError() and keeps the issue from
    // beginning.
    ini.write("[NFCe]\r\nVersao=9.99\r\n");
    ini.close();
    service->reloadSettings();
    ASSERT_FALSE(service->settingsError().isEmpty());
    const qsizetype requests = server->requests().size();

    EXPECT_FALSE(issue());

    // issue() is false in other cases too; the one result here shows that the end came through
    // issueFinished.
    ASSERT_EQ(finished.size(), 1);
    EXPECT_EQ(finished.first().message, service->settingsError());
    EXPECT_EQ(dialogs.texts(), QStringList{service->settingsError()});
    EXPECT_TRUE(logged(QStringLiteral("Falha NFCe")));
    // The failure is found before anything is sent, so the authority gets no further request and
    // the sale stays at "A".
    EXPECT_EQ(server->requests().size(), requests);
    EXPECT_EQ(saleRow()[0].toString(), QStringLiteral("A"));
}

} // namespace
} // namespace pdv::test
