#include "SettingsSandbox.h"

#include "platform/settings/IniFile.h"
#include "platform/settings/InstallationSettingsFile.h"
#include "platform/settings/NfceCscMigration.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

namespace pdv {
namespace {

// The codes older versions kept in the clear in "sistema.ini" move to the
// owner-only installation settings, once, and leave the INI file.
class NfceCscMigrationTest : public ::testing::Test {
protected:
    QString iniPath() const { return sandbox.path(QStringLiteral("sistema/sistema.ini")); }
    QString secretsPath() const { return sandbox.path(QStringLiteral("sistema/instalacao.ini")); }

    test::SettingsSandbox sandbox;
};

TEST_F(NfceCscMigrationTest, CodesMoveToTheSecretsAndLeaveTheIni)
{
    const NfceCscSettings fromIni{QStringLiteral("000001"), QStringLiteral("CSC-PROD"), QStringLiteral("2"),
                                  QStringLiteral("CSC-TESTE")};
    const struct {
        const char* name;
        QByteArray ini;
        NfceCscSettings alreadyKept;  // in the secrets before the run
        NfceCscSettings expected;
        QByteArray iniAfter;
    } cases[] = {
        {"all four keys", "[Dados]\nDir=a.fdb\n[Certificado]\nNumero=4F\nID=000001\nCSC=CSC-PROD\nIDTeste=2\nCSCTeste=CSC-TESTE\n",
         {}, fromIni, "[Dados]\nDir=a.fdb\n[Certificado]\nNumero=4F\n"},
        {"a code the secrets already hold wins", "[Certificado]\nCSCTeste=VELHO\n",
         {QString(), QString(), QStringLiteral("7"), QStringLiteral("NOVO")},
         {QString(), QString(), QStringLiteral("7"), QStringLiteral("NOVO")}, "[Certificado]\n"},
        {"an empty key is still removed", "[Certificado]\nCSC=\nEstado=RJ\n", {}, {}, "[Certificado]\nEstado=RJ\n"},
        {"nothing to move", "[Certificado]\nEstado=RJ\n", {}, {}, "[Certificado]\nEstado=RJ\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(secretsPath());
        test::SettingsSandbox::writeFile(iniPath(), c.ini);
        const InstallationSettingsFile secrets(secretsPath());
        InstallationSettings before;
        before.csc = c.alreadyKept;
        if (!c.alreadyKept.isEmpty())
            ASSERT_TRUE(secrets.write(before));

        IniFile ini(iniPath());
        InstallationSettings running = before;
        ASSERT_TRUE(NfceCscMigration::run(ini, secrets, running));

        EXPECT_EQ(running.csc, c.expected);
        EXPECT_EQ(test::SettingsSandbox::readFile(iniPath()), c.iniAfter);
        const InstallationSettingsReading stored = secrets.read();
        ASSERT_TRUE(stored.ok()) << stored.error.toStdString();
        EXPECT_EQ(stored.settings->csc, c.expected);
        if (QFile::exists(secretsPath()))
            EXPECT_EQ(QFile::permissions(secretsPath()) & (QFile::ReadGroup | QFile::ReadOther), 0);
    }
}

TEST_F(NfceCscMigrationTest, AFailedSecretsWriteLeavesTheIniUntouched)
{
    const QByteArray ini("[Certificado]\nIDTeste=000001\nCSCTeste=CSC-TESTE\n");
    test::SettingsSandbox::writeFile(iniPath(), ini);
    // The secrets' place is taken by a folder: the file cannot be written.
    ASSERT_TRUE(QDir().mkpath(secretsPath()));
    const InstallationSettingsFile secrets(secretsPath());
    IniFile programIni(iniPath());
    InstallationSettings running;
    const FileStatus moved = NfceCscMigration::run(programIni, secrets, running);

    EXPECT_FALSE(moved);
    EXPECT_FALSE(moved.message().contains(QStringLiteral("CSC-TESTE")));
    EXPECT_EQ(test::SettingsSandbox::readFile(iniPath()), ini);
    // This run still issues with the code it read.
    EXPECT_EQ(running.csc.test, QStringLiteral("CSC-TESTE"));
    EXPECT_EQ(running.csc.testId, QStringLiteral("000001"));
}

} // namespace
} // namespace pdv
