/*
 * Checks what Start does on the way to a running system: seeding an empty schema, comparing
 * versions, setting the clock on request and giving up when the database can't be used. The
 * fixture hands over a module that is not started yet, so a test can give it settings or another
 * path first. Repeated starts use further dtmSistema objects on the same database, and a failed
 * start must return false and request the program end once.
 */
#include "SistemaFixture.h"

#include "platform/settings/ProgramInfo.h"

#include <QDir>

namespace pdv::test {
namespace {

using SistemaStartTest = SistemaFixture;

TEST_F(SistemaStartTest, AFreshDatabaseIsSeededOnceWithTheFirstRows)
{
    InstallationSettings installation;
    installation.administratorPassword = QStringLiteral("segredo1");
    // Must come before start(), because the seeding takes the administrator's password from these
    // settings.
    sistema->setInstallation(installation);
    ASSERT_TRUE(start());
    const struct {
        const char* table;
        int rows;
    } expected[] = {{"SIS_GRUPOS", 1}, {"SIS_USUARIOS", 1}, {"SIS_EMPRESA", 1}, {"SIS_VERSAO", 1},
                    {"SIS_INTERNET", 1}, {"SIS_BACKUP", 1}, {"SIS_CODIGOS", 2}};
    // The first round counts the rows of the first start, the second those left after a restart.
    // Each round ends with a new start, so the checks after the loop see the database after the
    // third.
    for (int run = 0; run < 2; ++run) {
        for (const auto& e : expected)
            EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM ") + QLatin1String(e.table)), e.rows) << e.table;
        // The new module is constructed while the old one still exists, and the assignment then
        // destroys the old one. start() follows only after that.
        sistema = std::make_unique<dtmSistema>();
        sistema->setInstallation(installation);
        ASSERT_TRUE(start());
    }
    // The join returns a row only if the user's group exists, so this also checks the link between
    // the two seeded rows.
    const auto user = sistema->connection().select(QStringLiteral(
        "SELECT U.TX_NOME, U.TX_USUARIO, U.TX_SENHA, U.TX_SENHA2, G.TX_DESCRICAO FROM SIS_USUARIOS U "
        "JOIN SIS_GRUPOS G ON G.ID_GRUPO = U.ID_GRUPO"));
    ASSERT_EQ(user->rows.size(), 1);
    EXPECT_EQ(user->value(0, QStringLiteral("TX_USUARIO")).toString(), QStringLiteral("MASTER"));
    EXPECT_EQ(user->value(0, QStringLiteral("TX_SENHA")).toString(), QStringLiteral("segredo1"));
    EXPECT_EQ(user->value(0, QStringLiteral("TX_SENHA2")).toString(), QStringLiteral("segredo1"));
    EXPECT_EQ(user->value(0, QStringLiteral("TX_DESCRICAO")).toString(), QStringLiteral("ADMINISTRADOR DO SISTEMA"));
    EXPECT_EQ(sistema->connection().selectValue(QStringLiteral("SELECT TX_NOME FROM SIS_EMPRESA WHERE ID_EMPRESA = 1"))->toString(),
              QStringLiteral("NOME DA EMPRESA"));
    // The login's datasets stay open.
    EXPECT_TRUE(sistema->tblUsuarios.isActive());
    EXPECT_TRUE(sistema->tblGrupos.isActive());
    EXPECT_TRUE(dialogs.shown().empty());
}

TEST_F(SistemaStartTest, TheDatabaseVersionMustPrefixTheProgramVersion)
{
    // This first start seeds the row in SIS_VERSAO that the UPDATE below changes.
    ASSERT_TRUE(start());
    ProgramInfo::SetProgramVersion(QStringLiteral("2.80.230.0"));
    struct Case {
        const char* database;
        bool starts;
    } cases[] = {{"2.80", true}, {"", true}, {"2.80.230.0", true}, {"2.79", false}, {"2.8", true}, {"2.80.231", false}};
    for (const Case& c : cases) {
        ASSERT_TRUE(sistema->connection().execute(QStringLiteral("UPDATE SIS_VERSAO SET CD_VERSAO = ?"), {QString::fromUtf8(c.database)}));
        dialogs.clear();
        exit.requests = 0;
        // A second module does the starting, so sistema stays connected to write the next version.
        auto other = std::make_unique<dtmSistema>();
        EXPECT_EQ(other->Start(db->path(), false), c.starts) << c.database;
        EXPECT_EQ(exit.requests, c.starts ? 0 : 1) << c.database;
        if (!c.starts) {
            EXPECT_EQ(dialogs.lastText(), QStringLiteral("A versão do banco de dados (%1) é diferente da versão do programa "
                                                         "(2.80.230.0). Por favor atualize o seu sistema.")
                                              .arg(QString::fromUtf8(c.database)));
        }
    }
    // The version is set for the whole process and would otherwise carry over into later tests.
    ProgramInfo::SetProgramVersion(QString());
}

TEST_F(SistemaStartTest, ServerTimeComesFromTheDatabase)
{
    ASSERT_TRUE(start());
    const QDateTime server = sistema->ServerDateTime();
    // The database gives the real time, not the fixture's fixed 15/12/2026, so it is compared with
    // the computer's clock, with a minute of tolerance either way.
    EXPECT_LT(std::abs(server.secsTo(QDateTime::currentDateTime())), 60);
}

TEST_F(SistemaStartTest, TheClockIsSetFromTheServerWhenAsked)
{
    ASSERT_TRUE(sistema->Start(db->path(), true));
    // The manual clock records the change, so the test can inspect it without touching the
    // computer's time.
    ASSERT_EQ(clock.clockChanges().size(), 1);
    // The time is set in whole seconds.
    EXPECT_EQ(clock.clockChanges().front().time().msec(), 0);
    EXPECT_LT(std::abs(clock.clockChanges().front().secsTo(QDateTime::currentDateTime())), 60);
}

TEST_F(SistemaStartTest, AMissingDatabaseEndsTheProgramWithTheGenericMessage)
{
    EXPECT_FALSE(sistema->Start(db->folder() + QStringLiteral("/nao-existe.fdb"), false));
    EXPECT_EQ(exit.requests, 1);
    ASSERT_EQ(dialogs.shown().size(), 1u);
    EXPECT_EQ(dialogs.shown()[0].kind, Dialogs::Kind::Error);
    // Start shows the general text here, not the one from DatabaseFileMessage that names the
    // missing file.
    EXPECT_TRUE(dialogs.lastText().startsWith(QStringLiteral("Ocorreu uma inconsistência ao realizar esta operação.")));
}

} // namespace
} // namespace pdv::test
