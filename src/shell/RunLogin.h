#pragma once

#include <QString>
#include <functional>

namespace pdv {

class dtmSistema;
class frmLogin;

// The parts of the login sequence that belong to other windows and
// services; each may be left empty.
struct LoginSteps {
    // The online version check; it may end the program to start the
    // updater.
    std::function<void()> checkForUpdate;
    // Shows "Usuário: " + the user's name in the first status panel of the
    // main window.
    std::function<void(const QString&)> showUserStatus;
    // Shows the login window modally: exec() unless a test drives it.
    std::function<void(frmLogin&)> runLoginWindow;
};

// The login sequence, run when the main window is first shown and again at
// "Efetuar Logoff":
//   1. in technician mode nothing happens: nobody logs in and the run-time
//      values keep what they held;
//   2. with the hourglass: the version check, then SIS_USUARIOS is read
//      again and, when it has any row, the login window is shown;
//   3. "Usuário: " + TX_NOME of the current user goes to the status panel;
//   4. the user's group becomes current;
//   5. a group that may not use "PDV" sees "Este usuário não tem acesso a
//      este módulo" and the program ends.
// True when the program goes on; false when it has been asked to end (by
// the version check, the login window or the access check).
bool RunLogin(dtmSistema& sistema, const LoginSteps& steps = {});

} // namespace pdv
