#include "platform/settings/InstallationSettingsFile.h"

#include "platform/settings/Paths.h"

#include "SettingsSandbox.h"

#include <QDebug>
#include <QFile>

#include <gtest/gtest.h>

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#endif

namespace pdv {
namespace {

using test::SettingsSandbox;

#ifdef Q_OS_UNIX
mode_t modeOf(const QString& path)
{
    struct stat status {};
    EXPECT_EQ(::stat(QFile::encodeName(path).constData(), &status), 0);
    return status.st_mode & 07777;
}
#endif

class InstallationSettingsFileTest : public ::testing::Test {
protected:
    InstallationSettings someSettings() const
    {
        InstallationSettings settings;
        settings.databasePassword = QStringLiteral("s3nh@ do banco");
        settings.administratorPassword = QStringLiteral("admin#2024");
        settings.technicianCode = QStringLiteral("40718236");
        settings.certificatePassword = QStringLiteral("senha do .pfx");
        settings.onlineAccessToken = QStringLiteral("0123456789abcdef0123456789abcdef");
        settings.scrambler = ScramblerParameters{1234, 40000, 777};
        return settings;
    }
    void writeWithMode(const QByteArray& content, int mode) const
    {
        QFile::remove(file.path());
        SettingsSandbox::writeFile(file.path(), content);
#ifdef Q_OS_UNIX
        ASSERT_EQ(::chmod(QFile::encodeName(file.path()).constData(), static_cast<mode_t>(mode)), 0);
#else
        Q_UNUSED(mode);
#endif
    }

    SettingsSandbox sandbox;
    InstallationSettingsFile file;  // at the sandbox's system root
};

TEST_F(InstallationSettingsFileTest, LivesUnderTheWorkstationSettingsFolder)
{
    EXPECT_EQ(file.path(), sandbox.systemRoot() + QStringLiteral("/TARMELUX/instalacao.ini"));
}

TEST_F(InstallationSettingsFileTest, AMissingFileGivesNoSecretsAndTheDefaultScrambler)
{
    const InstallationSettingsReading reading = file.read();
    ASSERT_TRUE(reading.ok()) << reading.error.toStdString();
    EXPECT_TRUE(reading.settings->databasePassword.isEmpty());
    EXPECT_TRUE(reading.settings->administratorPassword.isEmpty());
    EXPECT_TRUE(reading.settings->technicianCode.isEmpty());
    EXPECT_TRUE(reading.settings->certificatePassword.isEmpty());
    // The online service's general token until the maker gives another.
    EXPECT_EQ(reading.settings->onlineAccessToken, QStringLiteral("a3c9e07b5d41f826c0e9b7d3a5f14c28"));
    EXPECT_EQ(reading.settings->scrambler, ScramblerParameters::defaults());
}

TEST_F(InstallationSettingsFileTest, WritesAnOwnerOnlyFileThatReadsBack)
{
    const InstallationSettings settings = someSettings();
    ASSERT_TRUE(file.write(settings));
#ifdef Q_OS_UNIX
    EXPECT_EQ(modeOf(file.path()), 0600u);
#endif
    const InstallationSettingsReading reading = file.read();
    ASSERT_TRUE(reading.ok()) << reading.error.toStdString();
    EXPECT_EQ(reading.settings->databasePassword, settings.databasePassword);
    EXPECT_EQ(reading.settings->administratorPassword, settings.administratorPassword);
    EXPECT_EQ(reading.settings->technicianCode, settings.technicianCode);
    EXPECT_EQ(reading.settings->certificatePassword, settings.certificatePassword);
    EXPECT_EQ(reading.settings->onlineAccessToken, settings.onlineAccessToken);
    EXPECT_EQ(reading.settings->scrambler, settings.scrambler);
}

#ifdef Q_OS_UNIX
TEST_F(InstallationSettingsFileTest, RewritingAnOpenFileMakesItOwnerOnlyAndKeepsOtherLines)
{
    writeWithMode("; instalada em 2024\n[Segredos]\nSenhaBanco=velha\n[Extra]\nChave=1\n", 0644);
    ASSERT_TRUE(file.write(someSettings()));
    EXPECT_EQ(modeOf(file.path()), 0600u);
    const QByteArray content = SettingsSandbox::readFile(file.path());
    EXPECT_TRUE(content.startsWith("; instalada em 2024\n[Segredos]\nSenhaBanco=s3nh@ do banco\n"));
    EXPECT_TRUE(content.contains("[Extra]\nChave=1\n"));
}

TEST_F(InstallationSettingsFileTest, RefusesAFileOthersMayUse)
{
    const QByteArray content("[Segredos]\nCodigoTecnico=40718236\n");
    const std::pair<int, bool> cases[] = {{0600, true},  {0400, true},  {0644, false}, {0640, false},
                                          {0604, false}, {0620, false}, {0602, false}, {0666, false}};
    for (const auto& [mode, accepted] : cases) {
        writeWithMode(content, mode);
        const InstallationSettingsReading reading = file.read();
        EXPECT_EQ(reading.ok(), accepted) << std::oct << mode;
        if (!accepted) {
            EXPECT_TRUE(reading.error.contains(file.path())) << reading.error.toStdString();
            EXPECT_FALSE(reading.error.contains(QStringLiteral("40718236")));
        }
    }
}

TEST_F(InstallationSettingsFileTest, CreatesTheFileOwnerOnlyWhateverTheUmask)
{
    const mode_t previous = ::umask(0);
    const FileStatus written = file.write(someSettings());
    ::umask(previous);
    ASSERT_TRUE(written);
    EXPECT_EQ(modeOf(file.path()), 0600u);
}
#endif

TEST_F(InstallationSettingsFileTest, RefusesMalformedValuesWithoutNamingThem)
{
    const std::pair<const char*, const char*> cases[] = {
        {"short technician code", "[Segredos]\nCodigoTecnico=1234\n"},
        {"letters in technician code", "[Segredos]\nCodigoTecnico=abcdefgh\n"},
        {"scrambler beyond 16 bits", "[Embaralhador]\nChaveInicial=65536\n"},
        {"negative scrambler value", "[Embaralhador]\nA=-1\n"},
        {"scrambler not a number", "[Embaralhador]\nB=xyz\n"},
    };
    for (const auto& [name, content] : cases) {
        writeWithMode(content, 0600);
        const InstallationSettingsReading reading = file.read();
        EXPECT_FALSE(reading.ok()) << name;
        EXPECT_FALSE(reading.error.isEmpty()) << name;
    }
}

TEST_F(InstallationSettingsFileTest, RefusesToWriteABadTechnicianCodeOrALineBreak)
{
    InstallationSettings badCode = someSettings();
    badCode.technicianCode = QStringLiteral("1234567");
    EXPECT_FALSE(file.write(badCode));

    InstallationSettings lineBreak = someSettings();
    lineBreak.databasePassword = QStringLiteral("abc\n[Segredos]\nCodigoTecnico=99999999");
    const FileStatus status = file.write(lineBreak);
    EXPECT_FALSE(status.ok());
    EXPECT_FALSE(status.message().contains(QStringLiteral("abc")));
    EXPECT_FALSE(QFile::exists(file.path()));
}

TEST_F(InstallationSettingsFileTest, AnEmptyTechnicianCodeIsAllowed)
{
    InstallationSettings settings = someSettings();
    settings.technicianCode.clear();
    ASSERT_TRUE(file.write(settings));
    const InstallationSettingsReading reading = file.read();
    ASSERT_TRUE(reading.ok()) << reading.error.toStdString();
    EXPECT_TRUE(reading.settings->technicianCode.isEmpty());
}

TEST(InstallationSettingsTest, TextAndDebugOutputMaskEverySecret)
{
    InstallationSettings settings;
    settings.databasePassword = QStringLiteral("segredo-do-banco");
    settings.administratorPassword = QStringLiteral("segredo-do-admin");
    settings.technicianCode = QStringLiteral("40718236");
    settings.certificatePassword = QStringLiteral("segredo-do-certificado");
    settings.onlineAccessToken = QStringLiteral("fedcba9876543210fedcba9876543210");
    settings.scrambler = ScramblerParameters{4321, 8765, 2109};

    QString debugText;
    QDebug(&debugText) << settings;
    for (const QString& shown : {settings.toString(), debugText}) {
        for (const char* secret :
             {"segredo-do-banco", "segredo-do-admin", "40718236", "segredo-do-certificado",
              "fedcba9876543210fedcba9876543210", "4321", "8765", "2109"})
            EXPECT_FALSE(shown.contains(QLatin1String(secret))) << shown.toStdString();
        EXPECT_TRUE(shown.contains(QStringLiteral("<set>"))) << shown.toStdString();
    }
    EXPECT_TRUE(settings.toString().contains(QStringLiteral("certificatePassword=<set>")));
    EXPECT_TRUE(InstallationSettings().toString().contains(QStringLiteral("databasePassword=<empty>")));
    EXPECT_TRUE(InstallationSettings().toString().contains(QStringLiteral("certificatePassword=<empty>")));
    EXPECT_TRUE(settings.toString().contains(QStringLiteral("onlineAccessToken=<set>")));
    EXPECT_TRUE(InstallationSettings().toString().contains(QStringLiteral("onlineAccessToken=<default>")));
    EXPECT_FALSE(InstallationSettings().toString().contains(InstallationSettings::defaultOnlineAccessToken()));
}

TEST(InstallationSettingsTest, TechnicianCodeIsExactlyEightDigits)
{
    EXPECT_TRUE(InstallationSettings::isValidTechnicianCode(QStringLiteral("00000000")));
    for (const char* bad : {"", "1234567", "123456789", "1234567a", " 1234567", "١٢٣٤٥٦٧٨"})
        EXPECT_FALSE(InstallationSettings::isValidTechnicianCode(QString::fromUtf8(bad))) << bad;
}

} // namespace
} // namespace pdv
