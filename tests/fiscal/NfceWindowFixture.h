#pragma once

#include "NfceSaleFixture.h"

#include "fiscal/NfceService.h"
#include "fiscal/movVendasPdvNFCe.h"

#include "data/SaleActionLog.h"
#include "sefaz/LocalSefazCertificates.h"
#include "sefaz/LocalSefazServer.h"

#include <QDirIterator>
#include <QPushButton>
#include <QTest>

#include <memory>

namespace pdv::test {

// The NFC-e service and its window over the shop of NfceSaleFixture,
// issuing in layout 4.00 (the program's default) to a local tax authority, the receipt printer a
// file of the program folder.
class NfceWindowTest : public NfceNoteFixture {
protected:
    void SetUp() override
    {
        NfceNoteFixture::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        // The authority judges dhEmi against its own clock, as the real one
        // does: the shop's clock must be right.
        clock.setNow(QDateTime::currentDateTimeUtc());
        ASSERT_TRUE(LocalSefazCertificates::shared().ok()) << LocalSefazCertificates::shared().error.toStdString();
        LocalSefazServerOptions options;
        options.certificateFile = LocalSefazCertificates::shared().serverCertificate;
        options.privateKeyFile = LocalSefazCertificates::shared().serverKey;
        options.clientCaFile = TestCertificateSet::shared().modern.certificatePem;
        options.schemaFolder = nfeSchemasRoot();
        server = std::make_unique<LocalSefazServer>(options);
        ASSERT_TRUE(server->start()) << server->error().toStdString();

        service = std::make_unique<NfceService>(modules);
        service->previewReceipt = [this](const DanfceModel& model) { previews.append(model); };
        pointAtLocalAuthority(*service);
        NfceIssueSettings& s = service->settings();
        s.note = settings(NfeLayout::V400);
        s.webService.layout = s.note.layout;
        s.printerName = printerFile();
        window = std::make_unique<movVendasPdvNFCe>(modules, *service);
        window->showPreview = [this](const DanfceModel& model) { previews.append(model); };
        QObject::connect(service.get(), &NfceService::issueFinished, [this](const NfceIssueResult& result) {
            finished.append(result);
        });
    }

    void TearDown() override
    {
        window.reset();
        service.reset();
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

    // Where the program reaches the authority: not a workstation setting,
    // so a reload of the settings keeps it.
    void pointAtLocalAuthority(NfceService& nfce)
    {
        NfeWebServiceSettings& ws = nfce.settings().webService;
        ws.addressOverrides = server->addressOverrides();
        ws.https.extraCaFile = LocalSefazCertificates::shared().caCertificate;
        ws.https.connectTimeoutSeconds = 5;
        ws.https.timeoutSeconds = 10;
        ws.receiptInterval = std::chrono::milliseconds(10);
    }

    // Until the service's issue ends, the event loop running meanwhile.
    // Bounded only so that a hung exchange fails the test instead of the run.
    bool waitForIssue(int finishedBefore, int seconds = 60)
    {
        return QTest::qWaitFor([&] { return finished.size() > finishedBefore; }, seconds * 1000);
    }

    // "Emitir NFCe" on the window, then its outcome: issued (authorised or
    // stored offline) or not.
    bool issue()
    {
        const int before = int(finished.size());
        if (!window->btnEmitirClick(window->btnEmitir()))
            return false;
        return waitForIssue(before) && finished.last().issued();
    }

    std::unique_ptr<LocalSefazServer> server;
    std::unique_ptr<NfceService> service;
    std::unique_ptr<movVendasPdvNFCe> window;
    QList<DanfceModel> previews;
    QList<NfceIssueResult> finished;  // every issueFinished of the service
};

} // namespace pdv::test
