#pragma once

#include "../core/SistemaFixture.h"

#include "platform/settings/UserValueStore.h"

#include <QTest>
#include <QWidget>

#include <ostream>

// Readable QString values in failure messages.
inline void PrintTo(const QString& text, std::ostream* out)
{
    *out << '"' << text.toStdString() << '"';
}

namespace pdv::test {

// The system data module started on a fresh database (one user, MASTER,
// with the password "segredo1"), the installation's technician code
// "12345678", and the per-user values (the registry's place) in a file of
// the test's own. Windows run off screen with scripted dialogs.
class GuiFixture : public SistemaFixture {
protected:
    static constexpr const char* TechnicianCode = "12345678";

    void SetUp() override
    {
        SistemaFixture::SetUp();
        UserValueStore::SetFilePath(programFolder.path() + QStringLiteral("/registro.ini"));
        InstallationSettings installation;
        installation.administratorPassword = QStringLiteral("segredo1");
        installation.technicianCode = QLatin1String(TechnicianCode);
        sistema->setInstallation(installation);
        ASSERT_TRUE(start());
    }

    void TearDown() override
    {
        UserValueStore::SetFilePath(QString());
        SistemaFixture::TearDown();
    }

    bool sql(const QString& statement, const QVariantList& params = {})
    {
        return sistema->connection().execute(statement, params);
    }
    QVariant value(const QString& select, const QVariantList& params = {})
    {
        return sistema->connection().selectValue(select, params).value_or(QVariant());
    }

    struct User {
        QString login;
        QString password;
        QString name = QStringLiteral("USUARIO DE TESTE");
        int group = 0; // 0: the seeded administrators' group
        QVariant employee {};
        QString blocked = QStringLiteral("N");
        QString deactivated = QStringLiteral("N");
        QString mustChange = QStringLiteral("N");
        QString costCentres = QStringLiteral("S");
        QString backupNotice = QStringLiteral("N");
    };

    // Adds the user and reads the users table again; returns its key.
    int addUser(const User& u)
    {
        const int id = sistema->NextKey(QStringLiteral("SIS_USUARIOS"));
        const int group = u.group ? u.group : value(QStringLiteral("SELECT MIN(ID_GRUPO) FROM SIS_GRUPOS")).toInt();
        EXPECT_TRUE(sql(QStringLiteral("INSERT INTO SIS_USUARIOS (ID_USUARIO, TX_USUARIO, TX_SENHA, TX_NOME, ID_GRUPO, "
                                       "ID_FUNCIONARIO, TP_BLOQUEADA, TP_DESATIVADA, TP_ALTERAR_LOGON, TP_CENTROSCUSTO, "
                                       "TP_AVISO_BACKUP) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                        {id, u.login, u.password, u.name, group, u.employee, u.blocked, u.deactivated, u.mustChange,
                         u.costCentres, u.backupNotice}));
        EXPECT_TRUE(sistema->tblUsuarios.refresh());
        return id;
    }

    int addGroup(const QString& description)
    {
        const int id = sistema->NextKey(QStringLiteral("SIS_GRUPOS"));
        EXPECT_TRUE(sql(QStringLiteral("INSERT INTO SIS_GRUPOS (ID_GRUPO, TX_DESCRICAO, ID_USUARIO) VALUES (?, ?, 0)"),
                        {id, description}));
        EXPECT_TRUE(sistema->tblGrupos.refresh());
        return id;
    }

    int addAccess(const QString& code)
    {
        const int id = sistema->NextKey(QStringLiteral("SIS_ACESSOS"));
        EXPECT_TRUE(sql(QStringLiteral("INSERT INTO SIS_ACESSOS (ID_ACESSO, CD_ACESSO, TX_DESCRICAO) VALUES (?, ?, ?)"),
                        {id, code, code}));
        EXPECT_TRUE(sistema->tblAcessos.refresh());
        return id;
    }

    void grant(int group, int access, const QString& kind)
    {
        EXPECT_TRUE(sql(QStringLiteral("INSERT INTO SIS_GRUPOS_ACESSOS (ID_GRUPO, ID_ACESSO, TP_ACESSO, ID_USUARIO) "
                                       "VALUES (?, ?, ?, 0)"),
                        {group, access, kind}));
        EXPECT_TRUE(sistema->tblGrupos.refresh());
    }

    // Shows `window` off screen and waits until it is the active window, so
    // that focus changes behave as at the counter.
    static void showActive(QWidget& window)
    {
        window.show();
        window.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    }
};

} // namespace pdv::test
