/*
 * Runs the NFC-e window: issue, preview, print, mail, consultation and voiding of notes, with the
 * authority's answers written to the output box. The work is done by NfceService and a few
 * helpers; this code asks the user, starts the request and shows the outcome. Issue, status query,
 * consultation and voiding return at once and finish in a signal or callback, so a handler's
 * return does not mean the authority has answered. Mailing, printing and sending pending notes
 * finish before their handlers return. Progress goes through the replaceable statusChanged
 * callback, and Idle ends it.
 */
#include "fiscal/movVendasPdvNFCe.h"

#include "fiscal/KeptNoteFinder.h"

#include "fiscal/NfceContingency.h"
#include "fiscal/NfceNumberVoiding.h"
#include "fiscal/NfceVoidingVerdict.h"
#include "fiscal/NfceNoteMail.h"
#include "fiscal/NfceStoredNote.h"
#include "fiscal/NfceSaleValidation.h"
#include "fiscal/frmCertificados.h"
#include "fiscal/frmConfiguracaoNfce.h"

#include "data/DataModules.h"
#include "data/dtmSistema.h"
#include "data/dtmStore.h"
#include "platform/nfe/DanfceLayout.h"
#include "platform/nfe/DanfcePainter.h"
#include "platform/nfe/NfeMotivoScanner.h"
#include "platform/settings/IniFile.h"
#include "platform/settings/Paths.h"
#include "platform/settings/ProgramInfo.h"
#include "platform/settings/ProgramSettings.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/PanelStatusBar.h"
#include "platform/ui/ScreenCursor.h"

#include <QActionGroup>
#include <QFileInfo>
#include <QDir>
#include <QFile>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QLoggingCategory>
#include <QMenuBar>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSaveFile>
#include <QScrollArea>
#include <QVBoxLayout>

namespace pdv {

Q_LOGGING_CATEGORY(lcNfceWindow, "pdv.fiscal.window")

namespace {

// The hourglass while the authority is asked; normal again on every return.
struct Hourglass {
    Hourglass() { ScreenCursor::ShowHourglass(); }
    ~Hourglass() { ScreenCursor::ShowNormal(); }
    Hourglass(const Hourglass&) = delete;
    Hourglass& operator=(const Hourglass&) = delete;
};

// A step of the component shown in the status message window while it
// lasts; the window is hidden again on every return, before any message box.
class StatusStep {
public:
    // Reports the step at once and Idle when the scope ends, so the object must live exactly as
    // long as the work it describes. An empty callback reports nothing.
    StatusStep(const NfceStatusCallback& report, NfceStatus status)
        : m_report(report)
    {
        if (m_report)
            m_report(status);
    }
    ~StatusStep()
    {
        if (m_report)
            m_report(NfceStatus::Idle);
    }
    StatusStep(const StatusStep&) = delete;
    StatusStep& operator=(const StatusStep&) = delete;

private:
    // A reference, not a copy: the callback must outlive the step, and one replaced meanwhile
    // receives the Idle report.
    const NfceStatusCallback& m_report;
};

} // namespace

// Builds the menus, buttons and output, gives the replaceable callbacks their defaults and joins
// the window to the service's signals. The default callbacks must be in place before the user can
// trigger an action, since several handlers go through them.
movVendasPdvNFCe::movVendasPdvNFCe(DataModules& modules, NfceService& service, QWidget* parent)
    : QDialog(parent)
    , m_modules(modules)
    , m_service(service)
{
    setObjectName(QStringLiteral("movVendasPdvNFCe"));
    setWindowTitle(QStringLiteral("Emissão de NFCe"));

    auto* menus = new QMenuBar(this);
    QMenu* emission = menus->addMenu(QStringLiteral("Emissão"));
    auto* emissionGroup = new QActionGroup(this);
    m_mnuNormal = emission->addAction(QStringLiteral("Normal"));
    m_mnuScan = emission->addAction(QStringLiteral("SCAN"));
    // An action group is exclusive by default, so checking one entry unchecks the other.
    for (QAction* action : {m_mnuNormal, m_mnuScan}) {
        action->setCheckable(true);
        emissionGroup->addAction(action);
    }
    m_mnuNormal->setChecked(true);
    m_mnuScan->setObjectName(QStringLiteral("mnuScan"));
    // SCAN never served the NFC-e: the entry stays where cashiers look for
    // it and explains that the note's only contingency is the offline one,
    // which the issue takes by itself when the authority does not answer.
    connect(m_mnuScan, &QAction::triggered, this, [this] {
        // The click has already checked SCAN. Checking Normal again and clearing the service's
        // flag come before the message, so the state is right while the message box is open.
        m_mnuNormal->setChecked(true);
        m_service.setScan(false);
        Dialogs::instance().message(scanUnavailableMessage());
    });
    QMenu* options = menus->addMenu(QStringLiteral("Opções"));
    m_mnuConfiguracao = options->addAction(QStringLiteral("Configuração"));
    m_mnuConfiguracao->setObjectName(QStringLiteral("mnuConfiguracao"));
    connect(m_mnuConfiguracao, &QAction::triggered, this, [this] { mnuConfiguracaoClick(); });
    m_mnuConsultar = options->addAction(QStringLiteral("Consultar Nota Fiscal"));
    m_mnuConsultar->setObjectName(QStringLiteral("mnuConsultar"));
    connect(m_mnuConsultar, &QAction::triggered, this, [this] { mnuConsultarClick(); });
    m_mnuInutilizar = options->addAction(QStringLiteral("Inutilizar Nota Fiscal"));
    m_mnuInutilizar->setObjectName(QStringLiteral("mnuInutilizar"));
    connect(m_mnuInutilizar, &QAction::triggered, this, [this] { mnuInutilizarClick(); });

    // Auto default is switched off so that Enter in the dialog does not press a button such as
    // "Emitir NFCe" by itself.
    const auto button = [this](const char* name, const QString& caption) {
        auto* b = new QPushButton(caption, this);
        b->setObjectName(QString::fromLatin1(name));
        b->setAutoDefault(false);
        return b;
    };
    m_btnVerificarConexao = button("btnVerificarConexao", QStringLiteral("Verificar Conexão"));
    m_btnEmitir = button("btnEmitir", QStringLiteral("Emitir NFCe"));
    m_btnVisualizar = button("btnVisualizar", QStringLiteral("Visualizar NFCe"));
    connect(m_btnVerificarConexao, &QPushButton::clicked, this, [this] { btnVerificarConexaoClick(); });
    // Both buttons share one handler, which tells them apart by the pointer passed in. Anything
    // but m_btnVisualizar starts a real issue.
    connect(m_btnEmitir, &QPushButton::clicked, this, [this] { btnEmitirClick(m_btnEmitir); });
    connect(m_btnVisualizar, &QPushButton::clicked, this, [this] { btnEmitirClick(m_btnVisualizar); });
    m_btnImprimir = button("btnImprimir", QStringLiteral("Imprimir NFCe"));
    m_btnEnviar = button("btnEnviar", QStringLiteral("Enviar NFCe"));
    connect(m_btnImprimir, &QPushButton::clicked, this, [this] { btnImprimirClick(); });
    connect(m_btnEnviar, &QPushButton::clicked, this, [this] { btnEnviarClick(); });

    m_output = new QPlainTextEdit(this);
    m_output->setObjectName(QStringLiteral("memOutput"));
    m_output->setReadOnly(true);
    m_status = new PanelStatusBar(this);
    m_status->setObjectName(QStringLiteral("stbStatus"));
    // Three panels, whose indexes 0 to 2 showSettings() fills with certificate, state and
    // environment.
    m_status->setPanels({250, 80, 0});

    auto* buttons = new QHBoxLayout;
    for (QPushButton* b : {m_btnVerificarConexao, m_btnEmitir, m_btnVisualizar, m_btnImprimir, m_btnEnviar})
        buttons->addWidget(b);
    buttons->addStretch();
    auto* layout = new QVBoxLayout(this);
    layout->setMenuBar(menus);
    layout->addLayout(buttons);
    layout->addWidget(m_output, 1);
    layout->addWidget(m_status);
    resize(640, 420);

    // The lambda reads runModal when a preview is opened, not now, so a runModal set later is used
    // and it does not matter that its default is assigned below.
    showPreview = [this](const DanfceModel& model) {
        PreviewReceipt(model, m_service.settings().receipt, runModal, this);
    };
    runModal = [](QDialog& dialog) { return dialog.exec(); };
    statusChanged = [this](NfceStatus status) { statusWindow().showStatus(status); };

    // New settings renew the status bar and put the emission menu back to Normal.
    connect(&m_service, &NfceService::settingsChanged, this, [this] {
        showSettings();
        m_mnuNormal->setChecked(true);
    });
    // The service sends these signals for an issue started elsewhere too; both slots check
    // m_issuing to ignore those.
    connect(&m_service, &NfceService::issueProgress, this, &movVendasPdvNFCe::issueProgress);
    connect(&m_service, &NfceService::issueFinished, this, &movVendasPdvNFCe::issueFinished);
    showSettings();
}

movVendasPdvNFCe::~movVendasPdvNFCe() = default;

// Made at the first need and then reused. The window is its parent, so Qt deletes it along with
// this dialog.
frmStatusNfce& movVendasPdvNFCe::statusWindow()
{
    if (!m_statusWindow)
        m_statusWindow = new frmStatusNfce(this);
    return *m_statusWindow;
}

// Whatever is not the production environment is labelled "Homologação".
void movVendasPdvNFCe::showSettings()
{
    const NfceIssueSettings& settings = m_service.settings();
    const bool production = settings.note.environment == NfeEnvironment::Production;
    m_status->setPanelText(0, QStringLiteral("Certificado: %1").arg(settings.note.certificateSerial));
    m_status->setPanelText(1, QStringLiteral("UF: %1").arg(settings.webService.state));
    m_status->setPanelText(2, QStringLiteral("Ambiente: %1")
                                  .arg(production ? QStringLiteral("Produção") : QStringLiteral("Homologação")));
}

// The output box's lines. An empty box gives a list with one empty string, not an empty list.
QStringList movVendasPdvNFCe::output() const
{
    return m_output->toPlainText().split(QLatin1Char('\n'));
}

void movVendasPdvNFCe::addOutput(const QString& line)
{
    m_output->appendPlainText(line);
}

// Hands the raw answer to the service and lists the reasons it returns. The issue and the pending
// notes' transmission read their reasons with NfeMotivoScanner instead and do not call
// keepAnswer() here.
void movVendasPdvNFCe::ExibirMotivos(const QByteArray& response)
{
    for (const QString& motivo : m_service.keepAnswer(response))
        addOutput(motivo);
}

// The service returns the reason for refusing the sale, and an empty text means that the sale may
// be issued. Only a refusal opens a message.
bool movVendasPdvNFCe::ValidarVendaNFCe()
{
    const QString refusal = m_service.validationRefusal();
    if (refusal.isEmpty())
        return true;
    Dialogs::instance().message(refusal);
    return false;
}

// Previews a draft or starts an issue, depending on the sender. For the preview, true means that
// the draft was shown; for the issue it means only that the request was started, and
// issueFinished() tells the outcome later. When startIssue() refuses, nothing is shown here.
bool movVendasPdvNFCe::btnEmitirClick(QObject* sender)
{
    if (sender == m_btnVisualizar) {
        const Hourglass hourglass;
        QString error;
        const std::optional<DanfceModel> draft = m_service.draft(&error);
        if (!draft) {
            Dialogs::instance().message(error, Dialogs::Kind::Error);
            return false;
        }
        showPreview(*draft);
        return true;
    }
    if (!m_service.startIssue())
        return false;
    // Marks the running issue as this window's own. The hourglass set next cannot be the scoped
    // Hourglass, because it has to last beyond this return until issueFinished() restores the
    // cursor.
    m_issuing = true;
    ScreenCursor::ShowHourglass();
    return true;
}

void movVendasPdvNFCe::issueProgress(const QString& text)
{
    // An empty statusChanged switches the status display off, and progress texts then do not
    // create the window either.
    if (m_issuing && statusChanged)
        statusWindow().showText(text);
}

void movVendasPdvNFCe::issueFinished(const NfceIssueResult& result)
{
    if (!m_issuing)
        return;  // the sale screen's issue: its own to tell
    // The flag, the cursor and the status window are put back first, because the message boxes
    // below wait for the user and would otherwise stand under an hourglass and a stale status.
    m_issuing = false;
    ScreenCursor::ShowNormal();
    if (m_statusWindow)
        m_statusWindow->hide();
    // A failed issue still lists the reasons found in the answer before the error message, so they
    // stay readable in the output after the box is closed.
    if (!result.issued()) {
        for (const QString& motivo : NfeMotivoScanner::motivos(result.answerXml))
            addOutput(motivo);
        Dialogs::instance().message(result.message, Dialogs::Kind::Error);
        return;
    }
    addOutput(QStringLiteral("Protocolo: ") + result.protocol);
    addOutput(QStringLiteral("Recibo: ") + result.receipt);
    for (const QString& motivo : NfeMotivoScanner::motivos(result.answerXml))
        addOutput(motivo);
    // Warnings belong to a note that was issued: they are shown one by one and do not undo it.
    for (const QString& warning : result.warnings)
        Dialogs::instance().message(warning, Dialogs::Kind::Warning);
}

bool movVendasPdvNFCe::ExisteContingencia()
{
    return m_service.ExisteContingencia();
}

// Sends the pending notes while the caller waits. The reasons are listed whether or not all were
// sent; ShowTransmission() then tells warnings and failure.
void movVendasPdvNFCe::TransmitirContingencia()
{
    const Hourglass hourglass;
    const NfceTransmission transmission = m_service.TransmitirContingencia();
    for (const QString& motivo : NfeMotivoScanner::motivos(transmission.answerXml))
        addOutput(motivo);
    ShowTransmission(transmission);
}

// Warnings come first and are shown even when the transmission failed. The user sees the message,
// while the technical detail goes to the log.
void movVendasPdvNFCe::ShowTransmission(const NfceTransmission& transmission)
{
    for (const QString& warning : transmission.warnings)
        Dialogs::instance().message(warning, Dialogs::Kind::Warning);
    if (!transmission.ok()) {
        qCWarning(lcNfceWindow).noquote() << "pending notes not all sent:" << transmission.detail;
        Dialogs::instance().message(transmission.message, Dialogs::Kind::Error);
    }
}

// Starts the query and returns; the result arrives in the callback. An answer from the authority
// is shown by its reasons, and without one the service's own message is written instead of a
// message box.
void movVendasPdvNFCe::btnVerificarConexaoClick()
{
    addOutput(QString());
    addOutput(QStringLiteral("Verificação de Conexão: "));
    reportStatus(NfceStatus::ServiceStatus);
    m_service.startStatusQuery(this, [this](const NfeWebServiceResult& status) {
        // Idle comes first so that the status window is gone before the result is shown; the
        // consultation and the voiding keep the same order.
        reportStatus(NfceStatus::Idle);
        if (status.answered())
            ExibirMotivos(status.answerXml);
        else
            addOutput(status.message);
    });
}

void movVendasPdvNFCe::reportStatus(NfceStatus status)
{
    if (statusChanged)
        statusChanged(status);
}

// Opens the settings window on the store's configuration table. Folder and password are taken as
// they are before the window opens and kept as copies by the certificate picker, so values changed
// in the window do not reach a picker started from it.
void movVendasPdvNFCe::mnuConfiguracaoClick()
{
    const QString folder = m_service.settings().note.certificateFolder;
    const QString password = m_service.settings().note.certificatePassword;
    frmConfiguracaoNfce window(
        m_modules.store->tblConfiguracao,
        [this, folder, password] { return PickCertificate(folder, password, runModal, this); }, this);
    runModal(window);
    // Applied however the window was closed, since its result is not looked at.
    m_service.applyStoreConfiguration();
}

// Mails the current sale's note. The account and the note are checked before the address is asked,
// so the user does not type one for nothing.
void movVendasPdvNFCe::btnEnviarClick()
{
    NfceNoteMail mail(m_modules, m_service.settings());
    if (const QString refusal = mail.accountRefusal(); !refusal.isEmpty()) {
        Dialogs::instance().message(refusal, Dialogs::Kind::Warning);
        return;
    }
    if (!mail.hasNote()) {
        Dialogs::instance().message(QStringLiteral("Esta venda não tem NFCe emitida para enviar."),
                                    Dialogs::Kind::Warning);
        return;
    }
    // Cancelling gives no value and ends here. An address left empty is still a value and goes on
    // to send(), which decides about it.
    const std::optional<QString> address = Dialogs::instance().input(
        QStringLiteral("Enviar NFCe"), QStringLiteral("E-mail do destinatário:"), mail.customerAddress());
    if (!address)
        return;
    const Hourglass hourglass;
    // The lambda is called on the spot to bound the status step: its destructor reports Idle as
    // soon as send() returns, before a message box below can open.
    const NfceNoteMailResult result = [&] {
        const StatusStep step(statusChanged, NfceStatus::SendingEmail);
        return mail.send(address->trimmed());
    }();
    if (!result.sent) {
        qCWarning(lcNfceWindow).noquote() << "NFC-e not mailed:" << result.detail;
        Dialogs::instance().message(result.message, Dialogs::Kind::Error);
        return;
    }
    addOutput(QString());
    addOutput(QStringLiteral("A NFe em PDF e o XML foram enviados para o e-mail ") + address->trimmed());
    addOutput(QString());
}

// Prints a note from a file the user picks, which need not belong to the current sale. The current
// sale only decides the folder in which the file dialog opens.
void movVendasPdvNFCe::btnImprimirClick()
{
    const NfceIssueSettings& settings = m_service.settings();
    // The folder of the current sale's note wherever it was filed since.
    QString folder = settings.programFolder + QStringLiteral("nfe");
    // The sale is read only from an open table with a record. Without one, or when the finder
    // returns no file, the dialog opens in the general note folder.
    if (m_modules.store && m_modules.store->tblVendas.isActive() && !m_modules.store->tblVendas.isEmpty()) {
        const Dataset& sale = m_modules.store->tblVendas;
        const QString kept = KeptNoteFinder(settings.programFolder)
                                 .find(sale.value(QStringLiteral("CD_NFE_CHAVE")).toString().trimmed(),
                                       sale.value(QStringLiteral("DT_VENDA")).toDate());
        if (!kept.isEmpty())
            folder = QFileInfo(kept).absolutePath();
    }
    const QString path = chooseNoteFile(folder);
    if (path.isEmpty())
        return;
    QString error;
    const std::optional<NfceStoredNote> note = NfceStoredNote::load(path, &error);
    std::optional<DanfceModel> receipt;
    if (note)
        receipt = note->receipt(&error);
    // Loading, building the receipt and printing share one error text, and each step runs only if
    // the one before succeeded, so the text shown is that of the step that failed. A receipt
    // exists only when the note was loaded, which is why note can be read below.
    if (!receipt || !PrintDanfce(*receipt, settings.receipt, settings.printerName, &error)) {
        qCWarning(lcNfceWindow).noquote() << "stored NFC-e not printed:" << path;
        Dialogs::instance().message(error, Dialogs::Kind::Error);
        return;
    }
    addOutput(QStringLiteral("Protocolo: ") + note->status.protocol);
}

// Offers the "-nfe.xml" files first, then other XML files, then everything. The filters name both
// letter cases for file systems that tell them apart. Callers take an empty path as cancelled.
QString movVendasPdvNFCe::chooseNoteFile(const QString& folder) const
{
    return Dialogs::instance().openFileName(
        QStringLiteral("Selecione a NFE"), folder,
        QStringLiteral("Arquivos NFE (*-nfe.XML *-nfe.xml);;Arquivos XML (*.XML *.xml);;Todos os Arquivos (*.*)"));
}

// Asks the authority about a note chosen from disk; the file supplies just the access key. If the
// answer is accepted and carries a protocol, the sale with that key is completed by
// fillMissingProtocol().
void movVendasPdvNFCe::mnuConsultarClick()
{
    const QString path = chooseNoteFile(m_service.settings().programFolder + QStringLiteral("NFe"));
    if (path.isEmpty())
        return;
    QString error;
    const std::optional<NfceStoredNote> note = NfceStoredNote::load(path, &error);
    if (!note) {
        qCWarning(lcNfceWindow).noquote() << "stored NFC-e not consulted, unreadable:" << path;
        Dialogs::instance().message(error, Dialogs::Kind::Error);
        return;
    }
    reportStatus(NfceStatus::Consulting);
    // Copied because the note is gone when the answer arrives; the callback keeps its own key.
    const QString accessKey = note->accessKey;
    m_service.startConsultation(accessKey, this, [this, accessKey](const NfeWebServiceResult& answer) {
        reportStatus(NfceStatus::Idle);
        if (!answer.answered()) {
            qCWarning(lcNfceWindow).noquote() << "NFC-e" << accessKey << "not consulted:" << answer.detail;
            Dialogs::instance().message(answer.message, Dialogs::Kind::Error);
            return;
        }
        addOutput(QStringLiteral("Protocolo: ") + answer.nProt);
        ExibirMotivos(answer.answerXml);
        // Both conditions are needed: an answer that was not accepted must not mark a sale, and an
        // empty protocol would leave the field as empty as before.
        if (answer.accepted && !answer.nProt.isEmpty())
            fillMissingProtocol(accessKey, answer.nProt);
    });
}

// Voids the number of the current sale. A refusal stops it, a warning can be confirmed, and then
// the justification is asked; leaving at one of these points sends nothing and does not emit
// voidingFinished(). Once the request is sent, the callback emits that signal on both the voided
// and the not voided outcome.
void movVendasPdvNFCe::mnuInutilizarClick()
{
    NfceNumberVoiding voiding(m_modules, m_service.settings());
    if (const QString refusal = voiding.saleRefusal(); !refusal.isEmpty()) {
        Dialogs::instance().message(refusal, Dialogs::Kind::Warning);
        return;
    }
    if (const QString warning = voiding.saleWarning();
        !warning.isEmpty() && !Dialogs::instance().confirm(warning, Dialogs::Kind::Warning))
        return;
    const std::optional<QString> justification =
        Dialogs::instance().input(QStringLiteral("Inutilizar Nota Fiscal "), QStringLiteral("Justificativa"));
    if (!justification)
        return;
    // The sale is remembered by its id, because the table may stand on another record when the
    // answer arrives.
    const QVariant saleId = m_modules.store->tblVendas.value(QStringLiteral("ID_VENDA"));
    reportStatus(NfceStatus::Voiding);
    m_service.startSignedRequest(
        voiding.saleRequest(*justification, m_service.emissionSeries()), NfeService::Inutilizacao, this,
        [this, saleId](const NfeWebServiceResult& answer) {
            reportStatus(NfceStatus::Idle);
            // The verdict is also formed when there was no answer, so its reason can be shown in
            // either case. The authority's own reasons are listed only when there is an answer to
            // read.
            const NfceVoidingVerdict verdict = NfceVoidingVerdict::of(answer);
            if (answer.answered())
                ExibirMotivos(answer.answerXml);
            if (verdict.kind != NfceVoidingVerdict::Kind::Voided) {
                qCWarning(lcNfceWindow).noquote() << "number of sale" << saleId.toString()
                                                  << "not voided:" << verdict.reason << answer.detail;
                Dialogs::instance().message(QStringLiteral("Número não inutilizado: ") + verdict.reason,
                                            Dialogs::Kind::Error);
                emit voidingFinished();
                return;
            }
            // The table is moved back to the remembered sale before markSaleVoided(), which is
            // given no sale. A new NfceNumberVoiding is made because the one that built the
            // request ended with the menu handler. If this step fails the number stays voided at
            // the authority, so the message says that only the sale's record is behind.
            Dataset& sale = m_modules.store->tblVendas;
            if (!sale.locate(QStringLiteral("ID_VENDA"), saleId) || !NfceNumberVoiding(m_modules, m_service.settings()).markSaleVoided())
                Dialogs::instance().message(
                    QStringLiteral("O número foi inutilizado na SEFAZ, mas a venda não pôde ser gravada como "
                                   "INUTILIZADA."),
                    Dialogs::Kind::Error);
            emit voidingFinished();
        });
}

// A sale whose authorisation answer was lost (the program stopped, the
// network dropped after sending) learns its protocol here; one that has it
// keeps its own.
void movVendasPdvNFCe::fillMissingProtocol(const QString& accessKey, const QString& protocol)
{
    int rows = 0;
    // The condition on the old value lets the database itself protect an existing protocol,
    // without reading the sale first. Zero rows is therefore no error: either the sale has a
    // protocol already or no sale carries this key.
    if (!m_modules.sistema->connection().execute(
            QStringLiteral("UPDATE STR_VENDAS SET CD_NFE_PROTOCOLO = ? WHERE CD_NFE_CHAVE = ? "
                           "AND (CD_NFE_PROTOCOLO IS NULL OR CD_NFE_PROTOCOLO = '')"),
            {protocol, accessKey}, &rows)) {
        Dialogs::instance().message(
            QStringLiteral("A NFC-e %1 está autorizada (protocolo %2), mas a venda não pôde ser atualizada.")
                .arg(accessKey, protocol),
            Dialogs::Kind::Error);
        return;
    }
    if (rows > 0)
        qCInfo(lcNfceWindow) << "protocol" << protocol << "written to the sale of NFC-e" << accessKey;
}

// Draws the receipt into an image and shows it in a scrollable dialog. It takes two passes,
// because the paper's width is set but its length depends on the content: the painter first
// measures the height, then paints a page of that size. 8000 dots per metre times 0.0254 gives
// 203.2 dots per inch.
void movVendasPdvNFCe::PreviewReceipt(const DanfceModel& model, const DanfceSettings& settings,
                                      const std::function<int(QDialog&)>& runModal, QWidget* parent)
{
    // A thermal printer's 203 dpi, so the preview looks like the paper.
    constexpr int dotsPerMetre = 8000;
    // One pixel is enough here: nothing is drawn, the image only gives the painter the resolution
    // to measure with. It must equal that of the page, or the measured height would not fit the
    // painted text.
    QImage measure(1, 1, QImage::Format_RGB32);
    measure.setDotsPerMeterX(dotsPerMetre);
    measure.setDotsPerMeterY(dotsPerMetre);
    const DanfcePainter painter(DanfceLayout::blocks(model, settings), settings);
    const double heightMm = painter.heightMm(measure, settings.paperWidthMm);
    // Millimetres times dots per metre, divided by 1000, gives pixels: paper 80 mm wide becomes
    // 640, and a height of 150 mm becomes 1200.
    QImage page(qRound(settings.paperWidthMm * dotsPerMetre / 1000.0), qRound(heightMm * dotsPerMetre / 1000.0),
                QImage::Format_RGB32);
    page.setDotsPerMeterX(dotsPerMetre);
    page.setDotsPerMeterY(dotsPerMetre);
    // A new QImage holds undefined pixels, so the paper is painted white first.
    page.fill(Qt::white);
    painter.paint(page);

    QDialog window(parent);
    window.setWindowTitle(QStringLiteral("Visualizar NFCe"));
    auto* image = new QLabel;
    // The pixmap is set before the label goes into the scroll area, which sizes its widget by the
    // size hint at that moment.
    image->setPixmap(QPixmap::fromImage(page));
    auto* scroll = new QScrollArea(&window);
    scroll->setWidget(image);
    auto* layout = new QVBoxLayout(&window);
    layout->addWidget(scroll);
    window.resize(page.width() + 40, 700);
    // An empty runModal falls back to the dialog's own loop. Either way the call must block, since
    // the window lives on this stack frame.
    if (runModal)
        runModal(window);
    else
        window.exec();
}

} // namespace pdv

namespace pdv {

// The text promises that the emission stays Normal, which the SCAN entry's handler has already
// seen to when it shows this.
QString movVendasPdvNFCe::scanUnavailableMessage()
{
    return QStringLiteral("A NFC-e não tem contingência SCAN: a única contingência da NFC-e é a offline, que o "
                          "sistema usa sozinho quando a SEFAZ não responde. A emissão continua Normal.");
}

} // namespace pdv
