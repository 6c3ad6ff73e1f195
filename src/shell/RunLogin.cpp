/*
 * Runs the login as a chain of steps that stops as soon as the program has been asked to end. The
 * data is read again before it is used, and HasAccess() makes the final decision for the group in
 * CurrentGroupId.
 */
#include "shell/RunLogin.h"

#include "shell/HasAccess.h"
#include "core/ProgramExit.h"
#include "shell/frmLogin.h"
#include "data/dtmSistema.h"

#include "platform/ui/Dialogs.h"
#include "platform/ui/ScreenCursor.h"

namespace pdv {

namespace {

bool ending()
{
    return ProgramExit::instance().endRequested();
}

// Rows another workstation changed since the last login (a new user, new
// rights) count from this login on.
void readAgain(Dataset& dataset)
{
    if (dataset.isActive())
        dataset.refresh();
    else
        dataset.open();
}

} // namespace

bool RunLogin(dtmSistema& sistema, const LoginSteps& steps)
{
    if (sistema.TechnicianMode)
        return true;

    ScreenCursor::ShowHourglass();
    // The destructor brings the normal cursor back on every return below, early ones included.
    struct NormalCursorAtEnd {
        ~NormalCursorAtEnd() { ScreenCursor::ShowNormal(); }
    } normalCursor;

    if (steps.checkForUpdate)
        steps.checkForUpdate();
    // Without this check the login window could still open after the version check had asked the
    // program to end.
    if (ending())
        return false;

    Dataset& users = sistema.tblUsuarios;
    readAgain(users);
    if (!users.isEmpty()) {
        frmLogin window(sistema);
        if (steps.runLoginWindow)
            steps.runLoginWindow(window);
        else
            window.exec();
    }
    if (ending())
        return false;

    if (steps.showUserStatus)
        steps.showUserStatus(QStringLiteral("Usuário: ") + users.field(QStringLiteral("TX_NOME")).asString());

    // HasAccess() opens only datasets that are closed, so changed groups and access codes reach
    // its check through these refreshes.
    readAgain(sistema.tblGrupos);
    readAgain(sistema.tblAcessos);
    sistema.tblGrupos.locate(QStringLiteral("ID_GRUPO"), sistema.CurrentGroupId);
    if (!HasAccess(sistema, QStringLiteral("PDV"))) {
        Dialogs::instance().message(QStringLiteral("Este usuário não tem acesso a este módulo"));
        // The caller still gets false below, so it can stop while the program ends.
        ProgramExit::instance().endProgram(1);
        return false;
    }
    return true;
}

} // namespace pdv
