#include "NfceSaleFixture.h"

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

// The NFC-e window over the shop of NfceSaleFixture, issuing in layout
// 3.10 to a local tax authority, its receipt printer a file of the program
// folder.
class NfceWindowTest : public NfceNoteFixture {
protected:
    void SetUp() override
    {
        NfceNoteFixture::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        ASSERT_TRUE(LocalSefazCertificates::shared().ok()) << LocalSefazCertificates::shared().error.toStdString();
        LocalSefazServerOptions options;
        options.certificateFile = LocalSefazCertificates::shared().serverCertificate;
        options.privateKeyFile = LocalSefazCertificates::shared().serverKey;
        options.clientCaFile = TestCertificateSet::shared().modern.certificatePem;
        options.schemaFolder = nfeSchemasRoot();
        server = std::make_unique<LocalSefazServer>(options);
        ASSERT_TRUE(server->start()) << server->error().toStdString();

        window = std::make_unique<movVendasPdvNFCe>(modules);
        window->showPreview = [this](const DanfceModel& model) { previews.append(model); };
        NfceIssueSettings& s = window->issueSettings();
        s.note = settings(NfeLayout::V310);
        s.webService.addressOverrides = server->addressOverrides();
        s.webService.https.extraCaFile = LocalSefazCertificates::shared().caCertificate;
        s.webService.https.connectTimeoutSeconds = 5;
        s.webService.https.timeoutSeconds = 10;
        s.webService.receiptInterval = std::chrono::milliseconds(10);
        s.printerName = printerFile();
    }

    void TearDown() override
    {
        window.reset();
        server.reset();
        NfceNoteFixture::TearDown();
    }

    QString printerFile() const { return programFolder.path() + QStringLiteral("/impressora.prn"); }

    void ringUpCashSale()
    {
        ringUp({}, {{rice, 2, 5.0, 10.0, {{"TX_UNIDADE", QStringLiteral("UN")}}}}, {{Cash, 10.0}});
    }

    // Every file under the program folder, with its size.
    QStringList filesOnDisk() const
    {
        QStringList files;
        QDirIterator it(programFolder.path(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            it.next();
            files << it.filePath() + QLatin1Char(' ') + QString::number(it.fileInfo().size());
        }
        files.sort();
        return files;
    }

    QVariantList saleRow()
    {
        return {value(QStringLiteral("SELECT TP_SITUACAO FROM STR_VENDAS WHERE ID_VENDA = ?"), {saleId()}),
                value(QStringLiteral("SELECT CD_NFE_PROTOCOLO FROM STR_VENDAS WHERE ID_VENDA = ?"), {saleId()}),
                value(QStringLiteral("SELECT CD_NFE_RECIBO FROM STR_VENDAS WHERE ID_VENDA = ?"), {saleId()}),
                value(QStringLiteral("SELECT CD_NFE_CHAVE FROM STR_VENDAS WHERE ID_VENDA = ?"), {saleId()}),
                value(QStringLiteral("SELECT CD_NFCE FROM STR_VENDAS WHERE ID_VENDA = ?"), {saleId()})};
    }
    QVariant saleId() const { return store->tblVendas.value(QStringLiteral("ID_VENDA")); }

    QStringList actionLog() const
    {
        QStringList lines;
        SaleActionLog(dtmStore::SaleActionLogPath(), sistema->installation().scrambler).read(lines);
        return lines;
    }
    bool logged(const QString& action) const
    {
        for (const QString& line : actionLog())
            if (line.contains(action))
                return true;
        return false;
    }

    bool issue() { return window->btnEmitirClick(window->btnEmitir()); }

    std::unique_ptr<LocalSefazServer> server;
    std::unique_ptr<movVendasPdvNFCe> window;
    QList<DanfceModel> previews;
};

TEST_F(NfceWindowTest, AnAuthorisedSaleIsIssuedKeptAndPrinted)
{
    ringUpCashSale();
    ASSERT_TRUE(issue()) << dialogs.texts().join(u'|').toStdString();

    const QVariantList row = saleRow();
    EXPECT_EQ(row[0].toString(), QStringLiteral("E"));
    const QString protocol = row[1].toString();
    const QString receipt = row[2].toString();
    const QString key = row[3].toString();
    EXPECT_FALSE(protocol.isEmpty());
    EXPECT_FALSE(receipt.isEmpty());
    ASSERT_EQ(key.size(), 44);
    EXPECT_EQ(key.mid(25, 9), QStringLiteral("000000042"));  // nNF in the key
    EXPECT_EQ(server->authority().noteSituation(key), QStringLiteral("100"));

    QFile kept(programFolder.path() + QStringLiteral("/NFe/Emitidas/202612/") + key + QStringLiteral("-nfe.xml"));
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    const QByteArray xml = kept.readAll();
    EXPECT_TRUE(xml.contains("<nfeProc xmlns=\"http://www.portalfiscal.inf.br/nfe\" versao=\"3.10\">"));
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
}

TEST_F(NfceWindowTest, ARejectedNoteLeavesTheSaleAndARetryReusesItsNumber)
{
    ringUpCashSale();
    const QVariantList before = saleRow();
    server->queue(SefazReply{});  // the status query
    server->queue(SefazReply::reject(539, QStringLiteral("Rejeicao: Duplicidade de NF-e, com diferenca na Chave de Acesso")));

    EXPECT_FALSE(issue());
    EXPECT_EQ(saleRow(), before);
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
    EXPECT_EQ(after[4], before[4]);
    EXPECT_EQ(after[3].toString().mid(25, 9), QStringLiteral("000000042"));
}

TEST_F(NfceWindowTest, AnAuthorityThatCannotBeReachedIsAFailure)
{
    ringUpCashSale();
    const QVariantList before = saleRow();
    server->stop();
    EXPECT_FALSE(issue());
    EXPECT_EQ(saleRow(), before);
    ASSERT_EQ(dialogs.texts().size(), 1);
    EXPECT_TRUE(dialogs.texts().first().startsWith(QStringLiteral("O serviço da NFC-e da SEFAZ não está disponível")));
    EXPECT_TRUE(logged(QStringLiteral("Falha NFCe")));
}

TEST_F(NfceWindowTest, APreviewChangesNothingOnDiskOrInTheDatabase)
{
    ringUpCashSale();
    const QVariantList before = saleRow();
    const QStringList files = filesOnDisk();
    const qsizetype requests = server->requests().size();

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
        movVendasPdvNFCe fresh(modules);
        EXPECT_EQ(fresh.windowTitle(), QStringLiteral("Emissão de NFCe"));
        EXPECT_EQ(fresh.stbStatus()->panelText(0), c.certificate);
        EXPECT_EQ(fresh.stbStatus()->panelText(1), c.state);
        EXPECT_EQ(fresh.stbStatus()->panelText(2), c.environment);
    }
    EXPECT_TRUE(QDir(programFolder.path() + QStringLiteral("/NFe/Contigencias")).exists());
}

TEST_F(NfceWindowTest, TheSaleScreenIssuesThroughTheCurrentWindow)
{
    ringUpCashSale();
    movVendasPdvNFCe::setCurrent(nullptr);
    EXPECT_FALSE(movVendasPdvNFCe::IssueCurrentSale());
    EXPECT_EQ(dialogs.texts(), QStringList{QStringLiteral("A janela de emissão de NFCe não está disponível.")});

    movVendasPdvNFCe::setCurrent(window.get());
    dialogs.clear();
    EXPECT_TRUE(movVendasPdvNFCe::IssueCurrentSale()) << dialogs.texts().join(u'|').toStdString();
    EXPECT_EQ(saleRow()[0].toString(), QStringLiteral("E"));
    movVendasPdvNFCe::setCurrent(nullptr);
}

} // namespace
} // namespace pdv::test
