#include "platform/settings/StartupSettings.h"

#include "platform/settings/Paths.h"

#include "SettingsSandbox.h"

#include <QDir>
#include <QFile>

#include <optional>

#include <gtest/gtest.h>

namespace pdv {
namespace {

using test::SettingsSandbox;

const QString kUpdateInProgress = QStringLiteral(
    "O Orvalis está sendo atualizado no momento.\r\rPor favor, aguarde alguns instantes para tentar novamente.");
const QString kNoDatabase = QStringLiteral(
    "Não foi encontrado o arquivo de configuração SISTEMA.INI.\r\rPor favor verifique o diretório do executável "
    "ou as propriedades do atalho.");
const QString kTechnicianCode = QStringLiteral("40718236");

class StartupSettingsTest : public ::testing::Test {
protected:
    void programIni(const QByteArray& content) const { SettingsSandbox::writeFile(Paths::ProgramIniPath(), content); }
    void suiteIni(const QByteArray& content) const { SettingsSandbox::writeFile(Paths::SuiteIniPath(), content); }
    void workstationIni(const QByteArray& content) const
    {
        SettingsSandbox::writeFile(Paths::WorkstationIniPath(), content);
    }
    static StartupReading readWith(const QStringList& extraArguments = {})
    {
        return ReadStartupSettings(QStringList{QStringLiteral("/opt/pdv/pdv")} + extraArguments, kTechnicianCode);
    }

    SettingsSandbox sandbox;
};

TEST_F(StartupSettingsTest, WithoutAnySettingsFileTheProgramEndsWithTheSistemaIniError)
{
    const StartupReading reading = readWith();
    EXPECT_FALSE(reading.ok());
    EXPECT_EQ(reading.refusal, StartupRefusal::NoDatabaseName);
    EXPECT_EQ(reading.message, kNoDatabase);
}

struct DatabaseCase {
    const char* name;
    QStringList arguments;
    QString expected;  // empty: the file names no database under that key
};

// The program's file exists but lacks the key: the message names the file
// and the key, and does not call the file missing.
QString missingKey(const char* section, const char* key)
{
    return QStringLiteral("O arquivo de configuração %1 não informa o banco de dados: falta a chave \"%2\" da seção "
                          "\"%3\".\r\rPor favor verifique o diretório do executável ou as propriedades do atalho.")
        .arg(QDir::toNativeSeparators(Paths::ProgramIniPath()), QLatin1String(key), QLatin1String(section));
}

void PrintTo(const DatabaseCase& c, std::ostream* out)
{
    *out << c.name;
}

class StartupDatabaseName : public StartupSettingsTest, public ::testing::WithParamInterface<DatabaseCase> {};

TEST_P(StartupDatabaseName, ComesFromTheArgumentOrTheDadosSection)
{
    programIni("[Dados]\nDir=srv:/dados/padrao.fdb\n"
               "[Bancos]\nDirXYZ=srv:/dados/xyz.fdb\nDirLOJ=srv:/dados/loja.fdb\nDirAB=srv:/dados/ab.fdb\n");
    const DatabaseCase& c = GetParam();
    const StartupReading reading = readWith(c.arguments);
    if (c.expected.isEmpty()) {
        EXPECT_EQ(reading.refusal, StartupRefusal::NoDatabaseName);
        EXPECT_EQ(reading.message, missingKey("Bancos", "DirQQQ"));
    } else {
        ASSERT_TRUE(reading.ok()) << reading.message.toStdString();
        EXPECT_EQ(reading.settings->databaseName, c.expected);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, StartupDatabaseName,
    ::testing::Values(
        DatabaseCase{"NoArgument", {}, QStringLiteral("srv:/dados/padrao.fdb")},
        DatabaseCase{"OtherArgument", {QStringLiteral("CONSULTA")}, QStringLiteral("srv:/dados/padrao.fdb")},
        DatabaseCase{"BdXyz", {QStringLiteral("BD=XYZ")}, QStringLiteral("srv:/dados/xyz.fdb")},
        DatabaseCase{"BdKeyCaseIgnored", {QStringLiteral("BD=loj")}, QStringLiteral("srv:/dados/loja.fdb")},
        DatabaseCase{"OnlyThreeCharacters", {QStringLiteral("BD=XYZW")}, QStringLiteral("srv:/dados/xyz.fdb")},
        DatabaseCase{"ShortKey", {QStringLiteral("BD=AB")}, QStringLiteral("srv:/dados/ab.fdb")},
        DatabaseCase{"OnlyTheFirstArgumentCounts",
                     {QStringLiteral("CADASTRO"), QStringLiteral("BD=XYZ")},
                     QStringLiteral("srv:/dados/padrao.fdb")},
        DatabaseCase{"UnknownKeyDoesNotFallBack", {QStringLiteral("BD=QQQ")}, QString()},
        DatabaseCase{"LowerCasePrefixIsNoChoice", {QStringLiteral("bd=XYZ")}, QStringLiteral("srv:/dados/padrao.fdb")}),
    [](const auto& testCase) { return std::string(testCase.param.name); });

TEST_F(StartupSettingsTest, WithoutDadosAndWithoutBdTheProgramEnds)
{
    programIni("[Bancos]\nDirXYZ=srv:/dados/xyz.fdb\n[Sistema]\nAjustarDataHora=1\n");
    const StartupReading reading = readWith();
    EXPECT_EQ(reading.refusal, StartupRefusal::NoDatabaseName);
    EXPECT_EQ(reading.message, missingKey("Dados", "Dir"));
    EXPECT_TRUE(readWith({QStringLiteral("BD=XYZ")}).ok());
}

TEST_F(StartupSettingsTest, TheUpdateLockEndsTheProgramBeforeAnythingElse)
{
    const std::pair<QByteArray, bool> cases[] = {
        {"[Atualização]\nSituação=S\n[Dados]\nDir=srv:/a.fdb\n", true},
        {"[Atualiza\xE7\xE3o]\r\nSitua\xE7\xE3o=S\r\n", true},  // locked even without a database
        {"[ATUALIZAÇÃO]\nsituação = S \n[Dados]\nDir=srv:/a.fdb\n", true},
        {"[Atualização]\nSituação=N\n[Dados]\nDir=srv:/a.fdb\n", false},
        {"[Atualização]\nOutra=S\n[Dados]\nDir=srv:/a.fdb\n", false},
    };
    for (const auto& [content, locked] : cases) {
        programIni(content);
        const StartupReading reading = readWith();
        EXPECT_EQ(reading.refusal == StartupRefusal::UpdateInProgress, locked) << content.toStdString();
        if (locked)
            EXPECT_EQ(reading.message, kUpdateInProgress);
        else
            EXPECT_TRUE(reading.ok()) << content.toStdString();
    }
}

TEST_F(StartupSettingsTest, TechnicianModeAndTheRememberedPasswordComeFromTheSuiteFile)
{
    programIni("[Dados]\nDir=srv:/a.fdb\n");
    struct Case {
        const char* name;
        std::optional<QByteArray> suiteFile;  // nothing: no such file
        QString technicianCode;
        bool technicianMode;
        QString remembered;
    };
    const Case cases[] = {
        {"no suite file", std::nullopt, kTechnicianCode, false, QString()},
        {"technician code", QByteArray("[Sistema]\nSenha=40718236\n"), kTechnicianCode, true, kTechnicianCode},
        {"ordinary password", QByteArray("[sistema]\nSENHA=caixa1\n"), kTechnicianCode, false,
         QStringLiteral("caixa1")},
        {"no Senha, no code installed", QByteArray("[Sistema]\nOutra=1\n"), QString(), false, QString()},
        {"empty Senha, no code installed", QByteArray("[Sistema]\nSenha=\n"), QString(), false, QString()},
    };
    for (const Case& c : cases) {
        QFile::remove(Paths::SuiteIniPath());
        if (c.suiteFile)
            suiteIni(*c.suiteFile);
        const StartupReading reading =
            ReadStartupSettings({QStringLiteral("pdv")}, c.technicianCode);
        ASSERT_TRUE(reading.ok()) << c.name;
        EXPECT_EQ(reading.settings->technicianMode, c.technicianMode) << c.name;
        EXPECT_EQ(reading.settings->rememberedPassword, c.remembered) << c.name;
    }
}

TEST_F(StartupSettingsTest, ReadsTheClockAdjustmentDefaultingToOn)
{
    const std::pair<QByteArray, bool> cases[] = {
        {"", true},
        {"[Sistema]\nAjustarDataHora=0\n", false},
        {"[Sistema]\nAjustarDataHora=N\n", false},
        {"[Sistema]\nAjustarDataHora=1\n", true},
        {"[Sistema]\nAjustarDataHora=talvez\n", true},
    };
    for (const auto& [lines, adjust] : cases) {
        programIni("[Dados]\nDir=srv:/a.fdb\n" + lines);
        const StartupReading reading = readWith();
        ASSERT_TRUE(reading.ok());
        EXPECT_EQ(reading.settings->adjustClock, adjust) << lines.toStdString();
    }
}

TEST_F(StartupSettingsTest, WithoutAWorkstationFileTheReceiptGoesToLpt1)
{
    programIni("[Dados]\nDir=srv:/a.fdb\n");
    const StartupReading reading = readWith();
    ASSERT_TRUE(reading.ok());
    const ReceiptPrinterSettings& printer = reading.settings->receiptPrinter;
    EXPECT_EQ(printer.name, QStringLiteral("LPT1"));
    EXPECT_EQ(printer.lineFeeds, 9);
    EXPECT_EQ(printer.cut, QStringLiteral("N"));
    EXPECT_EQ(printer.copies, 1);
    EXPECT_EQ(printer.type, QStringLiteral("M"));
    EXPECT_EQ(printer.printing, QStringLiteral("P"));
}

TEST_F(StartupSettingsTest, ReceiptPrinterTextsAreUpperCased)
{
    programIni("[Dados]\nDir=srv:/a.fdb\n");
    workstationIni("[Impressora40]\r\nNome=lpt2\r\nAvan\xE7o=3\r\nCortar=s\r\nVias=2\r\nTipo=w\r\nImpress\xE3o=d\r\n");
    const StartupReading reading = readWith();
    ASSERT_TRUE(reading.ok());
    const ReceiptPrinterSettings& printer = reading.settings->receiptPrinter;
    EXPECT_EQ(printer.name, QStringLiteral("LPT2"));
    EXPECT_EQ(printer.lineFeeds, 3);
    EXPECT_EQ(printer.cut, QStringLiteral("S"));
    EXPECT_EQ(printer.copies, 2);
    EXPECT_EQ(printer.type, QStringLiteral("W"));
    EXPECT_EQ(printer.printing, QStringLiteral("D"));
}

TEST_F(StartupSettingsTest, AReceiptPrinterPathKeepsItsCaseAndBadNumbersKeepTheirDefaults)
{
    programIni("[Dados]\nDir=srv:/a.fdb\n");
    workstationIni("[Impressora40]\nNome=/dev/usb/lp0\nAvanço=muitos\nVias=\n");
    const StartupReading reading = readWith();
    ASSERT_TRUE(reading.ok());
    EXPECT_EQ(reading.settings->receiptPrinter.name, QStringLiteral("/dev/usb/lp0"));
    EXPECT_EQ(reading.settings->receiptPrinter.lineFeeds, 9);
    EXPECT_EQ(reading.settings->receiptPrinter.copies, 1);
}

} // namespace
} // namespace pdv
