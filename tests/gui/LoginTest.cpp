#include "GuiFixture.h"

#include "shell/frmLogin.h"
#include "widgets/frmMudancaSenha.h"

#include "platform/settings/UserValueStore.h"

#include <QLineEdit>
#include <QPushButton>

namespace pdv::test {
namespace {

const QString kUnknownUser = QStringLiteral("USUÁRIO INEXISTENTE");
const QString kWrongPassword = QStringLiteral("SENHA INCORRETA");

class LoginTest : public GuiFixture {
protected:
    static void attempt(frmLogin& window, const QString& name, const QString& password)
    {
        window.edtUsuario()->setText(name);
        window.edtSenha()->setText(password);
        window.btnOK()->click();
    }

    void forgetLogin()
    {
        sistema->CurrentUserId = 0;
        sistema->CurrentUserName.clear();
        dialogs.clear();
    }

    QString stored(const char* column, int user)
    {
        return value(QStringLiteral("SELECT %1 FROM SIS_USUARIOS WHERE ID_USUARIO = ?").arg(QLatin1String(column)),
                     {user})
            .toString();
    }
};

TEST_F(LoginTest, TheUserNameIsFoundInUpperThenLowerCaseThenAsTyped)
{
    addUser({.login = QStringLiteral("JOAO"), .password = QStringLiteral("x"), .name = QStringLiteral("JOAO")});
    addUser({.login = QStringLiteral("Maria"), .password = QStringLiteral("x"), .name = QStringLiteral("MARIA")});
    addUser({.login = QStringLiteral("ana"), .password = QStringLiteral("x"), .name = QStringLiteral("ANA")});
    addUser({.login = QStringLiteral("JOÃO"), .password = QStringLiteral("x"), .name = QStringLiteral("JOÃO")});
    const struct {
        const char* typed;
        const char* loggedInAs; // null: not found
    } cases[] = {
        {"JOAO", "JOAO"},   {"joao", "JOAO"},  {"Joao", "JOAO"}, {"Maria", "MARIA"}, {"maria", nullptr},
        {"MARIA", nullptr}, {"ana", "ANA"},    {"ANA", "ANA"},   {"Ana", "ANA"},     {"joão", "JOÃO"},
        {"JOAO ", nullptr}, {"JOA", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        forgetLogin();
        frmLogin window(*sistema);
        window.show();
        attempt(window, QString::fromUtf8(c.typed), QStringLiteral("x"));
        if (c.loggedInAs) {
            EXPECT_TRUE(window.loggedIn());
            EXPECT_EQ(sistema->CurrentUserName, QString::fromUtf8(c.loggedInAs));
            EXPECT_TRUE(dialogs.texts().isEmpty());
            EXPECT_FALSE(window.isVisible());
        } else {
            EXPECT_FALSE(window.loggedIn());
            EXPECT_EQ(dialogs.texts(), QStringList{kUnknownUser});
            EXPECT_EQ(dialogs.shown().back().kind, Dialogs::Kind::Warning);
            EXPECT_EQ(window.failures(), 1);
            EXPECT_EQ(window.focusWidget(), window.edtUsuario());
            EXPECT_TRUE(window.isVisible());
            window.edtSenha()->setText(QLatin1String(TechnicianCode));
            window.edtSenha()->setFocus();
            QTest::keyClick(window.edtSenha(), Qt::Key_Escape); // leave without ending the program
        }
    }
    EXPECT_EQ(exit.requests, 0);
}

TEST_F(LoginTest, PasswordsAreComparedWithoutRegardToCase)
{
    addUser({.login = QStringLiteral("CAIXA"), .password = QStringLiteral("Segredo")});
    addUser({.login = QStringLiteral("GERENTE"), .password = QStringLiteral("AÇÚCAR")});
    const struct {
        const char* user;
        const char* typed;
        bool accepted;
    } cases[] = {
        {"CAIXA", "Segredo", true},    {"CAIXA", "segredo", true},  {"CAIXA", "SEGREDO", true},
        {"CAIXA", "segredo ", false},  {"CAIXA", "Segred", false},  {"CAIXA", "", false},
        {"GERENTE", "açúcar", true},   {"GERENTE", "acucar", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        forgetLogin();
        frmLogin window(*sistema);
        window.show();
        attempt(window, QString::fromUtf8(c.user), QString::fromUtf8(c.typed));
        EXPECT_EQ(window.loggedIn(), c.accepted);
        if (!c.accepted) {
            EXPECT_EQ(dialogs.texts(), QStringList{kWrongPassword});
            EXPECT_EQ(window.focusWidget(), window.edtSenha());
            EXPECT_EQ(sistema->CurrentUserId, 0);
            window.edtSenha()->setText(QLatin1String(TechnicianCode));
            window.edtSenha()->setFocus();
            QTest::keyClick(window.edtSenha(), Qt::Key_Escape);
        }
    }
    EXPECT_EQ(exit.requests, 0);
}

TEST_F(LoginTest, TwoFailuresThenTheRightPasswordLogIn)
{
    const int group = addGroup(QStringLiteral("CAIXAS"));
    const int id = addUser({.login = QStringLiteral("CAIXA"),
                            .password = QStringLiteral("segredo"),
                            .name = QStringLiteral("CAIXA DA LOJA"),
                            .group = group,
                            .employee = 42,
                            .costCentres = QStringLiteral("N"),
                            .backupNotice = QStringLiteral("S")});
    frmLogin window(*sistema);
    window.show();
    attempt(window, QStringLiteral("NINGUEM"), QStringLiteral("segredo"));
    attempt(window, QStringLiteral("caixa"), QStringLiteral("errada"));
    EXPECT_TRUE(window.isVisible());
    attempt(window, QStringLiteral("caixa"), QStringLiteral("SEGREDO"));

    EXPECT_EQ(dialogs.texts(), (QStringList{kUnknownUser, kWrongPassword}));
    EXPECT_TRUE(window.loggedIn());
    EXPECT_EQ(window.result(), QDialog::Accepted);
    EXPECT_FALSE(window.isVisible());
    EXPECT_EQ(exit.requests, 0);
    EXPECT_EQ(sistema->CurrentUserId, id);
    EXPECT_EQ(sistema->CurrentGroupId, group);
    EXPECT_EQ(sistema->CurrentUserName, QStringLiteral("CAIXA DA LOJA"));
    EXPECT_EQ(sistema->CurrentEmployeeId, std::optional<int>(42));
    EXPECT_EQ(sistema->CurrentUserCostCentres, QStringLiteral("N"));
    EXPECT_EQ(sistema->CurrentUserBackupNotice, QStringLiteral("S"));
    // The user's row stays current for the login sequence.
    EXPECT_EQ(sistema->tblUsuarios.field(QStringLiteral("ID_USUARIO")).asInteger(), id);
}

TEST_F(LoginTest, AUserWithoutEmployeeLeavesTheEmployeeEmpty)
{
    addUser({.login = QStringLiteral("CAIXA"), .password = QStringLiteral("segredo")});
    sistema->CurrentEmployeeId = 7;
    frmLogin window(*sistema);
    window.show();
    attempt(window, QStringLiteral("CAIXA"), QStringLiteral("segredo"));
    ASSERT_TRUE(window.loggedIn());
    EXPECT_EQ(sistema->CurrentEmployeeId, std::nullopt);
}

TEST_F(LoginTest, TheThirdFailureInAnyMixEndsTheProgram)
{
    addUser({.login = QStringLiteral("CAIXA"), .password = QStringLiteral("segredo")});
    for (const char* failures : {"UUU", "PPP", "UPU", "PUP", "PPU"}) {
        SCOPED_TRACE(failures);
        forgetLogin();
        exit.requests = 0;
        frmLogin window(*sistema);
        window.show();
        QStringList expected;
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(exit.requests, 0) << "after failure " << i;
            if (failures[i] == 'U') {
                attempt(window, QStringLiteral("OUTRO"), QStringLiteral("segredo"));
                expected << kUnknownUser;
            } else {
                attempt(window, QStringLiteral("CAIXA"), QStringLiteral("errada"));
                expected << kWrongPassword;
            }
        }
        EXPECT_EQ(dialogs.texts(), expected);
        EXPECT_EQ(exit.requests, 1);
        EXPECT_FALSE(window.loggedIn());
        EXPECT_FALSE(window.isVisible());
        EXPECT_EQ(sistema->CurrentUserId, 0);
    }
}

TEST_F(LoginTest, BlockedAndDeactivatedAccountsEndTheProgram)
{
    addUser({.login = QStringLiteral("BLOQUEADO"), .password = QStringLiteral("x"), .blocked = QStringLiteral("S")});
    addUser({.login = QStringLiteral("DESATIVADO"), .password = QStringLiteral("x"), .deactivated = QStringLiteral("S")});
    addUser({.login = QStringLiteral("AMBOS"), .password = QStringLiteral("x"), .blocked = QStringLiteral("S"),
             .deactivated = QStringLiteral("S")});
    const struct {
        const char* user;
        const char* message;
    } cases[] = {
        {"BLOQUEADO", "Conta de usuário bloqueada"},
        {"DESATIVADO", "Conta de usuário desativada"},
        {"AMBOS", "Conta de usuário bloqueada"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.user);
        forgetLogin();
        exit.requests = 0;
        frmLogin window(*sistema);
        window.show();
        attempt(window, QString::fromUtf8(c.user), QStringLiteral("x"));
        EXPECT_EQ(dialogs.texts(), QStringList{QString::fromUtf8(c.message)});
        EXPECT_EQ(dialogs.shown().back().kind, Dialogs::Kind::Warning);
        EXPECT_EQ(exit.requests, 1);
        EXPECT_FALSE(window.loggedIn());
        EXPECT_FALSE(window.isVisible());
        EXPECT_EQ(sistema->CurrentUserId, 0);
    }
}

TEST_F(LoginTest, CancelOrClosingWithoutLoginEndsTheProgram)
{
    addUser({.login = QStringLiteral("CAIXA"), .password = QStringLiteral("segredo")});
    {
        frmLogin window(*sistema);
        window.show();
        window.btnCancelar()->click();
        EXPECT_FALSE(window.isVisible());
    }
    EXPECT_EQ(exit.requests, 1);
    exit.requests = 0;
    {
        frmLogin window(*sistema);
        window.show();
        window.close();
    }
    EXPECT_EQ(exit.requests, 1);
}

TEST_F(LoginTest, EscapeLetsOnlyTheTechnicianIn)
{
    addUser({.login = QStringLiteral("CAIXA"), .password = QStringLiteral("segredo")});
    const struct {
        const char* name;
        const char* technicianCode; // installed
        const char* typed;
        bool loggedIn;
    } cases[] = {
        {"technician code", TechnicianCode, TechnicianCode, true},
        {"user's own password", TechnicianCode, "segredo", false},
        {"code with a digit less", TechnicianCode, "1234567", false},
        {"no code installed, empty field", "", "", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        exit.requests = 0;
        sistema->CurrentUserId = 99;
        sistema->CurrentUserName = QStringLiteral("ANTERIOR");
        InstallationSettings installation = sistema->installation();
        installation.technicianCode = QString::fromUtf8(c.technicianCode);
        sistema->setInstallation(installation);

        frmLogin window(*sistema);
        showActive(window);
        window.edtUsuario()->setText(QStringLiteral("CAIXA"));
        window.edtSenha()->setText(QString::fromUtf8(c.typed));
        window.edtSenha()->setFocus();
        QTest::keyClick(window.edtSenha(), Qt::Key_Escape);

        EXPECT_FALSE(window.isVisible());
        EXPECT_EQ(window.loggedIn(), c.loggedIn);
        EXPECT_EQ(exit.requests, c.loggedIn ? 0 : 1);
        // Nobody was looked up: the run-time values keep what they held.
        EXPECT_EQ(sistema->CurrentUserId, 99);
        EXPECT_EQ(sistema->CurrentUserName, QStringLiteral("ANTERIOR"));
    }
    EXPECT_TRUE(dialogs.texts().isEmpty());
}

TEST_F(LoginTest, EnterMovesThroughTheFieldsAndPressesOk)
{
    addUser({.login = QStringLiteral("CAIXA"), .password = QStringLiteral("segredo")});
    frmLogin window(*sistema);
    showActive(window);
    EXPECT_EQ(window.focusWidget(), window.edtUsuario());
    QTest::keyClicks(window.edtUsuario(), QStringLiteral("caixa"));
    QTest::keyClick(window.edtUsuario(), Qt::Key_Return);
    EXPECT_EQ(window.focusWidget(), window.edtSenha());
    QTest::keyClicks(window.edtSenha(), QStringLiteral("segredo"));
    QTest::keyClick(window.edtSenha(), Qt::Key_Enter);
    EXPECT_EQ(window.focusWidget(), window.btnOK());
    EXPECT_TRUE(window.isVisible());
    QTest::keyClick(window.btnOK(), Qt::Key_Return);
    EXPECT_TRUE(window.loggedIn());
    EXPECT_FALSE(window.isVisible());
}

TEST_F(LoginTest, TheWindowRemembersTheUserNameAndPrefillsTheSharedPassword)
{
    addUser({.login = QStringLiteral("CAIXA"), .password = QStringLiteral("segredo")});
    const UserValueStore store;
    {
        // First run on this workstation: nothing remembered yet.
        sistema->RememberedPassword.clear();
        frmLogin window(*sistema);
        window.show();
        EXPECT_EQ(window.edtUsuario()->text(), QString());
        EXPECT_EQ(window.edtSenha()->text(), QString());
        EXPECT_EQ(window.edtSenha()->echoMode(), QLineEdit::Password);
        attempt(window, QStringLiteral("caixa"), QStringLiteral("segredo"));
        ASSERT_TRUE(window.loggedIn());
    }
    EXPECT_EQ(store.read(RegistryRoot::CurrentUser, QStringLiteral("Tarmelux"), QStringLiteral("Usuario")),
              std::optional<QString>(QStringLiteral("caixa")));
    {
        sistema->RememberedPassword = QStringLiteral("segredo");
        frmLogin window(*sistema);
        window.show();
        EXPECT_EQ(window.edtUsuario()->text(), QStringLiteral("caixa"));
        EXPECT_EQ(window.edtSenha()->text(), QStringLiteral("segredo"));
        EXPECT_EQ(window.focusWidget(), window.edtUsuario());
        // A failed attempt is remembered as typed too.
        attempt(window, QStringLiteral("Outro"), QStringLiteral("segredo"));
        window.edtSenha()->setText(QLatin1String(TechnicianCode));
        window.edtSenha()->setFocus();
        QTest::keyClick(window.edtSenha(), Qt::Key_Escape);
    }
    EXPECT_EQ(store.read(RegistryRoot::CurrentUser, QStringLiteral("Tarmelux"), QStringLiteral("Usuario")),
              std::optional<QString>(QStringLiteral("Outro")));
    EXPECT_EQ(exit.requests, 0);
}

TEST_F(LoginTest, AnEmptyUsersTableClosesTheWindowAtOnce)
{
    ASSERT_TRUE(sql(QStringLiteral("DELETE FROM SIS_USUARIOS")));
    ASSERT_TRUE(sistema->tblUsuarios.refresh());
    frmLogin window(*sistema);
    window.show();
    EXPECT_TRUE(QTest::qWaitFor([&] { return !window.isVisible(); }));
    EXPECT_FALSE(window.loggedIn());
    EXPECT_EQ(exit.requests, 1);
}

// ---- Forced password change ----

class PasswordChangeTest : public LoginTest {
protected:
    void SetUp() override
    {
        LoginTest::SetUp();
        user = addUser({.login = QStringLiteral("CAIXA"),
                        .password = QStringLiteral("Antiga"),
                        .mustChange = QStringLiteral("S")});
    }

    // Logs CAIXA in; the change window is answered by `drive`, which
    // returns whether the window ended with OK.
    void logIn(std::function<void(frmMudancaSenha&)> drive)
    {
        frmLogin window(*sistema);
        window.runPasswordChange = [&](frmMudancaSenha& change) {
            changeWindowShown = true;
            showActive(change);
            drive(change);
            return change.result() == QDialog::Accepted && !change.isVisible();
        };
        window.show();
        attempt(window, QStringLiteral("CAIXA"), QStringLiteral("antiga"));
        EXPECT_FALSE(window.isVisible());
        loggedIn = window.loggedIn();
    }

    static void type(frmMudancaSenha& change, const QString& password, const QString& confirmation)
    {
        change.edtSenha()->setText(password);
        change.edtConfirmacao()->setText(confirmation);
        change.btnOK()->click();
    }

    int user = 0;
    bool changeWindowShown = false;
    bool loggedIn = false;
};

TEST_F(PasswordChangeTest, OkStoresTheNewPasswordAndClearsTheFlag)
{
    logIn([](frmMudancaSenha& change) {
        EXPECT_EQ(change.windowTitle(), QStringLiteral("Mudança de Senha"));
        EXPECT_EQ(change.edtSenha()->echoMode(), QLineEdit::Password);
        EXPECT_EQ(change.edtConfirmacao()->echoMode(), QLineEdit::Password);
        type(change, QStringLiteral("Nova123"), QStringLiteral("Nova123"));
    });
    EXPECT_TRUE(changeWindowShown);
    EXPECT_TRUE(loggedIn);
    EXPECT_EQ(exit.requests, 0);
    EXPECT_TRUE(dialogs.texts().isEmpty());
    EXPECT_EQ(stored("TX_SENHA", user), QStringLiteral("Nova123"));
    EXPECT_EQ(stored("TX_SENHA2", user), QStringLiteral("Nova123"));
    EXPECT_EQ(stored("TP_ALTERAR_LOGON", user), QStringLiteral("N"));
}

TEST_F(PasswordChangeTest, CancellingTheChangeEndsTheProgram)
{
    logIn([](frmMudancaSenha& change) { change.btnCancelar()->click(); });
    EXPECT_TRUE(changeWindowShown);
    EXPECT_EQ(exit.requests, 1);
    EXPECT_EQ(stored("TX_SENHA", user), QStringLiteral("Antiga"));
    EXPECT_EQ(stored("TP_ALTERAR_LOGON", user), QStringLiteral("S"));
}

TEST_F(PasswordChangeTest, TheOldPasswordAndTwoDifferentTextsAreRefused)
{
    logIn([this](frmMudancaSenha& change) {
        type(change, QStringLiteral("Antiga"), QStringLiteral("Antiga"));
        EXPECT_EQ(dialogs.lastText(), QStringLiteral("A SENHA DIGITADA NÃO PODE SER IGUAL A SENHA ANTERIOR."));
        EXPECT_TRUE(change.isVisible());
        EXPECT_EQ(change.focusWidget(), change.edtSenha());

        type(change, QStringLiteral("Nova1"), QStringLiteral("Nova2"));
        EXPECT_EQ(dialogs.lastText(), QStringLiteral("AS SENHAS DIGITADAS NÃO COINCIDEM."));
        EXPECT_TRUE(change.isVisible());
        change.edtConfirmacao()->setFocus();
        type(change, QStringLiteral("Nova1"), QStringLiteral("nova1"));
        EXPECT_EQ(change.focusWidget(), change.edtSenha());
        EXPECT_TRUE(change.isVisible());

        // The comparison with the old password minds the case.
        type(change, QStringLiteral("ANTIGA"), QStringLiteral("ANTIGA"));
        EXPECT_FALSE(change.isVisible());
    });
    EXPECT_EQ(dialogs.texts().size(), 3);
    EXPECT_EQ(exit.requests, 0);
    EXPECT_EQ(stored("TX_SENHA", user), QStringLiteral("ANTIGA"));
    EXPECT_EQ(stored("TP_ALTERAR_LOGON", user), QStringLiteral("N"));
}

TEST_F(PasswordChangeTest, ANewPasswordCannotBeLongerThanTheTableKeeps)
{
    logIn([](frmMudancaSenha& change) {
        const QString tooLong(30, QLatin1Char('a'));
        change.edtSenha()->setFocus();
        QTest::keyClicks(change.edtSenha(), tooLong);
        change.edtConfirmacao()->setFocus();
        QTest::keyClicks(change.edtConfirmacao(), tooLong);
        change.btnOK()->click();
    });
    EXPECT_EQ(stored("TX_SENHA", user), QString(20, QLatin1Char('a')));
    // The password stored is the password typed: the user logs in with it.
    forgetLogin();
    frmLogin window(*sistema);
    window.show();
    attempt(window, QStringLiteral("CAIXA"), QString(20, QLatin1Char('a')));
    EXPECT_TRUE(window.loggedIn());
}

} // namespace
} // namespace pdv::test
