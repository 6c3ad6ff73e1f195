#pragma once

#include "widgets/mstMaster.h"

#include "platform/settings/InstallationSettings.h"
#include "platform/settings/NfceCertificateSettings.h"

#include <QString>
#include <functional>
#include <optional>

class QComboBox;
class QLineEdit;
class QPushButton;

namespace pdv {

// "Configuração": the NFC-e settings of this workstation: certificate,
// state and environment (section "Certificado" of the program's
// "sistema.ini") and the consumer security codes (CSC), which are secrets
// and go to the owner-only installation settings, never to the INI file.
// The window shows them as read when it is created, the codes masked; "OK"
// writes the codes, then the INI keys, and tells whoever listens (saved);
// "Cancelar" writes nothing.
//
// The certificate button lists the workstation's certificate store and
// fills in the serial number of the one chosen.
class iniConfiguracao final : public mstMaster {
    Q_OBJECT

public:
    explicit iniConfiguracao(dtmSistema& sistema, QWidget* parent = nullptr);

    // The serial number of the chosen certificate, or nothing when the
    // choice was cancelled. Setting it enables the button.
    void setCertificatePicker(std::function<std::optional<QString>()> picker);
    // Runs the certificate list modally; exec() by default.
    std::function<int(QDialog&)> runModal;

    // What the fields hold now, as it would be written.
    NfceCertificateSettings settings() const;
    NfceCscSettings cscSettings() const;

    QLineEdit* edtCertificado() const { return m_certificate; }
    QPushButton* btnCertificado() const { return m_pickCertificate; }
    QComboBox* cboUF() const { return m_state; }
    QComboBox* cboAmbiente() const { return m_environment; }
    QLineEdit* edtIDTeste() const { return m_testId; }
    QLineEdit* edtCSCTeste() const { return m_testCsc; }
    QLineEdit* edtID() const { return m_productionId; }
    QLineEdit* edtCSC() const { return m_productionCsc; }
    QPushButton* btnOK() const { return m_ok; }
    QPushButton* btnCancelar() const { return m_cancel; }

signals:
    // "OK" wrote the settings (the NFC-e service reads them again).
    void saved();

private:
    void showSettings(const NfceCertificateSettings& settings, const NfceCscSettings& csc);
    void pickCertificate();
    void save();

    std::function<std::optional<QString>()> m_picker;
    QLineEdit* m_certificate;
    QPushButton* m_pickCertificate;
    QComboBox* m_state;
    QComboBox* m_environment;
    QLineEdit* m_testId;
    QLineEdit* m_testCsc;
    QLineEdit* m_productionId;
    QLineEdit* m_productionCsc;
    QPushButton* m_ok;
    QPushButton* m_cancel;
};

} // namespace pdv
