/*
 * Issues sales to a local tax authority, changes the NFC-e settings in between through the
 * dialogs, and reads from the received requests which settings were used. SetUp builds on the
 * window fixture: it fills the certificate store, replaces the authority by one that accepts both
 * test certificates, writes "sistema.ini" and reloads the service. The tests then issue a sale,
 * change certificate, state and environment, and issue another. The certificate and environment
 * are looked up in the signed lot and the state in the status query, so lastIssue() returns both
 * requests.
 */
#include "NfceWindowFixture.h"

#include "fiscal/CertificadoValido.h"
#include "fiscal/frmConfiguracaoNfce.h"
#include "shell/frmPDV.h"
#include "shell/iniConfiguracao.h"

#include "platform/nfe/CertificateStore.h"
#include "platform/settings/IniFile.h"
#include "platform/settings/Paths.h"
#include "platform/ui/PanelStatusBar.h"

#include <QAction>
#include <QComboBox>
#include <QCoreApplication>
#include <QFile>
#include <QLineEdit>
#include <QTimer>

namespace pdv::test {
namespace {

// A workstation set up by a technician (its certificate store, schemas and
// "sistema.ini" in the program folder), whose NFC-e settings are changed
// while the program runs: the next note follows them, without a restart.
class NfceSettingsReloadTest : public NfceWindowTest {
protected:
    void SetUp() override
    {
        NfceWindowTest::SetUp();
        // A failed assertion or a skip in the base SetUp returns only from that function, so it
        // has to be asked about here before the base's server and service are used.
        if (IsSkipped() || HasFatalFailure())
            return;
        const TestCertificateSet& certificates = TestCertificateSet::shared();
        const QString folder = programFolder.path() + u'/';
        ASSERT_TRUE(QDir().mkpath(CertificateStoreFolder()));
        ASSERT_TRUE(QFile::copy(certificates.modernFile, CertificateStoreFolder() + QStringLiteral("/empresa.pfx")));
        ASSERT_TRUE(QFile::copy(certificates.legacyFile, CertificateStoreFolder() + QStringLiteral("/legado.p12")));
        ASSERT_TRUE(QFile::link(nfeSchemaPackage(NfeLayout::V400), folder + QStringLiteral("Schemas")));
        // Comes before the reload below, because it replaces the server and with it the addresses
        // that the service must keep.
        ASSERT_NO_FATAL_FAILURE(acceptBothCertificates());
        // The settings are held here as a copy, so the changes count only once setInstallation()
        // has put it back. One password opens both certificate files.
        InstallationSettings installation = sistema->installation();
        installation.certificatePassword = certificates.password;
        installation.csc = {QStringLiteral("000002"), Csc, QStringLiteral("000001"), Csc};
        sistema->setInstallation(installation);

        QFile ini(Paths::ProgramIniPath());
        ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
        ini.write(QStringLiteral("[Certificado]\r\nNumero=%1\r\nEstado=RJ\r\nAmbiente=T\r\n"
                                 "[ImpressoraNFCe]\r\nNome=%2\r\n"
                                 "[ResponsavelTecnico]\r\nCNPJ=11444777000161\r\nContato=SUPORTE PDV\r\n"
                                 "Email=suporte@example.com\r\nFone=2133334444\r\n")
                      .arg(certificates.modern.serialNumber, printerFile())
                      .toUtf8());
        ini.close();
        // As the program starts: everything from the workstation.
        service->reloadSettings();
        ASSERT_TRUE(service->settingsError().isEmpty()) << service->settingsError().toStdString();
        // The ini names no addresses: pointAtLocalAuthority() set them on the service, and they
        // have to survive the reload for the notes to reach the local server.
        ASSERT_EQ(service->settings().webService.addressOverrides, server->addressOverrides());
    }

    // The authority knows the taxpayer by both certificates of its store.
    void acceptBothCertificates()
    {
        const TestCertificateSet& certificates = TestCertificateSet::shared();
        const QString both = programFolder.path() + QStringLiteral("/clientes.pem");
        QFile out(both);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        for (const QString& pem : {certificates.modern.certificatePem, certificates.legacy.certificatePem}) {
            QFile in(pem);
            ASSERT_TRUE(in.open(QIODevice::ReadOnly)) << pem.toStdString();
            // The added line break keeps the two PEM blocks apart even where a file does not end
            // with one.
            out.write(in.readAll() + '\n');
        }
        out.close();
        LocalSefazServerOptions options;
        options.certificateFile = LocalSefazCertificates::shared().serverCertificate;
        options.privateKeyFile = LocalSefazCertificates::shared().serverKey;
        options.clientCaFile = both;
        options.schemaFolder = nfeSchemasRoot();
        // The base fixture's server was given only the modern certificate. The assignment destroys
        // it after the new one is built, so the service has to be pointed at the new addresses
        // below.
        server = std::make_unique<LocalSefazServer>(options);
        ASSERT_TRUE(server->start()) << server->error().toStdString();
        pointAtLocalAuthority(*service);
    }

    // A new fiscal sale of its own NFC-e number, issued through the window.
    void issueSale(const QString& number)
    {
        ringUp({{"CD_NFCE", number}}, {{rice, 2, 5.0, 10.0, {{"TX_UNIDADE", QStringLiteral("UN")}}}}, {{Cash, 10.0}});
        dialogs.clear();
        ASSERT_TRUE(issue()) << dialogs.texts().join(u'|').toStdString();
        // issue() also accepts a note stored offline, but these tests read what the authority
        // received, so they need an authorised one.
        ASSERT_TRUE(finished.last().authorised) << finished.last().message.toStdString();
    }

    // What the authority last received at `service`.
    QByteArray lastRequest(NfeService kind) const
    {
        // The list is kept in a local variable because both iterators must come from the same
        // object. Searching from the end finds the newest request. With no match the result is
        // empty, and a check that expects a value in it fails.
        const QList<SefazRequest> requests = server->requests();
        for (auto it = requests.crbegin(); it != requests.crend(); ++it)
            if (it->path == u'/' + nfeServiceName(kind))
                return it->body;
        return {};
    }

    // The certificate as the note's signature carries it.
    static QByteArray signedWith(const QString& serial)
    {
        const CertificateLoad load =
            CertificateStore(CertificateStoreFolder()).find(serial, TestCertificateSet::shared().password);
        // When the certificate is not found, a text comes back that no request holds. An empty
        // array would not do, since contains() finds it in anything.
        return load.ok() ? "<X509Certificate>" + load.certificate->certificateDer().toBase64() + "</X509Certificate>"
                         : QByteArray("no such certificate");
    }

    struct Sent {
        QByteArray status;  // the status query of the issue
        QByteArray lot;     // the lot with the signed note
    };
    Sent lastIssue() const { return {lastRequest(NfeService::StatusServico), lastRequest(NfeService::Autorizacao)}; }
};

TEST_F(NfceSettingsReloadTest, TheWorkstationConfigurationSavedFromTheMainWindowIsUsedByTheNextNote)
{
    const TestCertificateSet& certificates = TestCertificateSet::shared();
    ASSERT_NO_FATAL_FAILURE(issueSale(QStringLiteral("00051")));
    Sent before = lastIssue();
    EXPECT_TRUE(before.lot.contains(signedWith(certificates.modern.serialNumber)));
    // The state codes are 33 for RJ, 35 for SP and 31 for MG; tpAmb is 1 in production and 2 in
    // homologation, so Ambiente=T in the ini gives 2.
    EXPECT_TRUE(before.lot.contains("<tpAmb>2</tpAmb>"));
    EXPECT_TRUE(before.status.contains("<cUF>33</cUF>")) << before.status.toStdString();

    frmPDV main(modules, *service, QStringLiteral("TfrmPDV-reload-%1").arg(QCoreApplication::applicationPid()));
    // issueSale() runs the event loop, in which this timer could otherwise fire in the middle of
    // the test.
    main.tmrLogin()->stop();
    int shown = 0;
    // Takes the place of the dialog's own event loop: fills the fields, presses OK and returns the
    // result. The returns must agree on int for the deduced type, hence the cast, and an ASSERT
    // would not compile here because it returns nothing.
    main.runModal = [&](QDialog& dialog) {
        auto* configuration = qobject_cast<iniConfiguracao*>(&dialog);
        EXPECT_NE(configuration, nullptr);
        if (!configuration)
            return int(QDialog::Rejected);
        ++shown;
        configuration->edtCertificado()->setText(certificates.legacy.serialNumber);
        configuration->cboUF()->setCurrentText(QStringLiteral("SP"));
        configuration->cboAmbiente()->setCurrentText(QStringLiteral("Produção"));
        configuration->btnOK()->click();
        return configuration->result();
    };
    QAction* entry = main.findChild<QAction*>(QStringLiteral("mnuConfiguracao"));
    ASSERT_NE(entry, nullptr);
    entry->trigger();
    ASSERT_EQ(shown, 1);

    // The NFC-e window open meanwhile follows too.
    EXPECT_EQ(window->stbStatus()->panelText(1), QStringLiteral("UF: SP"));
    EXPECT_EQ(window->stbStatus()->panelText(2), QStringLiteral("Ambiente: Produção"));

    // No reload is called here: saving the dialog must have made the service take the new values.
    ASSERT_NO_FATAL_FAILURE(issueSale(QStringLiteral("00052")));
    const Sent after = lastIssue();
    EXPECT_TRUE(after.lot.contains(signedWith(certificates.legacy.serialNumber)));
    EXPECT_FALSE(after.lot.contains(signedWith(certificates.modern.serialNumber)));
    EXPECT_TRUE(after.lot.contains("<tpAmb>1</tpAmb>"));
    EXPECT_TRUE(after.status.contains("<cUF>35</cUF>")) << after.status.toStdString();
    EXPECT_TRUE(after.status.contains("<tpAmb>1</tpAmb>"));
}

TEST_F(NfceSettingsReloadTest, TheStoresNfceConfigurationClosedInTheNfceWindowIsUsedByTheNextNote)
{
    const TestCertificateSet& certificates = TestCertificateSet::shared();
    // Lets the service issue once with the ini's values, so the change below meets a service
    // already in use.
    ASSERT_NO_FATAL_FAILURE(issueSale(QStringLiteral("00061")));

    window->runModal = [&](QDialog& dialog) {
        auto* settings = qobject_cast<frmConfiguracaoNfce*>(&dialog);
        EXPECT_NE(settings, nullptr);
        if (!settings)
            return int(QDialog::Rejected);
        settings->edtCertificado()->setText(certificates.legacy.serialNumber);
        settings->cboEstado()->setCurrentText(QStringLiteral("MG"));
        settings->cboAmbiente()->setCurrentText(QStringLiteral("Produção"));
        settings->btnOK()->click();
        return settings->result();
    };
    window->mnuConfiguracao()->trigger();

    ASSERT_NO_FATAL_FAILURE(issueSale(QStringLiteral("00062")));
    const Sent after = lastIssue();
    EXPECT_TRUE(after.lot.contains(signedWith(certificates.legacy.serialNumber)));
    EXPECT_TRUE(after.lot.contains("<tpAmb>1</tpAmb>"));
    EXPECT_TRUE(after.status.contains("<cUF>31</cUF>")) << after.status.toStdString();

    // A workstation configuration saved later wins again.
    service->reloadSettings();
    ASSERT_NO_FATAL_FAILURE(issueSale(QStringLiteral("00063")));
    const Sent again = lastIssue();
    // The dialog left "sistema.ini" as SetUp wrote it, so the reload brings back the modern
    // certificate, Ambiente=T (2) and RJ (33).
    EXPECT_TRUE(again.lot.contains(signedWith(certificates.modern.serialNumber)));
    EXPECT_TRUE(again.lot.contains("<tpAmb>2</tpAmb>"));
    EXPECT_TRUE(again.status.contains("<cUF>33</cUF>"));
}

} // namespace
} // namespace pdv::test
