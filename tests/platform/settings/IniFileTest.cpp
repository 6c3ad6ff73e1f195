#include "platform/settings/IniFile.h"

#include "SettingsSandbox.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <gtest/gtest.h>

namespace pdv {
namespace {

using test::SettingsSandbox;

class IniFileTest : public ::testing::Test {
protected:
    QString iniPath() const { return sandbox.path(QStringLiteral("programa/sistema.ini")); }
    IniFile iniWith(const QByteArray& bytes) const
    {
        SettingsSandbox::writeFile(iniPath(), bytes);
        return IniFile(iniPath());
    }
    QByteArray content() const { return SettingsSandbox::readFile(iniPath()); }

    SettingsSandbox sandbox;
};

struct StringCase {
    const char* name;
    QByteArray file;
    const char* section;
    const char* key;
    QString expected;  // "<default>" when the default must come back
};

void PrintTo(const StringCase& c, std::ostream* out)
{
    *out << c.name;
}

class IniFileReadString : public IniFileTest, public ::testing::WithParamInterface<StringCase> {};

TEST_P(IniFileReadString, ReadsWithProfileSemantics)
{
    const StringCase& c = GetParam();
    const IniFile ini = iniWith(c.file);
    EXPECT_EQ(ini.readString(QString::fromUtf8(c.section), QString::fromUtf8(c.key), QStringLiteral("<default>")),
              c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, IniFileReadString,
    ::testing::Values(
        StringCase{"plain", "[Dados]\nDir=srv:/dados/loja.fdb\n", "Dados", "Dir", "srv:/dados/loja.fdb"},
        StringCase{"names ignore case", "[dados]\nDIR=x\n", "Dados", "Dir", "x"},
        StringCase{"accented names ignore case", "[ATUALIZAÇÃO]\nSITUAÇÃO=S\n", "Atualização", "Situação", "S"},
        StringCase{"names and value trimmed", "  [ Dados ]  \n\t Dir  =  x y  \n", " Dados", "Dir ", "x y"},
        StringCase{"CR LF line ends", "[Dados]\r\nDir=x\r\nOutro=y\r\n", "Dados", "Dir", "x"},
        StringCase{"UTF-8 byte-order mark", "\xEF\xBB\xBF[Dados]\nDir=x\n", "Dados", "Dir", "x"},
        StringCase{"UTF-16 file", QByteArray("\xFF\xFE[\0D\0]\0\r\0\n\0k\0=\0\xE7\0\r\0\n\0", 22), "D", "k",
                   QStringLiteral("ç")},
        StringCase{"Windows-1252 names", "[Atualiza\xE7\xE3o]\r\nSitua\xE7\xE3o=S\r\n", "Atualização", "Situação",
                   "S"},
        StringCase{"Windows-1252 value", "[Produto]\nUnidade=P\xC7\n", "Produto", "Unidade", QStringLiteral("PÇ")},
        StringCase{"UTF-8 value", "[Produto]\nUnidade=PÇ\n", "Produto", "Unidade", QStringLiteral("PÇ")},
        StringCase{"first duplicate wins", "[A]\nk=1\nk=2\n", "A", "k", "1"},
        StringCase{"garbage hides nothing", "[A]\nlixo sem igual\n=sem chave\n\x01\x02\x03\n[\nk=1\n", "A", "k", "1"},
        StringCase{"value holds =", "[A]\nk=a=b\n", "A", "k", "a=b"},
        StringCase{"enclosing quotes dropped", "[A]\nk=\" x \"\n", "A", "k", " x "},
        StringCase{"empty value is a value", "[A]\nk=\n", "A", "k", ""},
        StringCase{"comment is no key", "[A]\n;k=9\nk=1\n", "A", "k", "1"},
        StringCase{"key before any section", "k=0\n[A]\nk=1\n", "A", "k", "1"},
        StringCase{"key of another section", "[B]\nk=1\n", "A", "k", "<default>"},
        StringCase{"missing key", "[A]\nj=1\n", "A", "k", "<default>"},
        StringCase{"repeated section read as one", "[A]\nx=1\n[B]\ny=0\n[A]\ny=2\n", "A", "y", "2"},
        StringCase{"no final line break", "[A]\nk=1", "A", "k", "1"},
        StringCase{"empty file", "", "A", "k", "<default>"}),
    [](const auto& testCase) {
        QString name = QString::fromUtf8(testCase.param.name);
        name.replace(QRegularExpression(QStringLiteral("[^A-Za-z0-9]")), QStringLiteral("_"));
        return name.toStdString();
    });

TEST_F(IniFileTest, MissingFileGivesEveryDefault)
{
    const IniFile ini(sandbox.path(QStringLiteral("nao/existe.ini")));
    EXPECT_FALSE(ini.exists());
    EXPECT_EQ(ini.readString(QStringLiteral("A"), QStringLiteral("k"), QStringLiteral("d")), QStringLiteral("d"));
    EXPECT_EQ(ini.readInteger(QStringLiteral("A"), QStringLiteral("k"), 9), 9);
    EXPECT_TRUE(ini.readBool(QStringLiteral("A"), QStringLiteral("k"), true));
    EXPECT_DOUBLE_EQ(ini.readFloat(QStringLiteral("A"), QStringLiteral("k"), 0.51), 0.51);
    EXPECT_FALSE(ini.sectionExists(QStringLiteral("A")));
    EXPECT_FALSE(ini.valueExists(QStringLiteral("A"), QStringLiteral("k")));
    EXPECT_TRUE(ini.readSection(QStringLiteral("A")).isEmpty());
}

TEST_F(IniFileTest, ReadsIntegersAndFallsBackOnAnythingElse)
{
    const IniFile ini = iniWith("[N]\na=12\nb= -3 \nc=+7\nd=abc\ne=12abc\nf=\ng=99999999999\nh=1,5\n");
    const std::pair<const char*, int> cases[] = {{"a", 12}, {"b", -3}, {"c", 7},  {"d", 77}, {"e", 77},
                                                 {"f", 77}, {"g", 77}, {"h", 77}, {"missing", 77}};
    for (const auto& [key, expected] : cases)
        EXPECT_EQ(ini.readInteger(QStringLiteral("N"), QString::fromLatin1(key), 77), expected) << key;
}

TEST_F(IniFileTest, ReadsBooleansLikeTheProfileFunctionsAndSN)
{
    const IniFile ini = iniWith("[B]\none=1\nzero=0\ntwo=2\nminus=-1\ns=S\nn=n\nt=true\nf=FALSE\nsim=sim\n"
                                "empty=\nspaces= 0 \n");
    struct Case {
        const char* key;
        std::optional<bool> expected;  // nothing: the default comes back
    };
    const Case cases[] = {{"one", true},   {"zero", false}, {"two", true},         {"minus", true},
                          {"s", true},     {"n", false},    {"t", true},           {"f", false},
                          {"sim", {}},     {"empty", {}},   {"spaces", false},     {"missing", {}}};
    for (const Case& c : cases) {
        for (const bool defaultValue : {false, true}) {
            EXPECT_EQ(ini.readBool(QStringLiteral("B"), QString::fromLatin1(c.key), defaultValue),
                      c.expected.value_or(defaultValue))
                << c.key << " with default " << defaultValue;
        }
    }
}

TEST_F(IniFileTest, ReadsDecimalsWithCommaOrPoint)
{
    const IniFile ini =
        iniWith("[F]\ncomma=0,51\npoint=0.6\nwhole= 7 \nneg=-2,25\ngrouped=1.234,5\ntext=abc\ninf=inf\nempty=\n");
    struct Case {
        const char* key;
        double expected;
    };
    const Case cases[] = {{"comma", 0.51},  {"point", 0.6}, {"whole", 7.0}, {"neg", -2.25},  {"grouped", -1.0},
                          {"text", -1.0},   {"inf", -1.0},  {"empty", -1.0}, {"missing", -1.0}};
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(ini.readFloat(QStringLiteral("F"), QString::fromLatin1(c.key), -1.0), c.expected) << c.key;
}

TEST_F(IniFileTest, ListsTheKeysOfASectionOnceInFileOrder)
{
    const IniFile ini = iniWith("[Fiscal]\nNome=a\n; Email=b\nEmail=c\nnome=d\nlixo\n[Outra]\nX=1\n[fiscal]\nEmailCC=e\n");
    EXPECT_EQ(ini.readSection(QStringLiteral("FISCAL")),
              QStringList({QStringLiteral("Nome"), QStringLiteral("Email"), QStringLiteral("EmailCC")}));
    EXPECT_TRUE(ini.sectionExists(QStringLiteral("outra")));
    EXPECT_FALSE(ini.sectionExists(QStringLiteral("Produto")));
    EXPECT_TRUE(ini.valueExists(QStringLiteral("Fiscal"), QStringLiteral("EMAIL")));
    EXPECT_FALSE(ini.valueExists(QStringLiteral("Fiscal"), QStringLiteral("CopiarPara")));
}

TEST_F(IniFileTest, WriteChangesOnlyTheLineOfTheKey)
{
    IniFile ini = iniWith("; configuração da loja\r\n"
                          "[Dados]\r\n"
                          "Dir=srv:/velho.fdb\r\n"
                          "dir=duplicada\r\n"
                          "linha estranha\r\n"
                          "\r\n"
                          "[Sistema]\r\n"
                          "AjustarDataHora=1\r\n");
    ASSERT_TRUE(ini.writeString(QStringLiteral("DADOS"), QStringLiteral("DIR"), QStringLiteral("srv:/novo.fdb")));
    EXPECT_EQ(content(), QByteArray("; configuração da loja\r\n"
                                    "[Dados]\r\n"
                                    "Dir=srv:/novo.fdb\r\n"
                                    "dir=duplicada\r\n"
                                    "linha estranha\r\n"
                                    "\r\n"
                                    "[Sistema]\r\n"
                                    "AjustarDataHora=1\r\n"));
}

TEST_F(IniFileTest, WriteAddsAKeyAtTheEndOfItsSectionAndANewSectionAtTheEnd)
{
    IniFile ini = iniWith("[Dados]\nDir=x\n\n; impressoras\n[ImpressoraNFCe]\nNome=EPSON\n");
    ASSERT_TRUE(ini.writeString(QStringLiteral("Dados"), QStringLiteral("Backup"), QStringLiteral("y")));
    ASSERT_TRUE(ini.writeInteger(QStringLiteral("Produto"), QStringLiteral("Tributos"), 1250));
    EXPECT_EQ(content(), QByteArray("[Dados]\nDir=x\nBackup=y\n\n; impressoras\n[ImpressoraNFCe]\nNome=EPSON\n"
                                    "\n[Produto]\nTributos=1250\n"));
}

TEST_F(IniFileTest, WriteCreatesTheFileAndItsFolders)
{
    IniFile ini(sandbox.path(QStringLiteral("a/b/c/novo.ini")));
    ASSERT_TRUE(ini.writeString(QStringLiteral("Sistema"), QStringLiteral("AjustarDataHora"), QStringLiteral("0")));
    EXPECT_EQ(SettingsSandbox::readFile(ini.path()), QByteArray("[Sistema]\nAjustarDataHora=0\n"));
    EXPECT_FALSE(ini.readBool(QStringLiteral("Sistema"), QStringLiteral("AjustarDataHora"), true));
}

TEST_F(IniFileTest, WriteToAWindows1252FileKeepsItsTextAndStoresUtf8)
{
    IniFile ini = iniWith("[Atualiza\xE7\xE3o]\r\nSitua\xE7\xE3o=N\r\n[Produto]\r\nUnidade=P\xC7\r\n");
    ASSERT_TRUE(ini.writeString(QStringLiteral("Atualização"), QStringLiteral("Situação"), QStringLiteral("S")));
    EXPECT_EQ(content(), QByteArray("[Atualização]\r\nSituação=S\r\n[Produto]\r\nUnidade=PÇ\r\n"));
}

TEST_F(IniFileTest, TypedWritesReadBack)
{
    IniFile ini(iniPath());
    ASSERT_TRUE(ini.writeFloat(QStringLiteral("M"), QStringLiteral("margem"), 0.51));
    ASSERT_TRUE(ini.writeFloat(QStringLiteral("M"), QStringLiteral("grande"), 1234567.25));
    ASSERT_TRUE(ini.writeBool(QStringLiteral("M"), QStringLiteral("sim"), true));
    ASSERT_TRUE(ini.writeBool(QStringLiteral("M"), QStringLiteral("nao"), false));
    ASSERT_TRUE(ini.writeInteger(QStringLiteral("M"), QStringLiteral("negativo"), -5));
    EXPECT_EQ(content(), QByteArray("[M]\nmargem=0,51\ngrande=1234567,25\nsim=1\nnao=0\nnegativo=-5\n"));
    EXPECT_DOUBLE_EQ(ini.readFloat(QStringLiteral("M"), QStringLiteral("margem"), 0), 0.51);
    EXPECT_DOUBLE_EQ(ini.readFloat(QStringLiteral("M"), QStringLiteral("grande"), 0), 1234567.25);
    EXPECT_TRUE(ini.readBool(QStringLiteral("M"), QStringLiteral("sim"), false));
    EXPECT_FALSE(ini.readBool(QStringLiteral("M"), QStringLiteral("nao"), true));
    EXPECT_EQ(ini.readInteger(QStringLiteral("M"), QStringLiteral("negativo"), 0), -5);
}

TEST_F(IniFileTest, ValuesThatReadingWouldAlterComeBackExactly)
{
    IniFile ini(iniPath());
    for (const QString& value : {QStringLiteral(" espaço à frente"), QStringLiteral("\"entre aspas\""),
                                 QStringLiteral("'simples'"), QStringLiteral("a=b;c"), QString()}) {
        ASSERT_TRUE(ini.writeString(QStringLiteral("A"), QStringLiteral("k"), value));
        EXPECT_EQ(ini.readString(QStringLiteral("A"), QStringLiteral("k"), QStringLiteral("<default>")), value);
    }
}

TEST_F(IniFileTest, RefusesWritesThatWouldAddLinesOfTheirOwn)
{
    const QByteArray original("[Certificado]\nCSC=abc\n");
    IniFile ini = iniWith(original);
    const std::tuple<QString, QString, QString> refused[] = {
        {QStringLiteral("Certificado"), QStringLiteral("CSC"), QStringLiteral("x\n[Dados]\nDir=outro:/banco.fdb")},
        {QStringLiteral("Certificado"), QStringLiteral("CSC"), QStringLiteral("x\ry")},
        {QStringLiteral("Certificado"), QStringLiteral("a=b"), QStringLiteral("x")},
        {QStringLiteral("Certificado"), QStringLiteral(""), QStringLiteral("x")},
        {QStringLiteral("Certificado"), QStringLiteral("[Dados]"), QStringLiteral("x")},
        {QStringLiteral("Dados]\n[X"), QStringLiteral("k"), QStringLiteral("x")},
    };
    for (const auto& [section, key, value] : refused) {
        const FileStatus status = ini.writeString(section, key, value);
        EXPECT_FALSE(status.ok()) << key.toStdString();
        EXPECT_FALSE(status.message().isEmpty());
    }
    EXPECT_EQ(content(), original);
}

TEST_F(IniFileTest, WriteStringsWritesAllOrNothing)
{
    const QByteArray original("[Certificado]\nNumero=1\n");
    IniFile ini = iniWith(original);
    EXPECT_FALSE(ini.writeStrings(QStringLiteral("Certificado"),
                                  {{QStringLiteral("Numero"), QStringLiteral("2")},
                                   {QStringLiteral("CSC"), QStringLiteral("quebra\nde linha")}}));
    EXPECT_EQ(content(), original);

    ASSERT_TRUE(ini.writeStrings(QStringLiteral("Certificado"), {{QStringLiteral("Numero"), QStringLiteral("2")},
                                                                 {QStringLiteral("CSC"), QStringLiteral("z")}}));
    EXPECT_EQ(content(), QByteArray("[Certificado]\nNumero=2\nCSC=z\n"));
}

TEST_F(IniFileTest, EraseKeyRemovesEveryDuplicateAndCreatesNothing)
{
    IniFile ini = iniWith("[A]\nk=1\nj=2\nK=3\n[B]\nk=4\n");
    ASSERT_TRUE(ini.eraseKey(QStringLiteral("a"), QStringLiteral("k")));
    EXPECT_EQ(content(), QByteArray("[A]\nj=2\n[B]\nk=4\n"));
    EXPECT_EQ(ini.readString(QStringLiteral("A"), QStringLiteral("k"), QStringLiteral("<default>")),
              QStringLiteral("<default>"));

    IniFile missing(sandbox.path(QStringLiteral("nada.ini")));
    EXPECT_TRUE(missing.eraseKey(QStringLiteral("A"), QStringLiteral("k")));
    EXPECT_FALSE(missing.exists());
}

TEST_F(IniFileTest, WriteKeepsThePermissionsAndLeavesNoTemporaryFile)
{
    IniFile ini = iniWith("[A]\nk=1\n");
    const QFileDevice::Permissions ownerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
    ASSERT_TRUE(QFile::setPermissions(iniPath(), ownerOnly));
    ASSERT_TRUE(ini.writeString(QStringLiteral("A"), QStringLiteral("k"), QStringLiteral("2")));
    const QFileDevice::Permissions ownerGroupOther(0x7077);
    EXPECT_EQ(QFile::permissions(iniPath()) & ownerGroupOther, ownerOnly);
    EXPECT_EQ(QDir(sandbox.exeDir()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("sistema.ini")});
}

TEST_F(IniFileTest, WriteRefusesAPathItCannotRead)
{
    ASSERT_TRUE(QDir().mkpath(iniPath()));  // a folder where the file should be
    IniFile ini(iniPath());
    const FileStatus status = ini.writeString(QStringLiteral("A"), QStringLiteral("k"), QStringLiteral("1"));
    EXPECT_FALSE(status.ok());
    EXPECT_TRUE(QFileInfo(iniPath()).isDir());
}

} // namespace
} // namespace pdv
