/*
 * Signs a user in against tblUsuarios and decides, when the window closes, whether the program may
 * go on. A fresh showing runs prepare(), which resets the flags and the failure count and fills
 * the fields. The OK button runs confirm(), which finds the user's row, checks password and
 * account, copies the row into the system data module and accepts. Escape takes its own way in
 * through escapePressed(). closing() then acts on m_loggedIn and m_userFound alone, so each way
 * out must set them before it closes the window.
 */
#include "shell/frmLogin.h"

#include "core/ProgramExit.h"
#include "widgets/frmMudancaSenha.h"
#include "data/DatasetFields.h"
#include "data/dtmSistema.h"

#include "platform/ui/Dialogs.h"
#include "platform/ui/PasswordEdit.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

namespace pdv {

namespace {

const QString kUser = QStringLiteral("TX_USUARIO");

} // namespace

// The edits and buttons are created as children of body(), so Qt deletes them with it and the
// destructor has nothing to do.
frmLogin::frmLogin(dtmSistema& sistema, QWidget* parent)
    : mstMaster(sistema, QStringLiteral("frmLogin"), parent)
    , m_user(new QLineEdit(body()))
    , m_password(new PasswordEdit(body()))
    , m_ok(new QPushButton(QStringLiteral("&OK"), body()))
    , m_cancel(new QPushButton(QStringLiteral("&Cancelar"), body()))
{
    setWindowTitle(QStringLiteral("Acesso ao Sistema"));
    m_user->setObjectName(QStringLiteral("edtUsuario"));
    m_password->setObjectName(QStringLiteral("edtSenha"));
    m_ok->setObjectName(QStringLiteral("btnOK"));
    m_cancel->setObjectName(QStringLiteral("btnCancelar"));

    auto* fields = new QFormLayout;
    fields->addRow(QStringLiteral("Nome do Usuário"), m_user);
    fields->addRow(QStringLiteral("Senha de Acesso"), m_password);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(m_ok);
    buttons->addWidget(m_cancel);
    auto* layout = new QVBoxLayout(body());
    layout->addLayout(fields);
    layout->addLayout(buttons);

    // The last user name is kept under the current user's registry root, so each Windows account
    // has its own.
    m_lastUser.setRootKey(RegistryRoot::CurrentUser);
    m_lastUser.setPath(QStringLiteral("Tarmelux"));
    m_lastUser.setValueName(QStringLiteral("Usuario"));
    m_lastUser.setValueType(RegistryValueType::String);

    runPasswordChange = [](frmMudancaSenha& window) { return window.exec() == QDialog::Accepted; };

    connect(m_ok, &QPushButton::clicked, this, &frmLogin::confirm);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
}

frmLogin::~frmLogin() = default;

void frmLogin::showEvent(QShowEvent* event)
{
    mstMaster::showEvent(event);
    // A spontaneous event comes from the window system, for example on restoring a minimised
    // window. Running prepare() then would wipe what was typed and give back the failures already
    // counted.
    if (!event->spontaneous())
        prepare();
}

void frmLogin::prepare()
{
    // Reset first, because closing() would otherwise act on the login of an earlier showing. With
    // no users the early return leaves m_loggedIn false, so the queued reject() ends the program.
    m_loggedIn = false;
    m_userFound = false;
    m_failures = 0;
    Dataset& users = sistema().tblUsuarios;
    if (!users.isActive())
        users.open();
    if (users.isEmpty()) {
        // Nobody to log in: leave at once, after the window has been shown.
        QMetaObject::invokeMethod(this, &QDialog::reject, Qt::QueuedConnection);
        return;
    }
    m_lastUser.setActive(true);
    m_user->setText(m_lastUser.AsString());
    m_password->setText(sistema().RememberedPassword);
    m_user->setFocus();
}

// Only an unknown name and a wrong password count as failures; a blocked or deactivated account
// ends the program at once. The account state is tested after the password, so its messages appear
// only once the password has matched.
void frmLogin::confirm()
{
    const QString typed = m_user->text();
    if (!m_lastUser.Active())
        m_lastUser.setActive(true);
    m_lastUser.setAsString(typed);

    if (!findUser(typed)) {
        Dialogs::instance().message(QStringLiteral("USUÁRIO INEXISTENTE"), Dialogs::Kind::Warning);
        countFailure(m_user);
        return;
    }
    // findUser() has left the matching row current, and the rest of the login reads that row.
    const Dataset& users = sistema().tblUsuarios;
    if (m_password->text().toUpper() != text(users, "TX_SENHA").toUpper()) {
        Dialogs::instance().message(QStringLiteral("SENHA INCORRETA"), Dialogs::Kind::Warning);
        countFailure(m_password);
        return;
    }
    if (isYes(users, "TP_BLOQUEADA")) {
        Dialogs::instance().message(QStringLiteral("Conta de usuário bloqueada"), Dialogs::Kind::Warning);
        endProgram();
        return;
    }
    if (isYes(users, "TP_DESATIVADA")) {
        Dialogs::instance().message(QStringLiteral("Conta de usuário desativada"), Dialogs::Kind::Warning);
        endProgram();
        return;
    }
    // Values and flags are set before accept(), since closing() would end the program if
    // m_loggedIn were still false.
    fillRunTimeValues();
    m_loggedIn = true;
    m_userFound = true;
    accept();
}

// A successful locate() also moves tblUsuarios to the row, on which the callers depend. Typing
// "Ana" tries "ANA", "ana" and "Ana"; typing "ana" tries "ANA" and then "ana" twice, so a stored
// "Ana" is not found.
bool frmLogin::findUser(const QString& typed)
{
    // Each search is exact and case-sensitive: a name stored in mixed case
    // is found only as typed.
    Dataset& users = sistema().tblUsuarios;
    for (const QString& name : {typed.toUpper(), typed.toLower(), typed}) {
        if (users.locate(kUser, name))
            return true;
    }
    return false;
}

// The first two failures put the focus back on the field in error; the third makes m_failures
// equal to MaxFailures and ends the program instead.
void frmLogin::countFailure(QLineEdit* focus)
{
    ++m_failures;
    if (m_failures >= MaxFailures) {
        endProgram();
        return;
    }
    focus->setFocus();
}

void frmLogin::endProgram()
{
    // An end already requested is left as it is. close() leads on to closing(), whose own check
    // then finds the request made here.
    if (!ProgramExit::instance().endRequested())
        ProgramExit::instance().endProgram(1);
    close();
}

// Must run while the user's row is current in tblUsuarios. A user without an employee gets
// nullopt, so that no number is mistaken for an employee's ID.
void frmLogin::fillRunTimeValues()
{
    dtmSistema& s = sistema();
    const Dataset& users = s.tblUsuarios;
    s.CurrentGroupId = users.field(QStringLiteral("ID_GRUPO")).asInteger();
    s.CurrentUserId = users.field(QStringLiteral("ID_USUARIO")).asInteger();
    s.CurrentUserCostCentres = text(users, "TP_CENTROSCUSTO");
    s.CurrentUserName = text(users, "TX_NOME");
    s.CurrentUserBackupNotice = text(users, "TP_AVISO_BACKUP");
    const Field& employee = users.field(QStringLiteral("ID_FUNCIONARIO"));
    s.CurrentEmployeeId = employee.isNull() ? std::nullopt : std::optional<int>(employee.asInteger());
}

// m_userFound stays false for the technician, so closing() does not look for a password change in
// a row that nobody selected.
void frmLogin::escapePressed()
{
    const QString code = sistema().installation().technicianCode;
    // No technician code installed lets nobody in this way, not even with
    // an empty password field.
    if (!code.isEmpty() && m_password->text() == code)
        m_loggedIn = true;
    else if (!ProgramExit::instance().endRequested())
        ProgramExit::instance().endProgram(1);
    close();
}

// There are three outcomes: no login ends the program, a user's login may ask for a new password,
// and the technician's login does neither.
void frmLogin::closing(int result)
{
    if (!m_loggedIn) {
        if (!ProgramExit::instance().endRequested())
            ProgramExit::instance().endProgram(1);
    } else if (m_userFound) {
        changePasswordIfRequired();
    }
    mstMaster::closing(result);
}

void frmLogin::changePasswordIfRequired()
{
    Dataset& users = sistema().tblUsuarios;
    if (text(users, "TP_ALTERAR_LOGON") != QLatin1String("S"))
        return;
    frmMudancaSenha window(sistema(), text(users, "TX_SENHA"), this);
    if (!runPasswordChange(window)) {
        ProgramExit::instance().endProgram(1);
        return;
    }
    if (!users.edit())
        return;
    // Both password columns and the cleared flag go into one post, so the flag is not cleared
    // without the new password. After a failed post, cancel() drops the three edits.
    users.field(QStringLiteral("TX_SENHA")).setString(window.newPassword());
    users.field(QStringLiteral("TX_SENHA2")).setString(window.confirmation());
    users.field(QStringLiteral("TP_ALTERAR_LOGON")).setString(QStringLiteral("N"));
    // A failed post has been shown by the error handler; the flag stays
    // "S" in the database, so the change is asked for again next time.
    if (!users.post())
        users.cancel();
}

} // namespace pdv
