#include "platform/settings/FileCheck.h"
#include "platform/settings/Paths.h"
#include "platform/settings/StartupSettings.h"

#include "SettingsSandbox.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

namespace pdv {
namespace {

// A program file that cannot give the database: the start-up message names
// the file and says what is wrong with it, and nothing is written to it.
TEST(StartupFileProblemsTest, EachBadSettingsFileGetsItsOwnMessage)
{
    const struct Case {
        const char* name;
        QByteArray content;  // written as the file
        bool folder;         // a folder in its place instead
        const char* message; // %1: the file's path
    } cases[] = {
        {"binary garbage", QByteArray("\x7f\x45\x4c\x46\x02\x01\x01\x00\x00\x00\xff\xfe", 12), false,
         "O arquivo de configuração %1 não é um arquivo INI válido.\r\rPor favor verifique o seu conteúdo."},
        {"text without a section", "Dir=srv:/dados/loja.fdb\nqualquer coisa\n", false,
         "O arquivo de configuração %1 não é um arquivo INI válido.\r\rPor favor verifique o seu conteúdo."},
        {"a folder", {}, true,
         "O arquivo de configuração %1 é uma pasta, não um arquivo.\r\rPor favor verifique a instalação do PDV."},
        {"no database key", "; só comentários\n[Sistema]\nAjustarDataHora=0\n", false,
         "O arquivo de configuração %1 não informa o banco de dados: falta a chave \"Dir\" da seção \"Dados\"."
         "\r\rPor favor verifique o diretório do executável ou as propriedades do atalho."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::SettingsSandbox sandbox;
        const QString path = Paths::ProgramIniPath();
        if (c.folder)
            ASSERT_TRUE(QDir().mkpath(path));
        else
            test::SettingsSandbox::writeFile(path, c.content);
        const StartupReading reading = ReadStartupSettings({QStringLiteral("/opt/pdv/pdv")}, QString());
        EXPECT_FALSE(reading.ok());
        EXPECT_EQ(reading.refusal, StartupRefusal::NoDatabaseName);
        EXPECT_EQ(reading.message, QString::fromUtf8(c.message).arg(QDir::toNativeSeparators(path)));
        if (!c.folder)
            EXPECT_EQ(test::SettingsSandbox::readFile(path), c.content);
    }
}

TEST(StartupFileProblemsTest, AReadableIniFileWithLatinTextPasses)
{
    test::SettingsSandbox sandbox;
    const QString path = Paths::ProgramIniPath();
    test::SettingsSandbox::writeFile(path, "[Atualiza\xE7\xE3o]\r\nSitua\xE7\xE3o=N\r\n\r\n[Dados]\r\nDir=srv:/dados/loja.fdb\r\n");
    EXPECT_EQ(CheckIniFile(path), FileProblem::None);
    const StartupReading reading = ReadStartupSettings({QStringLiteral("/opt/pdv/pdv")}, QString());
    ASSERT_TRUE(reading.ok()) << reading.message.toStdString();
    EXPECT_EQ(reading.settings->databaseName, QStringLiteral("srv:/dados/loja.fdb"));
}

} // namespace
} // namespace pdv
