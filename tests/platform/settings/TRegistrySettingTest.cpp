#include "platform/settings/TRegistrySetting.h"

#include "platform/settings/IniFile.h"
#include "platform/settings/UserValueStore.h"

#include "SettingsSandbox.h"

#include <QDir>

#include <functional>

#include <gtest/gtest.h>

namespace pdv {
namespace {

using test::SettingsSandbox;

const QString kPdvSection = QStringLiteral("HKEY_CURRENT_USER\\Tarmelux\\PDV");

class TRegistrySettingTest : public ::testing::Test {
protected:
    QString storePath() const { return sandbox.userConfigDir() + QStringLiteral("/Tarmelux/registro.ini"); }
    QString stored(const QString& section, const QString& valueName) const
    {
        return IniFile(storePath()).readString(section, valueName, QStringLiteral("<missing>"));
    }
    // A setting of "Tarmelux\PDV" named `valueName`, not yet active.
    static void point(TRegistrySetting& setting, const QString& valueName, RegistryValueType type)
    {
        setting.setPath(QStringLiteral("Tarmelux\\PDV"));
        setting.setValueName(valueName);
        setting.setValueType(type);
    }

    SettingsSandbox sandbox;
};

TEST_F(TRegistrySettingTest, TheStoreLivesInTheUserConfigurationFolder)
{
    EXPECT_EQ(UserValueStore::DefaultFilePath(), storePath());
    UserValueStore::SetFilePath(sandbox.path(QStringLiteral("portatil/valores.ini")));
    EXPECT_EQ(UserValueStore::DefaultFilePath(), sandbox.path(QStringLiteral("portatil/valores.ini")));
    UserValueStore::SetFilePath(QString());
    EXPECT_EQ(UserValueStore::DefaultFilePath(), storePath());
}

TEST_F(TRegistrySettingTest, ActivationWritesTheCurrentValueWhenTheValueIsMissing)
{
    TRegistrySetting setting;
    EXPECT_EQ(setting.RootKey(), RegistryRoot::CurrentUser);
    point(setting, QStringLiteral("TipoExportacao"), RegistryValueType::String);
    ASSERT_TRUE(setting.setAsString(QStringLiteral("Pasta")));
    EXPECT_FALSE(IniFile(storePath()).exists()) << "an inactive setting writes nothing";

    ASSERT_TRUE(setting.setActive(true));
    EXPECT_TRUE(setting.Active());
    EXPECT_EQ(stored(kPdvSection, QStringLiteral("TipoExportacao")), QStringLiteral("Pasta"));
    EXPECT_EQ(setting.AsString(), QStringLiteral("Pasta"));
}

TEST_F(TRegistrySettingTest, ActivationReadsThePresentValue)
{
    SettingsSandbox::writeFile(storePath(), "[HKEY_CURRENT_USER\\Tarmelux]\nUsuario=MARIA\n");
    TRegistrySetting setting;
    setting.setPath(QStringLiteral("Tarmelux"));
    setting.setValueName(QStringLiteral("Usuario"));
    setting.setAsString(QStringLiteral("JOAO"));

    ASSERT_TRUE(setting.setActive(true));
    EXPECT_EQ(setting.AsString(), QStringLiteral("MARIA"));
    EXPECT_EQ(stored(QStringLiteral("HKEY_CURRENT_USER\\Tarmelux"), QStringLiteral("Usuario")), QStringLiteral("MARIA"));
}

TEST_F(TRegistrySettingTest, ChangesWhileActiveAreWrittenAtOnceAndOnlyThen)
{
    TRegistrySetting setting;
    point(setting, QStringLiteral("TipoImportacao"), RegistryValueType::String);
    ASSERT_TRUE(setting.setActive(true));
    ASSERT_TRUE(setting.setAsString(QStringLiteral("Email")));
    EXPECT_EQ(stored(kPdvSection, QStringLiteral("TipoImportacao")), QStringLiteral("Email"));

    ASSERT_TRUE(setting.setActive(false));
    ASSERT_TRUE(setting.setAsString(QStringLiteral("Pasta")));
    EXPECT_EQ(stored(kPdvSection, QStringLiteral("TipoImportacao")), QStringLiteral("Email"));
}

TEST_F(TRegistrySettingTest, ChangingTheTypeDeactivatesAndKeepsTheValue)
{
    TRegistrySetting setting;
    point(setting, QStringLiteral("Contador"), RegistryValueType::String);
    setting.setAsString(QStringLiteral("12"));
    ASSERT_TRUE(setting.setActive(true));

    setting.setValueType(RegistryValueType::Integer);
    EXPECT_FALSE(setting.Active());
    EXPECT_EQ(setting.AsInteger(), 12);
    setting.setAsInteger(13);
    EXPECT_EQ(stored(kPdvSection, QStringLiteral("Contador")), QStringLiteral("12"));
}

TEST_F(TRegistrySettingTest, ChangingWhereItPointsDeactivates)
{
    TRegistrySetting setting;
    point(setting, QStringLiteral("Usuario"), RegistryValueType::String);
    ASSERT_TRUE(setting.setActive(true));
    setting.setPath(QStringLiteral("Tarmelux"));
    EXPECT_FALSE(setting.Active());
    ASSERT_TRUE(setting.setActive(true));
    setting.setValueName(QStringLiteral("Outro"));
    EXPECT_FALSE(setting.Active());
    ASSERT_TRUE(setting.setActive(true));
    setting.setRootKey(RegistryRoot::LocalMachine);
    EXPECT_FALSE(setting.Active());
}

struct TypedCase {
    const char* name;
    RegistryValueType type;
    std::function<void(TRegistrySetting&)> assign;
    QString storedText;
    std::function<void(const TRegistrySetting&)> check;
};

void PrintTo(const TypedCase& c, std::ostream* out)
{
    *out << c.name;
}

class TRegistrySettingTyped : public TRegistrySettingTest, public ::testing::WithParamInterface<TypedCase> {};

TEST_P(TRegistrySettingTyped, StoresTheValueAsTextAndReadsItBack)
{
    const TypedCase& c = GetParam();
    TRegistrySetting writer;
    point(writer, QStringLiteral("Valor"), c.type);
    ASSERT_TRUE(writer.setActive(true));
    c.assign(writer);
    EXPECT_EQ(stored(kPdvSection, QStringLiteral("Valor")), c.storedText);

    TRegistrySetting reader;
    point(reader, QStringLiteral("Valor"), c.type);
    ASSERT_TRUE(reader.setActive(true));
    c.check(reader);
}

const QDateTime kMoment(QDate(2024, 3, 9), QTime(14, 5, 30, 250));

INSTANTIATE_TEST_SUITE_P(
    Types, TRegistrySettingTyped,
    ::testing::Values(
        TypedCase{"String", RegistryValueType::String, [](auto& s) { s.setAsString(QStringLiteral("Ação 1")); },
                  QStringLiteral("Ação 1"), [](const auto& s) { EXPECT_EQ(s.AsString(), QStringLiteral("Ação 1")); }},
        TypedCase{"Integer", RegistryValueType::Integer, [](auto& s) { s.setAsInteger(-42); }, QStringLiteral("-42"),
                  [](const auto& s) {
                      EXPECT_EQ(s.AsInteger(), -42);
                      EXPECT_DOUBLE_EQ(s.AsFloat(), -42.0);
                  }},
        TypedCase{"IntegerFromText", RegistryValueType::Integer, [](auto& s) { s.setAsString(QStringLiteral(" 7 ")); },
                  QStringLiteral("7"), [](const auto& s) { EXPECT_EQ(s.AsInteger(), 7); }},
        TypedCase{"IntegerFromGarbage", RegistryValueType::Integer,
                  [](auto& s) { s.setAsString(QStringLiteral("abc")); }, QStringLiteral("0"),
                  [](const auto& s) { EXPECT_EQ(s.AsInteger(), 0); }},
        TypedCase{"Float", RegistryValueType::Float, [](auto& s) { s.setAsFloat(2.5); }, QStringLiteral("2,5"),
                  [](const auto& s) {
                      EXPECT_DOUBLE_EQ(s.AsFloat(), 2.5);
                      EXPECT_EQ(s.AsInteger(), 3);
                  }},
        TypedCase{"DateTime", RegistryValueType::DateTime, [](auto& s) { s.setAsDateTime(kMoment); },
                  QStringLiteral("2024-03-09T14:05:30.250"),
                  [](const auto& s) { EXPECT_EQ(s.AsDateTime(), kMoment); }}),
    [](const auto& testCase) { return std::string(testCase.param.name); });

TEST_F(TRegistrySettingTest, AStoredValueOfTheWrongTypeIsReplacedOnActivation)
{
    SettingsSandbox::writeFile(storePath(), "[HKEY_CURRENT_USER\\Tarmelux\\PDV]\nValor=abc\n");
    TRegistrySetting setting;
    point(setting, QStringLiteral("Valor"), RegistryValueType::Integer);
    setting.setAsInteger(5);
    ASSERT_TRUE(setting.setActive(true));
    EXPECT_EQ(setting.AsInteger(), 5);
    EXPECT_EQ(stored(kPdvSection, QStringLiteral("Valor")), QStringLiteral("5"));
}

TEST_F(TRegistrySettingTest, EachRootAndPathIsItsOwnKey)
{
    TRegistrySetting user;
    point(user, QStringLiteral("Usuario"), RegistryValueType::String);
    user.setAsString(QStringLiteral("ANA"));
    ASSERT_TRUE(user.setActive(true));

    TRegistrySetting machine;
    machine.setRootKey(RegistryRoot::LocalMachine);
    point(machine, QStringLiteral("Usuario"), RegistryValueType::String);
    machine.setAsString(QStringLiteral("CAIXA1"));
    ASSERT_TRUE(machine.setActive(true));

    TRegistrySetting sameKeyOtherSpelling;
    sameKeyOtherSpelling.setPath(QStringLiteral("\\tarmelux/pdv\\"));
    sameKeyOtherSpelling.setValueName(QStringLiteral("usuario"));
    ASSERT_TRUE(sameKeyOtherSpelling.setActive(true));

    EXPECT_EQ(machine.AsString(), QStringLiteral("CAIXA1"));
    EXPECT_EQ(sameKeyOtherSpelling.AsString(), QStringLiteral("ANA"));
    EXPECT_EQ(stored(QStringLiteral("HKEY_LOCAL_MACHINE\\Tarmelux\\PDV"), QStringLiteral("Usuario")),
              QStringLiteral("CAIXA1"));
}

TEST_F(TRegistrySettingTest, AFailedActivationLeavesItInactive)
{
    // A folder where the store file should be: nothing can be written.
    ASSERT_TRUE(QDir().mkpath(storePath()));
    TRegistrySetting setting;
    point(setting, QStringLiteral("Usuario"), RegistryValueType::String);
    const FileStatus status = setting.setActive(true);
    EXPECT_FALSE(status.ok());
    EXPECT_FALSE(status.message().isEmpty());
    EXPECT_FALSE(setting.Active());
}

} // namespace
} // namespace pdv
