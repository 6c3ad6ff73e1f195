#pragma once

#include <QDialog>
#include <QString>

#include <functional>
#include <optional>

class QComboBox;
class QLineEdit;
class QPushButton;

namespace pdv {

class Dataset;

// "Configuração": the store-wide NFC-e settings of the one STR_CONFIGURACAO
// row (certificate serial number, state, environment). The row is put in
// edit while the window is open; "OK" posts it, "Cancelar" (or closing the
// window) cancels the edit.
class frmConfiguracaoNfce final : public QDialog {
    Q_OBJECT
public:
    // `configuration`: the store module's STR_CONFIGURACAO dataset, opened
    // here when it is not yet. `pickCertificate` gives the serial number of
    // a certificate chosen from the store, or nothing; without it the
    // button stays disabled and the serial is typed.
    frmConfiguracaoNfce(Dataset& configuration, std::function<std::optional<QString>()> pickCertificate,
                        QWidget* parent = nullptr);

    QLineEdit* edtCertificado() const { return m_certificate; }
    QPushButton* btnCertificado() const { return m_pick; }
    QComboBox* cboEstado() const { return m_state; }
    QComboBox* cboAmbiente() const { return m_environment; }
    QPushButton* btnOK() const { return m_ok; }
    QPushButton* btnCancelar() const { return m_cancel; }

    void reject() override;

private:
    void showRow();
    void post();

    Dataset& m_configuration;
    std::function<std::optional<QString>()> m_pickCertificate;
    QLineEdit* m_certificate;
    QPushButton* m_pick;
    QComboBox* m_state;
    QComboBox* m_environment;
    QPushButton* m_ok;
    QPushButton* m_cancel;
};

} // namespace pdv
