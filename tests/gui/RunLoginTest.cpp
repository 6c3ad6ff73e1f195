/*
 * Follows the start-up sequence in RunLogin: the version check, the login window, the user's name
 * in the status and the question whether the user's group may use the program. The steps are
 * callbacks in LoginSteps, so the tests answer the window by script and record what was called. A
 * refused login shows as a false result, a counted exit request and a recorded message. The
 * current user and group are kept in sistema, where HasAccess finds the group to check.
 */
#include "GuiFixture.h"

#include "shell/HasAccess.h"
#include "shell/RunLogin.h"
#include "shell/frmLogin.h"

#include "platform/ui/ScreenCursor.h"

#include <QLineEdit>
#include <QPushButton>

namespace pdv::test {
namespace {

const QString kNoAccess = QStringLiteral("Este usuário não tem acesso a este módulo");

class RunLoginTest : public GuiFixture {
protected:
    // A login window answered with `name` and `password`.
    LoginSteps loggingInAs(const QString& name, const QString& password)
    {
        LoginSteps steps;
        // The callback is called after this function has returned, so it holds its own copies of
        // the name and password. It also holds the fixture pointer, so the steps must not outlive
        // the test. checkForUpdate is not set here; tests that need it add their own.
        steps.runLoginWindow = [this, name, password](frmLogin& window) {
            ++windowsShown;
            window.show();
            window.edtUsuario()->setText(name);
            window.edtSenha()->setText(password);
            window.btnOK()->click();
        };
        // Texts are appended, not replaced, so comparing with a one-item list also shows that the
        // status was set just once.
        steps.showUserStatus = [this](const QString& text) { status << text; };
        return steps;
    }

    int windowsShown = 0;
    QStringList status;
};

TEST_F(RunLoginTest, HasAccessFollowsTheGroupsRow)
{
    const int group = addGroup(QStringLiteral("CAIXAS"));
    const int other = addGroup(QStringLiteral("GERENTES"));
    const int allowed = addAccess(QStringLiteral("VENDAS"));
    const int denied = addAccess(QStringLiteral("CAIXA"));
    const int third = addAccess(QStringLiteral("SANGRIA"));
    addAccess(QStringLiteral("ESTOQUE")); // listed, but the group has no row for it
    grant(group, allowed, QStringLiteral("S"));
    grant(group, denied, QStringLiteral("N"));
    grant(group, third, QStringLiteral("C"));
    // Another group's rows say nothing about this one.
    grant(other, allowed, QStringLiteral("N"));
    grant(other, denied, QStringLiteral("S"));

    // Only "S" allows; "N" and "C" both refuse. A code without a row for the group (ESTOQUE) and a
    // code that is not listed at all (RELATORIOS) are allowed.
    const struct {
        const char* code;
        bool allowed;
    } cases[] = {
        {"VENDAS", true}, {"CAIXA", false}, {"SANGRIA", false}, {"ESTOQUE", true}, {"RELATORIOS", true},
        {"vendas", true}, {"caixa", true}, // codes are compared exactly: "caixa" is not listed
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        sistema->CurrentGroupId = other; // HasAccess moves to the current group itself
        // The table is left on the other group while the current id names this one. If HasAccess
        // used the row it found, VENDAS would give that group's "N" and not the expected true.
        sistema->tblGrupos.locate(QStringLiteral("ID_GRUPO"), other);
        sistema->CurrentGroupId = group;
        EXPECT_EQ(HasAccess(*sistema, QString::fromUtf8(c.code)), c.allowed);
        EXPECT_EQ(sistema->tblGrupos.field(QStringLiteral("ID_GRUPO")).asInteger(), group);
    }
    // With the same rows and only the group changed, both answers turn round.
    sistema->CurrentGroupId = other;
    EXPECT_FALSE(HasAccess(*sistema, QStringLiteral("VENDAS")));
    EXPECT_TRUE(HasAccess(*sistema, QStringLiteral("CAIXA")));
}

TEST_F(RunLoginTest, TheProgramRunsOnlyForGroupsAllowedToUsePdv)
{
    const int pdv = addAccess(QStringLiteral("PDV"));
    const struct {
        const char* right; // "" : no row for the group
        bool runs;
    } cases[] = {{"", true}, {"S", true}, {"N", false}, {"C", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.right);
        // All passes share one database, so the right is added to the names to keep them apart:
        // USUARIO, USUARIOS, USUARION and USUARIOC.
        const QString login = QStringLiteral("USUARIO") + QString::fromUtf8(c.right);
        const int group = addGroup(QStringLiteral("GRUPO ") + QString::fromUtf8(c.right));
        // An empty right has the terminator as its first character, so no row is added and the
        // group keeps its default access.
        if (*c.right)
            grant(group, pdv, QString::fromUtf8(c.right));
        addUser({.login = login, .password = QStringLiteral("x"), .name = QStringLiteral("NOME ") + login, .group = group});
        // The recorders add up over the passes and have to start empty for each.
        exit.requests = 0;
        dialogs.clear();
        status.clear();

        EXPECT_EQ(RunLogin(*sistema, loggingInAs(login, QStringLiteral("x"))), c.runs);
        // The user and group are set and the name is shown even when access is then refused.
        EXPECT_EQ(sistema->CurrentGroupId, group);
        EXPECT_EQ(sistema->tblGrupos.field(QStringLiteral("ID_GRUPO")).asInteger(), group);
        EXPECT_EQ(status, QStringList{QStringLiteral("Usuário: NOME ") + login});
        if (c.runs) {
            EXPECT_EQ(exit.requests, 0);
            EXPECT_TRUE(dialogs.texts().isEmpty());
        } else {
            EXPECT_EQ(exit.requests, 1);
            EXPECT_EQ(dialogs.texts(), QStringList{kNoAccess});
        }
    }
}

TEST_F(RunLoginTest, TheVersionCheckComesFirstUnderTheHourglass)
{
    addUser({.login = QStringLiteral("CAIXA"), .password = QStringLiteral("x")});
    LoginSteps steps = loggingInAs(QStringLiteral("CAIXA"), QStringLiteral("x"));
    QStringList order;
    // The hourglass and the window count are checked inside the callback, because both have
    // changed by the time RunLogin returns.
    steps.checkForUpdate = [&] {
        order << QStringLiteral("versão");
        EXPECT_TRUE(ScreenCursor::IsHourglass());
        EXPECT_EQ(windowsShown, 0);
    };
    // The scripted answer is copied out before the member is replaced. The new callback would
    // otherwise call itself without end.
    auto window = steps.runLoginWindow;
    steps.runLoginWindow = [&](frmLogin& w) {
        order << QStringLiteral("login");
        window(w);
    };
    EXPECT_TRUE(RunLogin(*sistema, steps));
    EXPECT_EQ(order, (QStringList{QStringLiteral("versão"), QStringLiteral("login")}));
    EXPECT_FALSE(ScreenCursor::IsHourglass());

    // A version check that starts the updater ends the run before the login.
    order.clear();
    // In the tests endProgram does not stop the process, so RunLogin itself has to notice the
    // request and return before the login.
    steps.checkForUpdate = [&] { exit.endProgram(0); };
    EXPECT_FALSE(RunLogin(*sistema, steps));
    EXPECT_TRUE(order.isEmpty());
    EXPECT_FALSE(ScreenCursor::IsHourglass());
}

TEST_F(RunLoginTest, AFailedLoginStopsTheSequence)
{
    // The password is right, so the block is the only reason for the refusal.
    addUser({.login = QStringLiteral("CAIXA"), .password = QStringLiteral("x"), .blocked = QStringLiteral("S")});
    EXPECT_FALSE(RunLogin(*sistema, loggingInAs(QStringLiteral("CAIXA"), QStringLiteral("x"))));
    EXPECT_EQ(exit.requests, 1);
    EXPECT_TRUE(status.isEmpty());
    EXPECT_EQ(dialogs.texts(), QStringList{QStringLiteral("Conta de usuário bloqueada")});
}

TEST_F(RunLoginTest, TechnicianModeSkipsTheWholeSequence)
{
    // The group is refused the program, so running the sequence would leave a trace: an exit
    // request, a message, a status text or another user id.
    const int pdv = addAccess(QStringLiteral("PDV"));
    const int group = addGroup(QStringLiteral("SEM ACESSO"));
    grant(group, pdv, QStringLiteral("N"));
    sistema->TechnicianMode = true;
    sistema->CurrentGroupId = group;
    // Any login would replace this id, so finding 5 afterwards shows that the preset user was
    // kept.
    sistema->CurrentUserId = 5;
    LoginSteps steps = loggingInAs(QStringLiteral("MASTER"), QStringLiteral("segredo1"));
    bool checked = false;
    steps.checkForUpdate = [&] { checked = true; };

    EXPECT_TRUE(RunLogin(*sistema, steps));
    EXPECT_FALSE(checked);
    EXPECT_EQ(windowsShown, 0);
    EXPECT_TRUE(status.isEmpty());
    EXPECT_EQ(sistema->CurrentUserId, 5);
    EXPECT_EQ(exit.requests, 0);
    EXPECT_TRUE(dialogs.texts().isEmpty());
}

TEST_F(RunLoginTest, AnEmptyUsersTableSkipsTheLoginWindow)
{
    ASSERT_TRUE(sql(QStringLiteral("DELETE FROM SIS_USUARIOS")));
    EXPECT_TRUE(RunLogin(*sistema, loggingInAs(QStringLiteral("MASTER"), QStringLiteral("segredo1"))));
    EXPECT_EQ(windowsShown, 0);
    // Nobody has logged in, so the status is still set but has no name after the label.
    EXPECT_EQ(status, QStringList{QStringLiteral("Usuário: ")});
    EXPECT_EQ(exit.requests, 0);
}

TEST_F(RunLoginTest, AUserAddedElsewhereCanLogInAtTheNextLogin)
{
    // Another workstation adds the user after this one started.
    ASSERT_TRUE(sql(QStringLiteral("INSERT INTO SIS_USUARIOS (ID_USUARIO, TX_USUARIO, TX_SENHA, TX_NOME, ID_GRUPO) "
                                   "SELECT 900, 'NOVO', 'x', 'NOVO CAIXA', MIN(ID_GRUPO) FROM SIS_GRUPOS")));
    // The row was written with plain SQL, past the user data sistema may already have loaded, so
    // the login has to find it in the database.
    EXPECT_TRUE(RunLogin(*sistema, loggingInAs(QStringLiteral("NOVO"), QStringLiteral("x"))));
    EXPECT_EQ(sistema->CurrentUserId, 900);
    EXPECT_EQ(status, QStringList{QStringLiteral("Usuário: NOVO CAIXA")});
}

} // namespace
} // namespace pdv::test
