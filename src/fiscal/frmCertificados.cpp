/*
 * Lets the user choose a certificate and returns its serial number. PickCertificate reads the
 * folder, stops with a warning when no certificate could be listed, and otherwise shows the window
 * modally. The window stores each serial number in its line, and chosenSerial reads it from the
 * current line once the window has closed.
 */
#include "fiscal/frmCertificados.h"

#include "platform/nfe/CertificateStore.h"
#include "platform/ui/Dialogs.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLoggingCategory>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace pdv {

Q_LOGGING_CATEGORY(lcCertificatePicker, "pdv.fiscal.certificates")

frmCertificados::frmCertificados(const QList<CertificateInfo>& certificates, QWidget* parent)
    : QDialog(parent)
    , m_list(new QTreeWidget(this))
    , m_ok(new QPushButton(QStringLiteral("OK"), this))
    , m_cancel(new QPushButton(QStringLiteral("Cancelar"), this))
{
    setObjectName(QStringLiteral("frmCertificados"));
    setWindowTitle(QStringLiteral("Certificados"));
    m_list->setObjectName(QStringLiteral("lstCertificados"));
    m_ok->setObjectName(QStringLiteral("btnOK"));
    m_cancel->setObjectName(QStringLiteral("btnCancelar"));

    m_list->setRootIsDecorated(false);
    m_list->setHeaderLabels({QStringLiteral("Titular"), QStringLiteral("Número de Série"), QStringLiteral("Validade")});
    for (const CertificateInfo& certificate : certificates) {
        auto* line = new QTreeWidgetItem(m_list, {certificate.commonName, certificate.serialNumber,
                                                  certificate.expiryDate().toString(QStringLiteral("dd/MM/yyyy"))});
        // Kept as data apart from the displayed text; chosenSerial reads the same column and role,
        // so the two must change together.
        line->setData(0, Qt::UserRole, certificate.serialNumber);
    }
    // With the first line current from the start, OK works without a click on the list.
    if (m_list->topLevelItemCount() > 0)
        m_list->setCurrentItem(m_list->topLevelItem(0));
    m_list->header()->setSectionResizeMode(QHeaderView::ResizeToContents);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(m_ok);
    buttons->addWidget(m_cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_list, 1);
    layout->addLayout(buttons);
    resize(560, 260);

    connect(m_ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_list, &QTreeWidget::itemDoubleClicked, this, &QDialog::accept);
}

QString frmCertificados::chosenSerial() const
{
    const QTreeWidgetItem* line = m_list->currentItem();
    return line ? line->data(0, Qt::UserRole).toString() : QString();
}

std::optional<QString> PickCertificate(const QString& folder, const QString& password,
                                       const std::function<int(QDialog&)>& runModal, QWidget* parent)
{
    const CertificateListing listing = CertificateStore(folder).list(password);
    // Files that fail are only logged here; the certificates that could be read are still offered.
    for (const CertificateError& failure : listing.failures)
        qCWarning(lcCertificatePicker).noquote() << "certificate file not listed:" << failure.detail;
    if (listing.certificates.isEmpty()) {
        // A folder error is told first, then the first file's failure, and only without either the
        // plain notice that nothing was found.
        const QString why = listing.folderError.isError() ? listing.folderError.message
                            : !listing.failures.isEmpty() ? listing.failures.first().message
                                                          : QStringLiteral("Nenhum certificado encontrado em %1.").arg(folder);
        Dialogs::instance().message(why, Dialogs::Kind::Warning);
        return std::nullopt;
    }
    frmCertificados window(listing.certificates, parent);
    // An empty runModal falls back to exec. The window lives on the stack, so its current line can
    // still be read after it closes.
    const int answer = runModal ? runModal(window) : window.exec();
    // A cancelled window still has a current line, so the dialog's answer must be tested as well
    // as the serial.
    if (answer != QDialog::Accepted || window.chosenSerial().isEmpty())
        return std::nullopt;
    return window.chosenSerial();
}

} // namespace pdv
