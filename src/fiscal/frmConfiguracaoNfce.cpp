/*
 * Edits three settings of one dataset row: certificate serial number, state and environment. The
 * constructor opens the dataset if needed, and showRow copies the row into the widgets, which
 * alone hold the user's changes until OK. post then puts the row in edit, copies the widgets back
 * and posts it, while reject drops an edit left open.
 */
#include "fiscal/frmConfiguracaoNfce.h"

#include "data/DatasetFields.h"
#include "platform/db/Dataset.h"
#include "platform/nfe/WebServiceAddresses.h"
#include "platform/ui/Dialogs.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QLoggingCategory>
#include <QPushButton>
#include <QVBoxLayout>

namespace pdv {

Q_LOGGING_CATEGORY(lcNfceConfiguration, "pdv.fiscal.configuration")

namespace {

const QString kCertificateField = QStringLiteral("TX_NFE_CERTIFICADO");
const QString kStateField = QStringLiteral("TX_NFE_ESTADO");
const QString kEnvironmentField = QStringLiteral("TP_NFE_AMBIENTE");

} // namespace

frmConfiguracaoNfce::frmConfiguracaoNfce(Dataset& configuration,
                                         std::function<std::optional<QString>()> pickCertificate, QWidget* parent)
    : QDialog(parent)
    , m_configuration(configuration)
    , m_pickCertificate(std::move(pickCertificate))
    , m_certificate(new QLineEdit(this))
    , m_pick(new QPushButton(QStringLiteral("..."), this))
    , m_state(new QComboBox(this))
    , m_environment(new QComboBox(this))
    , m_ok(new QPushButton(QStringLiteral("OK"), this))
    , m_cancel(new QPushButton(QStringLiteral("Cancelar"), this))
{
    setObjectName(QStringLiteral("frmConfiguracaoNfce"));
    setWindowTitle(QStringLiteral("Configuração"));
    m_certificate->setObjectName(QStringLiteral("edtCertificado"));
    m_pick->setObjectName(QStringLiteral("btnCertificado"));
    m_state->setObjectName(QStringLiteral("cboEstado"));
    m_environment->setObjectName(QStringLiteral("cboAmbiente"));
    m_ok->setObjectName(QStringLiteral("btnOK"));
    m_cancel->setObjectName(QStringLiteral("btnCancelar"));
    m_ok->setDefault(true);

    m_state->addItems(WebServiceAddresses::states());
    // The visible text is for the user; the P or T beside it is what showRow looks up and post
    // stores.
    m_environment->addItem(QStringLiteral("Produção"), QStringLiteral("P"));
    m_environment->addItem(QStringLiteral("Teste"), QStringLiteral("T"));
    // Calling an empty std::function throws, so the button that would do it is disabled.
    m_pick->setEnabled(m_pickCertificate != nullptr);

    auto* certificate = new QHBoxLayout;
    certificate->addWidget(m_certificate, 1);
    certificate->addWidget(m_pick);
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Número de Série do Certificado"), certificate);
    form->addRow(QStringLiteral("Estado"), m_state);
    form->addRow(QStringLiteral("Ambiente"), m_environment);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(m_ok);
    buttons->addWidget(m_cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(buttons);

    connect(m_pick, &QPushButton::clicked, this, [this] {
        // When nothing is chosen, the serial already shown stays. A choice reaches the dataset
        // only through post.
        if (const std::optional<QString> serial = m_pickCertificate())
            m_certificate->setText(*serial);
    });
    connect(m_ok, &QPushButton::clicked, this, &frmConfiguracaoNfce::post);
    connect(m_cancel, &QPushButton::clicked, this, &frmConfiguracaoNfce::reject);

    if (!m_configuration.isActive() && !m_configuration.open())
        qCWarning(lcNfceConfiguration) << "the store configuration could not be opened";
    showRow();
}

void frmConfiguracaoNfce::showRow()
{
    m_certificate->setText(m_configuration.field(kCertificateField).asString());
    // findText is case sensitive by default, so a stored " sp" is sought as "SP". A state not in
    // the list gives -1, which leaves the box without a choice.
    m_state->setCurrentIndex(m_state->findText(m_configuration.field(kStateField).asString().trimmed().toUpper()));
    const QString environment = m_configuration.field(kEnvironmentField).asString();
    // Only an exact P selects production; an empty or different value shows as T, and OK then
    // stores T.
    m_environment->setCurrentIndex(m_environment->findData(environment == QLatin1String("P") ? environment
                                                                                             : QStringLiteral("T")));
}

void frmConfiguracaoNfce::post()
{
    // The && chain stops at the first step that fails, so the row is posted only when it is in
    // edit and the three fields took their values. With no state chosen a null is stored, not an
    // empty text.
    const bool written = m_configuration.edit()
                         && m_configuration.field(kCertificateField).setString(m_certificate->text().trimmed())
                         && m_configuration.field(kStateField)
                                .setValue(m_state->currentIndex() >= 0 ? QVariant(m_state->currentText()) : QVariant())
                         && m_configuration.field(kEnvironmentField).setString(m_environment->currentData().toString())
                         && m_configuration.post();
    if (!written) {
        // What was typed stays on the screen so the user can try again.
        m_configuration.cancel();
        Dialogs::instance().message(QStringLiteral("Não foi possível gravar a configuração."), Dialogs::Kind::Error);
        return;
    }
    accept();
}

void frmConfiguracaoNfce::reject()
{
    // Escape and the window's close button also end here, as QDialog routes them to reject. The
    // test limits cancel to a dataset that is in edit.
    if (isEditing(m_configuration))
        m_configuration.cancel();
    QDialog::reject();
}

} // namespace pdv
