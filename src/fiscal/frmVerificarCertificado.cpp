/*
 * Builds the certificate expiry dialog and reads back the cashier's choice: the caller runs it
 * modally and then asks requestAsked(), which combines how the dialog was closed with the state of
 * the check box.
 */
#include "fiscal/frmVerificarCertificado.h"

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace pdv {

frmVerificarCertificado::frmVerificarCertificado(dtmSistema& sistema, const QString& warning, QWidget* parent)
    : mstMaster(sistema, QStringLiteral("frmVerificarCertificado"), parent)
    , m_warning(new QLabel(warning, body()))
    , m_request(new QCheckBox(QStringLiteral("Solicitar Novo Certificado"), body()))
    , m_close(new QPushButton(QStringLiteral("Fechar"), body()))
{
    setWindowTitle(QStringLiteral("Validade de Certificado"));
    m_warning->setObjectName(QStringLiteral("lblAviso"));
    m_request->setObjectName(QStringLiteral("chkSolicitar"));
    m_close->setObjectName(QStringLiteral("btnFechar"));
    m_request->setChecked(true);
    // The warning stands out by its font: the label's own size plus 4 points, in bold, so a 9
    // point default becomes 13.
    QFont large = m_warning->font();
    large.setPointSize(large.pointSize() + 4);
    large.setBold(true);
    m_warning->setFont(large);
    auto* layout = new QVBoxLayout(body());
    layout->addWidget(m_warning);
    layout->addWidget(m_request);
    layout->addWidget(m_close, 0, Qt::AlignRight);
    connect(m_close, &QPushButton::clicked, this, &QDialog::accept);
}

// False as well before the dialog has been closed, since result() starts as Rejected.
bool frmVerificarCertificado::requestAsked() const
{
    return result() == QDialog::Accepted && m_request->isChecked();
}

} // namespace pdv
