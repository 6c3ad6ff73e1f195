#pragma once

#include "widgets/mstMaster.h"

class QLineEdit;
class QPushButton;

namespace pdv {

class Dataset;

// "Senha de Autorização": a manager authorises an operation with the
// authorisation password of a salesperson. OK looks for the salesperson
// whose TX_AUTORIZACAO equals the typed text exactly: found, it shows
// "AUTORIZAÇÃO ACEITA", leaves that salesperson current and closes with
// Accepted; otherwise "AUTORIZAÇÃO NEGADA" and Rejected. An empty field is
// always refused, so a salesperson without a password authorises nothing.
class frmAutorizacao final : public mstMaster {
    Q_OBJECT

public:
    // `salespeople`: the store's salespeople of this point of sale.
    frmAutorizacao(dtmSistema& sistema, Dataset& salespeople, QWidget* parent = nullptr);

    QLineEdit* edtSenha() const { return m_password; }
    QPushButton* btnOK() const { return m_ok; }
    QPushButton* btnCancelar() const { return m_cancel; }

private:
    void confirm();

    Dataset& m_salespeople;
    QLineEdit* m_password;
    QPushButton* m_ok;
    QPushButton* m_cancel;
};

} // namespace pdv
