#include "platform/settings/Paths.h"
#include "platform/settings/ProgramInfo.h"

#include "SettingsSandbox.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

namespace pdv {
namespace {

using test::SettingsSandbox;

TEST(PathsTest, SettingsFilesFollowTheProgramFolderAndTheSystemRoot)
{
    SettingsSandbox sandbox;
    EXPECT_EQ(Paths::ExeDir(), sandbox.exeDir());
    EXPECT_EQ(Paths::ProgramIniPath(), sandbox.exeDir() + QStringLiteral("sistema.ini"));
    EXPECT_EQ(Paths::SystemRoot(), sandbox.systemRoot());
    EXPECT_EQ(Paths::WorkstationIniPath(), sandbox.systemRoot() + QStringLiteral("/TARMELUX/sistema.ini"));
    EXPECT_EQ(Paths::SuiteIniPath(), sandbox.systemRoot() + QStringLiteral("/orvalis.ini"));
    EXPECT_EQ(Paths::InstallationSettingsPath(), sandbox.systemRoot() + QStringLiteral("/TARMELUX/instalacao.ini"));

    Paths::SetExeDir(QStringLiteral("/opt/pdv"));
    EXPECT_EQ(Paths::ExeDir(), QStringLiteral("/opt/pdv/"));
    qputenv("PDV_SYSTEM_ROOT", "/srv/raiz/");
    EXPECT_EQ(Paths::SuiteIniPath(), QStringLiteral("/srv/raiz/orvalis.ini"));
}

TEST(PathsTest, DefaultsAreTheProgramFileFolderAndEtc)
{
    SettingsSandbox sandbox;  // restores the environment afterwards
    qunsetenv("PDV_SYSTEM_ROOT");
    Paths::SetExeDir(QString());
    EXPECT_EQ(Paths::ExeDir(), QCoreApplication::applicationDirPath() + QLatin1Char('/'));
    EXPECT_EQ(Paths::SystemRoot(), QStringLiteral("/etc"));
    EXPECT_EQ(Paths::WorkstationIniPath(), QStringLiteral("/etc/TARMELUX/sistema.ini"));
}

TEST(ProgramInfoTest, VersionIsWhatTheProgramSetsAtStart)
{
    const QString built = ProgramInfo::ProgramVersion();
    EXPECT_EQ(built.split(QLatin1Char('.')).size(), 4) << built.toStdString();
    // The project's version in CMakeLists.txt, the one place it is written.
    EXPECT_EQ(built, QStringLiteral(PDV_PROJECT_VERSION));
    ProgramInfo::SetProgramVersion(QStringLiteral("2.80.230.0"));
    EXPECT_EQ(ProgramInfo::ProgramVersion(), QStringLiteral("2.80.230.0"));
    ProgramInfo::SetProgramVersion(built);
}

} // namespace
} // namespace pdv
