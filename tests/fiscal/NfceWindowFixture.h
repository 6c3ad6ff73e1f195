#pragma once

#include "NfceSaleFixture.h"

#include "fiscal/movVendasPdvNFCe.h"

#include "data/SaleActionLog.h"
#include "sefaz/LocalSefazCertificates.h"
#include "sefaz/LocalSefazServer.h"

#include <QDirIterator>
#include <QPushButton>

#include <memory>

namespace pdv::test {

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

} // namespace pdv::test
