#pragma once

#include "widgets/mstMaster.h"

class QLineEdit;
class QPushButton;

namespace pdv {

// "Mudança de Senha": the new password typed twice. Refuses the current
// password (compared exactly, case and all) and two different texts; closes
// with Accepted when both agree. Storing the password is the caller's.
class frmMudancaSenha final : public mstMaster {
    Q_OBJECT

public:
    frmMudancaSenha(dtmSistema& sistema, const QString& currentPassword, QWidget* parent = nullptr);

    QLineEdit* edtSenha() const { return m_password; }
    QLineEdit* edtConfirmacao() const { return m_confirmation; }
    QPushButton* btnOK() const { return m_ok; }
    QPushButton* btnCancelar() const { return m_cancel; }

    QString newPassword() const;
    QString confirmation() const;

    // The longest password the users table keeps; a longer one would be
    // cut when stored and the user could no longer log in.
    static constexpr int MaxPasswordLength = 20;

private:
    void confirm();

    QString m_currentPassword;
    QLineEdit* m_password;
    QLineEdit* m_confirmation;
    QPushButton* m_ok;
    QPushButton* m_cancel;
};

} // namespace pdv
