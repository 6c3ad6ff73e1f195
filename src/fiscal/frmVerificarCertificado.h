#pragma once

#include "widgets/mstMaster.h"

class QCheckBox;
class QLabel;
class QPushButton;

namespace pdv {

// "Validade de Certificado": says that the NFC-e certificate expires soon
// or has expired (CertificateExpiryCheck::warning) and offers to ask for a
// new one ("Solicitar Novo Certificado", checked at start). "Fechar" closes
// with Accepted; the title bar's button or Escape with Rejected, which asks
// for nothing.
class frmVerificarCertificado final : public mstMaster {
    Q_OBJECT
public:
    frmVerificarCertificado(dtmSistema& sistema, const QString& warning, QWidget* parent = nullptr);

    // Closed with "Fechar" and the box checked.
    bool requestAsked() const;

    QLabel* lblAviso() const { return m_warning; }
    QCheckBox* chkSolicitar() const { return m_request; }
    QPushButton* btnFechar() const { return m_close; }

private:
    QLabel* m_warning;
    QCheckBox* m_request;
    QPushButton* m_close;
};

} // namespace pdv
