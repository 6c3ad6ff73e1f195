#include "SetupSandbox.h"

#include "platform/settings/IniFile.h"
#include "platform/settings/InstallationSettingsFile.h"

#include <gtest/gtest.h>

#include <QFile>

namespace pdv::test {
namespace {

std::string text(const ProcessResult& r)
{
    return QStringLiteral("exit %1\nstdout:\n%2\nstderr:\n%3").arg(r.exitCode).arg(r.out, r.err).toStdString();
}

// After an installation, whichever way the consumer security codes came
// (made for the demo, given in the environment, left in "sistema.ini" by an
// older version), no INI file holds one: the owner-only secrets do, and
// nothing printed shows them.
class CscSetupTest : public ::testing::Test {
protected:
    NfceCscSettings stored() const
    {
        const InstallationSettingsReading reading = InstallationSettingsFile(sandbox.installationSettingsPath()).read();
        EXPECT_TRUE(reading.ok()) << reading.error.toStdString();
        return reading.settings.value_or(InstallationSettings()).csc;
    }

    void expectNoCodeInTheIniNorPrinted(const ProcessResult& r, const NfceCscSettings& codes) const
    {
        const IniFile ini(sandbox.programIniPath());
        for (const char* key : {"ID", "CSC", "IDTeste", "CSCTeste"})
            EXPECT_FALSE(ini.valueExists(QStringLiteral("Certificado"), QLatin1String(key))) << key;
        const QString iniText = QString::fromUtf8(SetupSandbox::fileBytes(sandbox.programIniPath()).value_or(QByteArray()));
        for (const QString& code : {codes.production, codes.test}) {
            if (code.isEmpty())
                continue;
            EXPECT_FALSE(iniText.contains(code));
            EXPECT_FALSE(r.out.contains(code)) << text(r);
            EXPECT_FALSE(r.err.contains(code)) << text(r);
        }
        EXPECT_EQ(SetupSandbox::fileMode(sandbox.installationSettingsPath()), 0600);
    }

    SetupSandbox sandbox;
};

TEST_F(CscSetupTest, TheDemoMakesItsOwnHomologationCodeInTheSecrets)
{
    const ProcessResult r = sandbox.setup({QStringLiteral("--demo")});
    ASSERT_EQ(r.exitCode, 0) << text(r);
    const NfceCscSettings codes = stored();
    EXPECT_EQ(codes.testId, QStringLiteral("000001"));
    EXPECT_EQ(codes.test.size(), 36);
    EXPECT_TRUE(codes.production.isEmpty());
    expectNoCodeInTheIniNorPrinted(r, codes);

    // A second run keeps the code it made.
    const ProcessResult again = sandbox.setup({QStringLiteral("--demo")});
    ASSERT_EQ(again.exitCode, 0) << text(again);
    EXPECT_EQ(stored(), codes);
}

TEST_F(CscSetupTest, CodesLeftInTheIniByAnOlderVersionOrGivenInTheEnvironmentGoToTheSecrets)
{
    QFile file(sandbox.programIniPath());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("[Certificado]\nEstado=SP\nNumero=4F2A\nIDTeste=000003\nCSCTeste=CODIGO-ANTIGO-DE-HOMOLOGACAO\n");
    file.close();

    const ProcessResult r = sandbox.setup({}, {{QStringLiteral("PDV_SETUP_CSC_ID"), QStringLiteral("000002")},
                                               {QStringLiteral("PDV_SETUP_CSC"), QStringLiteral("CODIGO-DE-PRODUCAO")}});
    ASSERT_EQ(r.exitCode, 0) << text(r);
    const NfceCscSettings expected{QStringLiteral("000002"), QStringLiteral("CODIGO-DE-PRODUCAO"), QStringLiteral("000003"),
                                   QStringLiteral("CODIGO-ANTIGO-DE-HOMOLOGACAO")};
    EXPECT_EQ(stored(), expected);
    expectNoCodeInTheIniNorPrinted(r, expected);
    // The rest of the section stays.
    const IniFile ini(sandbox.programIniPath());
    EXPECT_EQ(ini.readString(QStringLiteral("Certificado"), QStringLiteral("Numero")), QStringLiteral("4F2A"));
}

} // namespace
} // namespace pdv::test
