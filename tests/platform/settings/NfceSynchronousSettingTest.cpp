#include "platform/settings/ProgramSettings.h"

#include "platform/settings/IniFile.h"
#include "platform/settings/Paths.h"

#include "SettingsSandbox.h"

#include <gtest/gtest.h>

namespace pdv {
namespace {

// "Sincrono" of "NFCe": the workstation's word on answering a note at once;
// anything but "S" or "N" leaves the choice to the state's authoriser.
TEST(NfceSynchronousSettingTest, OnlySOrNOverrideTheAuthoriser)
{
    const test::SettingsSandbox sandbox;
    const struct {
        const char* file;
        std::optional<bool> synchronous;
    } cases[] = {
        {"[NFCe]\nSincrono=S\n", true},   {"[NFCe]\nSincrono= n \n", false}, {"[NFCe]\nSincrono=\n", std::nullopt},
        {"[NFCe]\nSincrono=1\n", std::nullopt}, {"[NFCe]\nVersao=4.00\n", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        test::SettingsSandbox::writeFile(Paths::ProgramIniPath(), c.file);
        EXPECT_EQ(ProgramSettings::read(IniFile(Paths::ProgramIniPath()), QStringLiteral("RJ")).nfceSynchronous,
                  c.synchronous);
    }
}

} // namespace
} // namespace pdv
