/*
 * Runs pdv-setup as a separate process to load postal-code files, then checks the result from
 * outside through its exit code, its messages, row counts and the program ini. Each test gets its
 * own sandbox from the fixture, so a database exists only after that test has loaded one. load()
 * names the same database path in each run, which lets a second load meet the data of the first.
 * rows() and dtmCep then open that file directly, without going through the tool.
 */
#include "SetupSandbox.h"

#include "data/dtmCep.h"
#include "platform/db/Connection.h"
#include "platform/settings/IniFile.h"

#include <gtest/gtest.h>

#include <QFile>

namespace pdv::test {
namespace {

std::string text(const ProcessResult& r)
{
    // The two-string arg() fills %2 and %3 in one pass, so a "%3" that happens to stand in the
    // tool's output is printed as it is, not replaced by the error text.
    return (QStringLiteral("exit %1\n--- out\n%2--- err\n%3").arg(r.exitCode).arg(r.out, r.err)).toStdString();
}

// pdv-setup creating the workstation's postal-code database and loading a
// postal file into it, looked at afterwards with the program's own look-up.
class PostalSetupTest : public ::testing::Test {
protected:
    QString postalPath() const { return sandbox.root() + QStringLiteral("/cep.fdb"); }
    static QString sample() { return QStringLiteral(PDV_SOURCE_DIR "/db/demo/cep.txt"); }

    ProcessResult load(const QString& file) const
    {
        return sandbox.runTool({QStringLiteral("--program-folder"), sandbox.programFolder(), QStringLiteral("--postal-database"),
                                postalPath(), QStringLiteral("--postal-file"), file});
    }

    // Each call writes a new file: the counter gives postal-1.txt, postal-2.txt and so on, and is
    // mutable because the helpers are const. QFile closes as the function returns, so the bytes
    // are on disk before the tool reads them.
    QString writeFile(const QByteArray& bytes) const
    {
        const QString path = sandbox.root() + QStringLiteral("/postal-%1.txt").arg(++m_files);
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return path;
    }

    // The table name is joined into the SQL as text, so pass fixed names only. A query that gives
    // no value counts as 0, which cannot pass for the 6 or 4 rows the tests expect.
    int rows(const QString& table) const
    {
        ConnectionOptions options;
        options.databaseName = postalPath();
        Connection c(options);
        EXPECT_TRUE(c.open());
        return c.selectValue(QStringLiteral("SELECT COUNT(*) FROM ") + table).value_or(QVariant()).toInt();
    }

    SetupSandbox sandbox;
    mutable int m_files = 0;
};

TEST_F(PostalSetupTest, TheDemoSampleIsLoadedIntoANewPostalDatabaseThatTheWorkstationThenUses)
{
    // The second run meets a database that already exists. If rows were added rather than
    // replaced, CADLOGRADOURO would hold 12 instead of 6.
    for (int run = 1; run <= 2; ++run) {
        SCOPED_TRACE(run);
        const ProcessResult r = load(sample());
        ASSERT_EQ(r.exitCode, 0) << text(r);
        EXPECT_TRUE(r.out.contains(QStringLiteral("Arquivo de CEP carregado: 18 registros."))) << text(r);
        // A load replaces the base: the second run leaves the same rows.
        EXPECT_EQ(rows(QStringLiteral("CADLOGRADOURO")), 6);
        EXPECT_EQ(rows(QStringLiteral("CADBAIRRO")), 4);
    }
    // Loading also records the database's place in the program ini. It is read back through
    // dtmCep's own function, so the key written and the key looked up have to agree.
    EXPECT_EQ(dtmCep::ConfiguredLocation(IniFile(sandbox.programIniPath())), postalPath());

    dtmCep cep(postalPath());
    ASSERT_TRUE(cep.isAvailable());
    struct Case {
        const char* digits;
        const char* street;
        const char* district;
        const char* city;
        const char* state;
    };
    const Case cases[] = {
        {"01001000", "Praça da Sé", "Sé", "São Paulo", "SP"},
        {"22270010", "Rua Voluntários da Pátria", "Botafogo", "Rio de Janeiro", "RJ"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.digits);
        // The digits are plain ASCII, but the expected names carry accents and are decoded as
        // UTF-8, so this source has to stay saved in UTF-8.
        const std::optional<PostalAddress> address = cep.find(QString::fromLatin1(c.digits));
        ASSERT_TRUE(address.has_value());
        EXPECT_EQ(address->street, QString::fromUtf8(c.street));
        EXPECT_EQ(address->district, QString::fromUtf8(c.district));
        EXPECT_EQ(address->city, QString::fromUtf8(c.city));
        EXPECT_EQ(address->state, QString::fromUtf8(c.state));
    }
}

TEST_F(PostalSetupTest, AMalformedPostalFileIsRefusedWithItsLineAndTheBaseStaysAsItWas)
{
    // A good load first gives the refused files something to damage: 6 streets, 4 districts and an
    // ini whose bytes are kept for comparison.
    ASSERT_EQ(load(sample()).exitCode, 0);
    const auto iniBefore = SetupSandbox::fileBytes(sandbox.programIniPath());
    const QByteArray good = "# comentário\n\nCADESTADO\tSP\t25\tSão Paulo\t1058\n";
    struct Case {
        const char* what;
        QByteArray line; // the third line of the file
        QString message;
    };
    // Each line breaks one rule. The table name is not counted as a field, so "CADBAIRRO, Centro,
    // 1" has 2 of the 3. The 61 letters are one more than the 60 allowed. The byte E9 followed by
    // a tab is not valid UTF-8, and that message names no line.
    const Case cases[] = {
        {"unknown table", "CADRUA\t1\n", QStringLiteral("linha 4: tabela desconhecida \"CADRUA\"")},
        {"a field missing", "CADBAIRRO\tCentro\t1\n", QStringLiteral("linha 4: CADBAIRRO pede 3 campos, a linha tem 2")},
        {"a code that is no number", "CADBAIRRO\tCentro\tum\t1\n",
         QStringLiteral("linha 4: CODBAIRRO deve ser um número inteiro (\"um\")")},
        {"a CEP with its dash", "CADLOGRADOURO\t9\t1\tXV\t1\t1\t\t1\t01001-000\n",
         QStringLiteral("linha 4: CEP deve ter 8 dígitos, sem traço (\"01001-000\")")},
        {"a name longer than its column", "CADBAIRRO\t" + QByteArray(61, 'A') + "\t1\t1\n",
         QStringLiteral("linha 4: NOMEBAIRRO tem mais de 60 caracteres")},
        {"a character the database cannot keep", "CADBAIRRO\tŁódź\t1\t1\n",
         QStringLiteral("linha 4: NOMEBAIRRO tem caracteres que o banco de dados não guarda")},
        {"not UTF-8", "CADBAIRRO\tS\xe9\t1\t1\n", QStringLiteral("o arquivo não está em UTF-8")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The bad line stands between valid records. A loader that stored lines as it read them,
        // or emptied the tables first, would change the counts checked below.
        const ProcessResult r = load(writeFile(good + c.line + "CADBAIRRO\tFim\t9\t9\n"));
        EXPECT_NE(r.exitCode, 0) << text(r);
        EXPECT_TRUE(r.err.contains(QStringLiteral("Arquivo de CEP inválido, ") + c.message + QStringLiteral(". Nada foi carregado.")))
            << c.message.toStdString() << "\n" << text(r);
        EXPECT_EQ(rows(QStringLiteral("CADLOGRADOURO")), 6);
        EXPECT_EQ(rows(QStringLiteral("CADBAIRRO")), 4);
        EXPECT_EQ(SetupSandbox::fileBytes(sandbox.programIniPath()), iniBefore);
    }
}

TEST_F(PostalSetupTest, APostalFileNeedsThePostalDatabase)
{
    // Calls the tool directly because load() always passes --postal-database, the option that has
    // to be absent here.
    const ProcessResult r = sandbox.runTool(
        {QStringLiteral("--program-folder"), sandbox.programFolder(), QStringLiteral("--postal-file"), sample()});
    EXPECT_NE(r.exitCode, 0) << text(r);
    EXPECT_TRUE(r.err.contains(QStringLiteral("O arquivo de CEP precisa do banco de CEP: --postal-database NOME."))) << text(r);
    EXPECT_FALSE(QFile::exists(postalPath()));
}

} // namespace
} // namespace pdv::test
