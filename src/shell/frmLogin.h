#pragma once

#include "widgets/mstMaster.h"

#include "platform/settings/TRegistrySetting.h"

#include <functional>

class QLineEdit;
class QPushButton;

namespace pdv {

class frmMudancaSenha;

// "Acesso ao Sistema": the login window. The user name is looked up in
// SIS_USUARIOS as typed in upper case, then in lower case, then exactly as
// typed; the password is compared in upper case. The third failure in one
// showing, a blocked or deactivated account, Escape without the
// technician code, or closing without a login ends the program. A user
// who must change the password does it when the window closes; cancelling
// that ends the program too.
//
// A successful login fills the run-time values of the system data module
// and leaves the user's row current in tblUsuarios. Escape with the
// installation's technician code in the password field lets the
// technician in without any user: the run-time values keep what they held.
class frmLogin final : public mstMaster {
    Q_OBJECT

public:
    explicit frmLogin(dtmSistema& sistema, QWidget* parent = nullptr);
    ~frmLogin() override;

    QLineEdit* edtUsuario() const { return m_user; }
    QLineEdit* edtSenha() const { return m_password; }
    QPushButton* btnOK() const { return m_ok; }
    QPushButton* btnCancelar() const { return m_cancel; }

    bool loggedIn() const { return m_loggedIn; }
    int failures() const { return m_failures; }

    // Shows the password change window and says whether it closed with OK:
    // exec() unless a test drives the window itself.
    std::function<bool(frmMudancaSenha&)> runPasswordChange;

    static constexpr int MaxFailures = 3;

protected:
    void showEvent(QShowEvent* event) override;
    void escapePressed() override;
    void closing(int result) override;

private:
    void prepare();
    void confirm();
    bool findUser(const QString& typed);
    void countFailure(QLineEdit* focus);
    void endProgram();
    void fillRunTimeValues();
    void changePasswordIfRequired();

    TRegistrySetting m_lastUser;
    QLineEdit* m_user;
    QLineEdit* m_password;
    QPushButton* m_ok;
    QPushButton* m_cancel;
    bool m_loggedIn = false;
    bool m_userFound = false; // a user logged in (not the technician)
    int m_failures = 0;
};

} // namespace pdv
