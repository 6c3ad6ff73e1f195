#pragma once

#include "widgets/mstMaster.h"

class QLineEdit;
class QPushButton;

namespace pdv {

// "Autenticação": asks for an authentication password. The caller reads
// the typed text and compares it itself (with the point of sale's password,
// with the customer's purchase password). The text shows as "*": it is a
// password typed in front of customers.
class frmAutenticacao final : public mstMaster {
    Q_OBJECT

public:
    explicit frmAutenticacao(dtmSistema& sistema, QWidget* parent = nullptr);

    QLineEdit* edtSenha() const { return m_text; }
    QPushButton* btnOK() const { return m_ok; }
    QPushButton* btnCancelar() const { return m_cancel; }

    QString text() const;

protected:
    void showEvent(QShowEvent* event) override;

private:
    QLineEdit* m_text;
    QPushButton* m_ok;
    QPushButton* m_cancel;
};

} // namespace pdv
