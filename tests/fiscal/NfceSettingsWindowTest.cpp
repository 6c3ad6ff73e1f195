/*
 * Drives the NFC-e window's settings, certificate list and connection check, and the status
 * message, without a modal dialog waiting for a user. A test puts a function in window->runModal
 * that fills in the dialog and presses a button; the menu action runs through it, and the outcome
 * is read from the STR_CONFIGURACAO row, the service's settings and the status bar. The window is
 * given the service it works on, so the service is built first and destroyed after it. The status
 * message is tested on a widget of its own, with no shop behind it.
 */
#include "NfceSaleFixture.h"

#include "fiscal/NfceStatusMessage.h"
#include "fiscal/frmCertificados.h"
#include "fiscal/frmConfiguracaoNfce.h"
#include "fiscal/NfceService.h"
#include "fiscal/movVendasPdvNFCe.h"

#include "platform/nfe/CertificateInfo.h"
#include "platform/ui/PanelStatusBar.h"

#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>

#include <memory>

namespace pdv::test {
namespace {

// The NFC-e window's "Configuração" over the shop of NfceSaleFixture, its
// certificate store the test certificates.
class NfceSettingsWindowTest : public NfceNoteFixture {
protected:
    void SetUp() override
    {
        NfceNoteFixture::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        // Known values that differ from those the tests put in later, so that a stored change can
        // be told from an untouched row.
        ASSERT_TRUE(sql(QStringLiteral("UPDATE STR_CONFIGURACAO SET TX_NFE_CERTIFICADO = ?, TX_NFE_ESTADO = ?, "
                                       "TP_NFE_AMBIENTE = ?"),
                        {QStringLiteral("0A0B"), QStringLiteral("MG"), QStringLiteral("T")}));
        // The UPDATE goes past the dataset, which keeps its old row until it is refreshed.
        ASSERT_TRUE(store->tblConfiguracao.refresh());
        service = std::make_unique<NfceService>(modules);
        service->settings().note = settings(NfeLayout::V310);
        // The layout is held twice, for the note and for the web service, and both must name the
        // same one.
        service->settings().webService.layout = NfeLayout::V310;
        window = std::make_unique<movVendasPdvNFCe>(modules, *service);
        window->statusChanged = nullptr;
    }

    void TearDown() override
    {
        // The window was built on *service, so it goes first; the base tears down the shop that
        // both use last.
        window.reset();
        service.reset();
        NfceNoteFixture::TearDown();
    }

    // Reads the columns from the database instead of the dataset, so a value that was edited but
    // not posted does not count.
    QVariantList storedRow()
    {
        const QString sql = QStringLiteral("SELECT %1 FROM STR_CONFIGURACAO");
        return {value(sql.arg(QStringLiteral("TX_NFE_CERTIFICADO"))), value(sql.arg(QStringLiteral("TX_NFE_ESTADO"))),
                value(sql.arg(QStringLiteral("TP_NFE_AMBIENTE")))};
    }

    std::unique_ptr<NfceService> service;
    std::unique_ptr<movVendasPdvNFCe> window;
};

TEST_F(NfceSettingsWindowTest, OkStoresTheValuesCancelKeepsThemAndBothApplyTheStoredOnes)
{
    struct Case {
        const char* name;
        bool ok;
        // The environment is stored as one letter, T or P, while the combo box shows "Teste" or
        // "Produção".
        QVariantList stored;  // certificate, state, environment
        NfeEnvironment applied;
    };
    // Both cases type the same values and differ only in the button. With OK, 1F2E, SP and P are
    // stored and applied; with Cancelar the row stays 0A0B, MG and T, and those are what the
    // service gets.
    const Case cases[] = {
        {"OK", true, {QStringLiteral("1F2E"), QStringLiteral("SP"), QStringLiteral("P")}, NfeEnvironment::Production},
        {"Cancelar", false, {QStringLiteral("0A0B"), QStringLiteral("MG"), QStringLiteral("T")},
         NfeEnvironment::Homologation},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The OK case leaves its values in the row, so each case starts by putting the old ones
        // back.
        ASSERT_TRUE(sql(QStringLiteral("UPDATE STR_CONFIGURACAO SET TX_NFE_CERTIFICADO = '0A0B', TX_NFE_ESTADO = 'MG', "
                                       "TP_NFE_AMBIENTE = 'T'")));
        ASSERT_TRUE(store->tblConfiguracao.refresh());
        int shown = 0;
        window->runModal = [&](QDialog& dialog) {
            auto* settings = qobject_cast<frmConfiguracaoNfce*>(&dialog);
            EXPECT_NE(settings, nullptr);
            if (!settings)
                return 0;
            ++shown;
            EXPECT_EQ(settings->edtCertificado()->text(), QStringLiteral("0A0B"));
            EXPECT_EQ(settings->cboEstado()->currentText(), QStringLiteral("MG"));
            EXPECT_EQ(settings->cboAmbiente()->currentText(), QStringLiteral("Teste"));
            settings->edtCertificado()->setText(QStringLiteral("1F2E"));
            settings->cboEstado()->setCurrentText(QStringLiteral("SP"));
            settings->cboAmbiente()->setCurrentText(QStringLiteral("Produção"));
            (c.ok ? settings->btnOK() : settings->btnCancelar())->click();
            return settings->result();
        };
        window->mnuConfiguracao()->trigger();

        EXPECT_EQ(shown, 1);
        EXPECT_EQ(storedRow(), c.stored);
        // After Cancelar, too, the dataset must be out of edit mode, with no half-made change left
        // in it.
        EXPECT_EQ(store->tblConfiguracao.state(), Dataset::State::Browse);
        const NfceIssueSettings& applied = service->settings();
        EXPECT_EQ(applied.note.certificateSerial, c.stored[0].toString());
        EXPECT_EQ(applied.webService.state, c.stored[1].toString());
        EXPECT_EQ(applied.note.environment, c.applied);
        EXPECT_EQ(applied.webService.environment, c.applied);
        // The CSC read at creation stays whatever the environment.
        EXPECT_EQ(applied.note.cscId, QStringLiteral("000001"));
        EXPECT_EQ(window->stbStatus()->panelText(1), QStringLiteral("UF: ") + c.stored[1].toString());
    }
}

TEST_F(NfceSettingsWindowTest, TheCertificateButtonListsTheStoreAndFillsInTheChosenSerial)
{
    const TestCertificateSet& certificates = TestCertificateSet::shared();
    QStringList listed;
    // One function serves both dialogs and is entered twice: pressing btnCertificado in the
    // settings dialog opens the list through the same runModal while the first call is still
    // running.
    window->runModal = [&](QDialog& dialog) {
        if (auto* list = qobject_cast<frmCertificados*>(&dialog)) {
            QTreeWidget* lines = list->lstCertificados();
            for (int i = 0; i < lines->topLevelItemCount(); ++i)
                listed << lines->topLevelItem(i)->text(1);
            // Column 1 holds the serial. It is matched with sameSerialNumber() and not as plain
            // text, here and in the checks below.
            for (int i = 0; i < lines->topLevelItemCount(); ++i)
                if (CertificateInfo::sameSerialNumber(lines->topLevelItem(i)->text(1), certificates.legacy.serialNumber))
                    lines->setCurrentItem(lines->topLevelItem(i));
            list->btnOK()->click();
            return list->result();
        }
        auto* settings = qobject_cast<frmConfiguracaoNfce*>(&dialog);
        EXPECT_NE(settings, nullptr);
        if (!settings)
            return 0;
        EXPECT_TRUE(settings->btnCertificado()->isEnabled());
        settings->btnCertificado()->click();
        // By now the list has closed and its serial is in the field; OK stores it.
        settings->btnOK()->click();
        return settings->result();
    };
    window->mnuConfiguracao()->trigger();

    // Both files the installation's password opens, the other one left out.
    EXPECT_EQ(listed.size(), 2) << listed.join(QLatin1Char(' ')).toStdString();
    EXPECT_TRUE(CertificateInfo::sameSerialNumber(storedRow()[0].toString(), certificates.legacy.serialNumber));
    EXPECT_TRUE(CertificateInfo::sameSerialNumber(service->settings().note.certificateSerial,
                                                  certificates.legacy.serialNumber));
}

TEST(NfceStatusMessageTest, EachStatusShowsItsTextInTheOwnersWindowAndIdleHidesIt)
{
    QWidget owner;
    auto* window = new frmStatusNfce(&owner);
    const std::pair<NfceStatus, const char*> texts[] = {
        {NfceStatus::ServiceStatus, "Verificando Status do servico..."},
        {NfceStatus::Sending, "Enviando dados da NFe..."},
        {NfceStatus::Receiving, "Recebendo dados da NFe..."},
        {NfceStatus::Consulting, "Consultando NFe..."},
        {NfceStatus::Cancelling, "Enviando cancelamento de NFe..."},
        {NfceStatus::Voiding, "Enviando pedido de Inutilização..."},
        {NfceStatus::ReceiptQuery, "Consultando Recibo de Lote..."},
        {NfceStatus::Registry, "Consultando Cadastro..."},
        {NfceStatus::SendingEmail, "Enviando Email..."},
    };
    for (const auto& [status, text] : texts) {
        SCOPED_TRACE(text);
        window->showStatus(status);
        // The owner is never shown, so this also proves that the message is a window of its own: a
        // plain child of a hidden widget would not be visible.
        EXPECT_TRUE(window->isVisible());
        EXPECT_EQ(window->text(), QString::fromUtf8(text));
        EXPECT_TRUE(window->windowFlags().testFlag(Qt::FramelessWindowHint));
    }
    // One window per owner, whatever the burst of steps.
    EXPECT_EQ(owner.findChildren<frmStatusNfce*>().size(), 1);

    // A step the cashier need not see changes nothing.
    window->showStatus(NfceStatus::Other);
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(window->text(), QStringLiteral("Enviando Email..."));

    window->showStatus(NfceStatus::Idle);
    EXPECT_FALSE(window->isVisible());
    // Hiding does not end the window's use: the same object shows the next step.
    window->showStatus(NfceStatus::Consulting);
    EXPECT_TRUE(window->isVisible());
    window->showStatus(NfceStatus::Idle);
}

TEST_F(NfceSettingsWindowTest, TheConnectionCheckShowsItsStepAndHidesItAfterwards)
{
    // No authority listens on this port: the check fails, the window still goes.
    service->settings().webService.addressOverrides.insert(nfeServiceName(NfeService::StatusServico),
                                                               QStringLiteral("https://127.0.0.1:1/status"));
    // Limits how long the attempt to connect can take, well within the 30 seconds waited below.
    service->settings().webService.https.connectTimeoutSeconds = 1;
    QList<NfceStatus> steps;
    window->statusChanged = [&](NfceStatus status) { steps << status; };
    window->btnVerificarConexao()->click();
    // Asked off the user-interface thread: the step shows until it answers.
    EXPECT_EQ(steps, QList<NfceStatus>{NfceStatus::ServiceStatus});
    // Waiting runs the event loop, without which the answer from the other thread could not be
    // delivered. The second step ends the wait, and the exact list after it shows that the step
    // was hidden and not repeated.
    EXPECT_TRUE(QTest::qWaitFor([&] { return steps.size() >= 2; }, 30000));
    EXPECT_EQ(steps, (QList<NfceStatus>{NfceStatus::ServiceStatus, NfceStatus::Idle}));
    EXPECT_FALSE(window->output().filter(QStringLiteral("Verificação de Conexão: ")).isEmpty());
    EXPECT_FALSE(window->output().last().isEmpty());  // why it failed
}

} // namespace
} // namespace pdv::test
