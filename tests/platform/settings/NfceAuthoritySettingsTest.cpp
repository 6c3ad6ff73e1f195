#include "platform/settings/ProgramSettings.h"

#include "platform/settings/IniFile.h"
#include "platform/settings/Paths.h"

#include "SettingsSandbox.h"

#include <gtest/gtest.h>

namespace pdv {
namespace {

using test::SettingsSandbox;

// Where the workstation reaches the tax authority instead of the built-in
// table: one address per service name, and the root trusted for them.
TEST(NfceAuthoritySettingsTest, AddressesAreReadPerServiceAndEmptyOnesAreLeftOut)
{
    SettingsSandbox sandbox;
    const struct {
        const char* name;
        QByteArray ini;
        QHash<QString, QString> addresses;
        QString authorities;
    } cases[] = {
        {"none", "[NFCe]\nVersao=4.00\n", {}, {}},
        {"two services and the root",
         "[EnderecosNFCe]\nNfeAutorizacao= https://127.0.0.1:9443/NfeAutorizacao \nNfeStatusServico=https://h/s\n"
         "[NFCe]\nAutoridadeCertificadora=/opt/sefaz/raiz.pem\n",
         {{QStringLiteral("NfeAutorizacao"), QStringLiteral("https://127.0.0.1:9443/NfeAutorizacao")},
          {QStringLiteral("NfeStatusServico"), QStringLiteral("https://h/s")}},
         QStringLiteral("/opt/sefaz/raiz.pem")},
        {"an empty value is no override", "[EnderecosNFCe]\nNfeAutorizacao=\nRecepcaoEvento=https://h/e\n",
         {{QStringLiteral("RecepcaoEvento"), QStringLiteral("https://h/e")}}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SettingsSandbox::writeFile(Paths::ProgramIniPath(), c.ini);
        const ProgramSettings settings = ProgramSettings::read(IniFile(Paths::ProgramIniPath()), QStringLiteral("RJ"));
        EXPECT_EQ(settings.nfceServiceAddresses, c.addresses);
        EXPECT_EQ(settings.nfceTrustedAuthorities, c.authorities);
    }
}

} // namespace
} // namespace pdv
