/*
 * Edits two groups of settings kept in different places: the certificate number, state and
 * environment in the program's ini file, and the two pairs of ID and code in the installation
 * settings. The constructor builds the fields and fills them through showSettings; settings() and
 * cscSettings() read them back. save() stores the codes first, then updates the running copy held
 * by the system module, then writes the ini file. The window accepts only when both writes
 * succeeded; otherwise it shows the error and stays open.
 */
#include "shell/iniConfiguracao.h"

#include "data/dtmSistema.h"
#include "fiscal/CertificadoValido.h"
#include "fiscal/frmCertificados.h"
#include "platform/nfe/WebServiceAddresses.h"
#include "platform/settings/IniFile.h"
#include "platform/settings/InstallationSettingsFile.h"
#include "platform/settings/Paths.h"
#include "platform/ui/Dialogs.h"

#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace pdv {

namespace {

// The environment shown when the file has none: the NFC-e window works in
// "Homologação" then, so that is what the window shows.
const QString kDefaultEnvironment = QStringLiteral("T");

// Tooltip of the "..." button while no picker is set; the number can still be typed.
const QString kNoPickerTip =
    QStringLiteral("A escolha do certificado estará disponível com o componente NFC-e; digite o número de série.");

QLineEdit* namedEdit(const char* name, QWidget* parent)
{
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(QLatin1String(name));
    return edit;
}

// The edits arrive as children of the window's body; adding them to the form moves them under the
// group box, which owns them from then on.
QGroupBox* cscGroup(const QString& title, QLineEdit* id, QLineEdit* csc, QWidget* parent)
{
    auto* group = new QGroupBox(title, parent);
    auto* form = new QFormLayout(group);
    form->addRow(QStringLiteral("ID"), id);
    form->addRow(QStringLiteral("CSC"), csc);
    return group;
}

} // namespace

iniConfiguracao::iniConfiguracao(dtmSistema& sistema, QWidget* parent)
    : mstMaster(sistema, QStringLiteral("iniConfiguracao"), parent)
    , m_certificate(namedEdit("edtCertificado", body()))
    , m_pickCertificate(new QPushButton(QStringLiteral("..."), body()))
    , m_state(new QComboBox(body()))
    , m_environment(new QComboBox(body()))
    , m_testId(namedEdit("edtIDTeste", body()))
    , m_testCsc(namedEdit("edtCSCTeste", body()))
    , m_productionId(namedEdit("edtID", body()))
    , m_productionCsc(namedEdit("edtCSC", body()))
    , m_ok(new QPushButton(QStringLiteral("OK"), body()))
    , m_cancel(new QPushButton(QStringLiteral("Cancelar"), body()))
{
    setWindowTitle(QStringLiteral("Configuração"));
    m_pickCertificate->setObjectName(QStringLiteral("btnCertificado"));
    m_state->setObjectName(QStringLiteral("cboUF"));
    m_environment->setObjectName(QStringLiteral("cboAmbiente"));
    m_ok->setObjectName(QStringLiteral("btnOK"));
    m_cancel->setObjectName(QStringLiteral("btnCancelar"));

    m_state->addItems(WebServiceAddresses::states());
    // The item's data, "T" or "P", is what is read and stored; the caption is for display alone,
    // so it can change without touching saved files.
    m_environment->addItem(QStringLiteral("Homologação"), QStringLiteral("T"));
    m_environment->addItem(QStringLiteral("Produção"), QStringLiteral("P"));
    // The lambda runs at each click, so it uses the certificate password and the runModal in force
    // at that moment, not those at construction.
    setCertificatePicker([this] {
        return PickCertificate(CertificateStoreFolder(), this->sistema().installation().certificatePassword, runModal, this);
    });

    auto* nfce = new QGroupBox(QStringLiteral(" NFC-e "), body());
    auto* certificate = new QHBoxLayout;
    certificate->addWidget(m_certificate, 1);
    certificate->addWidget(m_pickCertificate);
    auto* nfceForm = new QFormLayout(nfce);
    nfceForm->addRow(QStringLiteral("Certificado"), certificate);
    nfceForm->addRow(QStringLiteral("UF"), m_state);
    nfceForm->addRow(QStringLiteral("Ambiente"), m_environment);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(m_ok);
    buttons->addWidget(m_cancel);
    auto* layout = new QVBoxLayout(body());
    layout->addWidget(nfce);
    layout->addWidget(cscGroup(QStringLiteral(" CSC Homologação  "), m_testId, m_testCsc, body()));
    layout->addWidget(cscGroup(QStringLiteral(" CSC Produção "), m_productionId, m_productionCsc, body()));
    layout->addLayout(buttons);

    connect(m_pickCertificate, &QPushButton::clicked, this, &iniConfiguracao::pickCertificate);
    connect(m_ok, &QPushButton::clicked, this, &iniConfiguracao::save);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);

    const IniFile programIni(Paths::ProgramIniPath());
    // A code is a secret: typed and kept, never shown on the counter's screen.
    for (QLineEdit* code : {m_testCsc, m_productionCsc})
        code->setEchoMode(QLineEdit::Password);
    // This must follow the filling of both combo boxes, since the stored values are looked up
    // among their items. The codes come from the running installation settings, not from a fresh
    // read of their file.
    showSettings(NfceCertificateSettings::read(programIni, QString(), kDefaultEnvironment),
                 this->sistema().installation().csc);
}

// An empty function is allowed: it disables the button and shows the tip that explains why. The
// tests look at m_picker because `picker` has been moved from.
void iniConfiguracao::setCertificatePicker(std::function<std::optional<QString>()> picker)
{
    m_picker = std::move(picker);
    m_pickCertificate->setEnabled(m_picker != nullptr);
    m_pickCertificate->setToolTip(m_picker ? QString() : kNoPickerTip);
}

void iniConfiguracao::showSettings(const NfceCertificateSettings& settings, const NfceCscSettings& csc)
{
    m_certificate->setText(settings.number);
    // A state that is not in the list gives -1, which leaves the box without a selection;
    // settings() then returns an empty state. The environment works the same way.
    m_state->setCurrentIndex(m_state->findText(settings.state));
    m_environment->setCurrentIndex(m_environment->findData(settings.environment));
    m_testId->setText(csc.testId);
    m_testCsc->setText(csc.test);
    m_productionId->setText(csc.productionId);
    m_productionCsc->setText(csc.production);
}

NfceCertificateSettings iniConfiguracao::settings() const
{
    NfceCertificateSettings s;
    s.number = m_certificate->text();
    s.state = m_state->currentIndex() >= 0 ? m_state->currentText() : QString();
    s.environment = m_environment->currentIndex() >= 0 ? m_environment->currentData().toString() : QString();
    return s;
}

// Blanks around a pasted ID or code are dropped, so they do not become part of the stored value.
NfceCscSettings iniConfiguracao::cscSettings() const
{
    NfceCscSettings csc;
    csc.testId = m_testId->text().trimmed();
    csc.test = m_testCsc->text().trimmed();
    csc.productionId = m_productionId->text().trimmed();
    csc.production = m_productionCsc->text().trimmed();
    return csc;
}

void iniConfiguracao::pickCertificate()
{
    if (!m_picker)
        return;
    // No value means that nothing was chosen, and the number already in the field stays.
    if (const std::optional<QString> serial = m_picker())
        m_certificate->setText(*serial);
}

void iniConfiguracao::save()
{
    // The codes first: a failure there leaves both files as they were and
    // the window open with what was typed.
    const InstallationSettingsFile secrets;
    // The file is read again so that its other settings are written back as they stand there; only
    // the codes are replaced. If it cannot be read, nothing is written, since a write would have
    // no settings to start from.
    const InstallationSettingsReading current = secrets.read();
    if (!current.ok()) {
        Dialogs::instance().message(current.error, Dialogs::Kind::Error);
        return;
    }
    InstallationSettings installation = *current.settings;
    installation.csc = cscSettings();
    if (const FileStatus written = secrets.write(installation); !written) {
        Dialogs::instance().message(written.message(), Dialogs::Kind::Error);
        return;
    }
    // Only the codes go into the running copy. Its other values stay as the program is using them,
    // even where the file now holds something else.
    InstallationSettings running = sistema().installation();
    running.csc = installation.csc;
    sistema().setInstallation(running);

    // A failure from here on keeps the window open although the codes are already stored and in
    // use. Pressing OK again repeats both writes with what the fields then hold.
    IniFile programIni(Paths::ProgramIniPath());
    const FileStatus written = settings().write(programIni);
    if (!written) {
        Dialogs::instance().message(written.message(), Dialogs::Kind::Error);
        return;
    }
    // Sent only after both writes, and before the window closes, so a directly connected receiver
    // finds the new values in place.
    emit saved();
    accept();
}

} // namespace pdv
