/*
 * Runs the setup tool inside a SetupSandbox and checks what it leaves behind: exit code, printed
 * text, database rows, the program's ini file and the installation settings file. Most tests run
 * setup, read those results back, then run it again under changed conditions to show that a repeat
 * keeps what is already there. Secrets are followed through all of these places at once, so the
 * printed, stored and database values have to agree. The helpers at the top pick labelled values
 * out of the output, format failure messages and count MASTER rows that hold a given password. The
 * last test covers refusals, comparing the state before and after each one.
 */
#include "SetupSandbox.h"

#include "platform/text/QtPrinters.h"

#include "data/DatabaseSchema.h"
#include "platform/settings/IniFile.h"
#include "platform/settings/InstallationSettingsFile.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <functional>

namespace pdv::test {
namespace {

// These labels must match the tool's output exactly, accents included. If the wording drifted,
// printed() would find nothing and the checks for an empty list would pass without proving
// anything; the demo test, which expects exactly one match for each label, is what catches that.
const QString kPasswordLabel = QStringLiteral("Senha inicial do usuário MASTER: ");
const QString kTechnicianLabel = QStringLiteral("Código do técnico: ");

// Every value printed after `label` at the start of a line.
QStringList printed(const QString& out, const QString& label)
{
    // MultilineOption lets ^ and $ match at each line rather than only at the ends of the whole
    // output. The label is escaped so that its characters are taken literally, and (.*) stops at
    // the line's end because a dot does not match a newline.
    const QRegularExpression line(QStringLiteral("^") + QRegularExpression::escape(label) + QStringLiteral("(.*)$"),
                                  QRegularExpression::MultilineOption);
    // A label followed by nothing still adds an empty string, so an empty list means that the
    // label started no line at all. Two entries mean that it was printed twice.
    QStringList values;
    for (auto it = line.globalMatch(out); it.hasNext();)
        values << it.next().captured(1).trimmed();
    return values;
}

// Formats a whole run for a failure message. The output and error texts go into one arg() call,
// which fills both places in a single pass: with chained calls, a "%3" inside the program's own
// output would be replaced by its error text.
std::string text(const ProcessResult& r)
{
    return QStringLiteral("exit %1\nstdout:\n%2\nstderr:\n%3").arg(r.exitCode).arg(r.out, r.err).toStdString();
}

// Turns a value into an SQL string literal by doubling the quotes inside it: D'Ávila becomes
// 'D''Ávila'. The replacement works on a copy because QString::replace changes the string it is
// called on.
QString quoted(const QString& value)
{
    return QLatin1Char('\'') + QString(value).replace(QLatin1Char('\''), QStringLiteral("''")) + QLatin1Char('\'');
}

// Gives 1 when MASTER exists with this password and 0 when the password differs or the user is
// absent. Both password columns must hold it: the one arg() call fills both %1 markers, so a row
// where only one column was updated does not count.
int masterUsersWithPassword(const SetupSandbox& sandbox, const QString& password)
{
    return sandbox.count(QStringLiteral("SIS_USUARIOS WHERE TX_USUARIO = 'MASTER' AND TX_SENHA = %1 AND TX_SENHA2 = %1")
                             .arg(quoted(password)));
}

class PdvSetupTest : public ::testing::Test {
protected:
    // GoogleTest builds a new fixture object for each test, so no test sees another's database or
    // files. Within one test the sandbox persists across setup runs, which the repeat-run checks
    // depend on. Tests that loop over cases create a local sandbox for each case instead.
    SetupSandbox sandbox;
};

// One run with the demo option is checked from every side: tables, seeded rows, the generated
// secrets and the ini file. A failed exit code stops the test at once, since the later checks
// would only repeat that failure.
TEST_F(PdvSetupTest, TheDemoInstallationCreatesSeedsAndConfiguresTheShop)
{
    const ProcessResult r = sandbox.setup({QStringLiteral("--demo")});
    ASSERT_EQ(r.exitCode, 0) << text(r);

    const QStringList tables = sandbox.tables();
    // Checks for presence, not equality, because the schema also has tables listed by
    // ownTableNames(). The exact set is compared in the test that starts from an empty database.
    for (const QString& table : DatabaseSchema::shopTableNames())
        EXPECT_TRUE(tables.contains(table)) << table.toStdString();

    // Seeded by the system data module, then completed by the demo.
    const struct {
        // A table name, optionally followed by a WHERE clause. Where a table appears both with and
        // without a condition, the pair proves more than either line: one row in SIS_EMPRESA and
        // one with ID_EMPRESA = 1 means that the only row has that key.
        const char* fromWhere;
        int rows;
    } seeded[] = {
        {"SIS_GRUPOS", 1},
        {"SIS_USUARIOS", 1},
        {"SIS_USUARIOS WHERE TX_USUARIO = 'MASTER' AND TX_NOME = 'MASTER'", 1},
        {"SIS_EMPRESA", 1},
        {"SIS_EMPRESA WHERE ID_EMPRESA = 1", 1},
        {"SIS_VERSAO", 1},
        {"SIS_INTERNET WHERE ID_INTERNET = 1", 1},
        {"SIS_INTERNET", 1},
        {"SIS_BACKUP WHERE ID_BACKUP = 1", 1},
        {"SIS_BACKUP", 1},
        {"STR_PONTOSVENDA", 1},
        // Products sold by weight are found by their scale label; every other
        // product rings up by its bar code.
        {"STR_PRODUTOS WHERE CD_EAN IS NULL AND COALESCE(TP_BALANCA, 'N') <> 'S'", 0},
    };
    for (const auto& s : seeded)
        EXPECT_EQ(sandbox.count(QLatin1String(s.fromWhere)), s.rows) << s.fromWhere;
    // A lower bound, so the demo catalogue can grow without breaking the test.
    EXPECT_GE(sandbox.count(QStringLiteral("STR_PRODUTOS")), 60);
    // The register is open on the day of the installation.
    EXPECT_EQ(sandbox.count(QStringLiteral("STR_PONTOSVENDA WHERE DT_CAIXA = 'TODAY'")), 1);
    // Fewer than the total is accepted because products sold by weight may have no bar code.
    EXPECT_GE(sandbox.count(QStringLiteral("STR_PRODUTOS WHERE CHAR_LENGTH(CD_EAN) = 13")), 50);

    // The generated secrets: printed once, stored owner-only, never logged.
    const QStringList passwords = printed(r.out, kPasswordLabel);
    const QStringList codes = printed(r.out, kTechnicianLabel);
    // Exactly one of each is required before first() is called, which is not valid on an empty
    // list. It also fails if a secret is printed twice.
    ASSERT_EQ(passwords.size(), 1) << text(r);
    ASSERT_EQ(codes.size(), 1) << text(r);
    const QString password = passwords.first();
    const QString code = codes.first();
    // Eight characters from an alphabet without I, O, 0 and 1, which are easily misread when
    // copied by hand. "K7MPX2QA" fits; "K1MPX2QA" does not, because of the 1.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^[A-HJ-NP-Z2-9]{8}$")).match(password).hasMatch()) << password.toStdString();
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^[0-9]{8}$")).match(code).hasMatch()) << code.toStdString();
    // Standard output is the one stream where the generated values may appear; the error stream
    // must hold neither.
    EXPECT_FALSE(r.err.contains(password)) << text(r);
    EXPECT_FALSE(r.err.contains(code)) << text(r);

    EXPECT_EQ(SetupSandbox::fileMode(sandbox.installationSettingsPath()), 0600);
    const InstallationSettingsReading installation = InstallationSettingsFile(sandbox.installationSettingsPath()).read();
    // The settings are dereferenced below, so a failed read has to end the test here.
    ASSERT_TRUE(installation.ok()) << installation.error.toStdString();
    EXPECT_EQ(installation.settings->administratorPassword, password);
    EXPECT_EQ(installation.settings->technicianCode, code);
    // Closes the circle: the password shown to the user, the one in the settings file and the one
    // in MASTER's row are the same.
    EXPECT_EQ(masterUsersWithPassword(sandbox, password), 1);

    const IniFile ini(sandbox.programIniPath());
    EXPECT_EQ(ini.readString(QStringLiteral("Dados"), QStringLiteral("Dir")), sandbox.databasePath());
    EXPECT_EQ(ini.readString(QStringLiteral("Sistema"), QStringLiteral("AjustarDataHora")), QStringLiteral("0"));
    EXPECT_EQ(ini.readString(QStringLiteral("Certificado"), QStringLiteral("Estado")), QStringLiteral("RJ"));
    EXPECT_EQ(ini.readString(QStringLiteral("Certificado"), QStringLiteral("Ambiente")), QStringLiteral("T"));
    EXPECT_EQ(ini.readString(QStringLiteral("NFCe"), QStringLiteral("CFOP")), QStringLiteral("5.102"));
    EXPECT_EQ(ini.readString(QStringLiteral("NFCe"), QStringLiteral("Versao")), QStringLiteral("4.00"));
    // A missing file becomes empty text, which would satisfy both checks below. The ini values
    // read just above are what show that the file was written.
    const QString iniText = QString::fromUtf8(SetupSandbox::fileBytes(sandbox.programIniPath()).value_or(QByteArray()));
    EXPECT_FALSE(iniText.contains(password));
    EXPECT_FALSE(iniText.contains(code));
}

// Runs the same demo installation twice and compares row counts and file bytes, so reordered lines
// or a rewritten secret in either file would show up.
TEST_F(PdvSetupTest, ASecondRunAddsNothingAndChangesNothing)
{
    const ProcessResult first = sandbox.setup({QStringLiteral("--demo")});
    ASSERT_EQ(first.exitCode, 0) << text(first);
    const QMap<QString, int> rows = sandbox.rowCounts();
    // Guards the later comparison: two empty or partial maps could be equal and prove nothing.
    // Each shop table must have its count.
    ASSERT_EQ(rows.size(), DatabaseSchema::shopTableNames().size());
    const auto secrets = SetupSandbox::fileBytes(sandbox.installationSettingsPath());
    const auto ini = SetupSandbox::fileBytes(sandbox.programIniPath());
    // Both files must exist at this point, since two absent files would also compare equal after
    // the second run.
    ASSERT_TRUE(secrets && ini);

    const ProcessResult second = sandbox.setup({QStringLiteral("--demo")});
    ASSERT_EQ(second.exitCode, 0) << text(second);
    EXPECT_EQ(sandbox.rowCounts(), rows);
    EXPECT_EQ(SetupSandbox::fileBytes(sandbox.installationSettingsPath()), secrets);
    EXPECT_EQ(SetupSandbox::fileBytes(sandbox.programIniPath()), ini);
    // Checked apart from the bytes, because a file can be rewritten with the same content and
    // different permissions.
    EXPECT_EQ(SetupSandbox::fileMode(sandbox.installationSettingsPath()), 0600);
    EXPECT_TRUE(printed(second.out, kPasswordLabel).isEmpty()) << text(second);
    EXPECT_TRUE(printed(second.out, kTechnicianLabel).isEmpty()) << text(second);
}

// Three stages share one sandbox: setup with given secrets, setup with different ones, then setup
// with none after the database file is deleted. The settings file must stay byte for byte the same
// from the first stage on, and MASTER must end each stage with the first password.
TEST_F(PdvSetupTest, SecretsFromTheEnvironmentAreStoredOnceAndNeverShown)
{
    // Not ASCII on purpose: the password must reach the WIN1252 database as typed.
    const QString password = QStringLiteral("Balcão#26");
    // Starts with a zero, so treating the code as a number anywhere on the way would shorten it to
    // seven digits and fail the comparison below.
    const QString code = QStringLiteral("04150926");
    const QString certificatePassword = QStringLiteral("senha-do-pfx");
    const QMap<QString, QString> given{{QStringLiteral("PDV_SETUP_ADMIN_PASSWORD"), password},
                                       {QStringLiteral("PDV_SETUP_TECHNICIAN_CODE"), code},
                                       {QStringLiteral("PDV_SETUP_DB_PASSWORD"), QStringLiteral("segredo-do-banco")},
                                       {QStringLiteral("PDV_SETUP_CERTIFICATE_PASSWORD"), certificatePassword}};
    const ProcessResult r = sandbox.setup({}, given);
    ASSERT_EQ(r.exitCode, 0) << text(r);
    // Searches both streams for the bare values, not for the labels, so a secret quoted inside
    // some other message is caught too.
    for (const QString& secret : {password, code, QStringLiteral("segredo-do-banco"), certificatePassword}) {
        EXPECT_FALSE(r.out.contains(secret)) << text(r);
        EXPECT_FALSE(r.err.contains(secret)) << text(r);
    }
    // Nothing was generated, so the label lines themselves must be absent, not merely the values.
    EXPECT_TRUE(printed(r.out, kPasswordLabel).isEmpty());
    EXPECT_TRUE(printed(r.out, kTechnicianLabel).isEmpty());
    const InstallationSettingsReading stored = InstallationSettingsFile(sandbox.installationSettingsPath()).read();
    ASSERT_TRUE(stored.ok()) << stored.error.toStdString();
    EXPECT_EQ(stored.settings->administratorPassword, password);
    EXPECT_EQ(stored.settings->technicianCode, code);
    EXPECT_EQ(stored.settings->databasePassword, QStringLiteral("segredo-do-banco"));
    EXPECT_EQ(stored.settings->certificatePassword, certificatePassword);
    EXPECT_FALSE(QString::fromUtf8(SetupSandbox::fileBytes(sandbox.programIniPath()).value_or(QByteArray()))
                     .contains(certificatePassword));
    EXPECT_EQ(masterUsersWithPassword(sandbox, password), 1);

    // Other values later change neither the stored secrets nor MASTER.
    const auto secrets = SetupSandbox::fileBytes(sandbox.installationSettingsPath());
    // The new technician code has eight digits on purpose: a malformed one is refused, and the run
    // would then fail for that reason instead of showing that stored values win.
    const ProcessResult again = sandbox.setup({}, {{QStringLiteral("PDV_SETUP_ADMIN_PASSWORD"), QStringLiteral("outra")},
                                                   {QStringLiteral("PDV_SETUP_TECHNICIAN_CODE"), QStringLiteral("11112222")},
                                                   {QStringLiteral("PDV_SETUP_CERTIFICATE_PASSWORD"), QStringLiteral("outra")}});
    ASSERT_EQ(again.exitCode, 0) << text(again);
    EXPECT_EQ(SetupSandbox::fileBytes(sandbox.installationSettingsPath()), secrets);
    EXPECT_EQ(masterUsersWithPassword(sandbox, password), 1);

    // A database made again gets the stored password, and nothing new is shown.
    ASSERT_TRUE(QFile::remove(sandbox.databasePath()));
    // No variables are passed here, so the password expected in the new database can come only
    // from the settings file kept from the first run.
    const ProcessResult fresh = sandbox.setup();
    ASSERT_EQ(fresh.exitCode, 0) << text(fresh);
    EXPECT_EQ(masterUsersWithPassword(sandbox, password), 1);
    EXPECT_TRUE(printed(fresh.out, kPasswordLabel).isEmpty()) << text(fresh);
    EXPECT_EQ(SetupSandbox::fileBytes(sandbox.installationSettingsPath()), secrets);
}

// Deleting the settings file but keeping the database imitates a second counter. Its technician
// code is generated anew, while the administrator password already belongs to the shared database.
TEST_F(PdvSetupTest, ACounterJoiningASeededDatabaseIsToldNoAdministratorPassword)
{
    const ProcessResult first = sandbox.setup();
    ASSERT_EQ(first.exitCode, 0) << text(first);
    const QStringList firstPassword = printed(first.out, kPasswordLabel);
    ASSERT_EQ(firstPassword.size(), 1);

    // A second workstation: its own installation settings, the same database.
    ASSERT_TRUE(QFile::remove(sandbox.installationSettingsPath()));
    const ProcessResult joining = sandbox.setup();
    ASSERT_EQ(joining.exitCode, 0) << text(joining);
    // MASTER exists already: a new password would never be MASTER's.
    EXPECT_TRUE(printed(joining.out, kPasswordLabel).isEmpty()) << text(joining);
    EXPECT_EQ(printed(joining.out, kTechnicianLabel).size(), 1) << text(joining);
    const InstallationSettingsReading stored = InstallationSettingsFile(sandbox.installationSettingsPath()).read();
    ASSERT_TRUE(stored.ok());
    // The unknown password is left empty in this counter's settings rather than filled with a
    // value that would not open MASTER.
    EXPECT_TRUE(stored.settings->administratorPassword.isEmpty());
    // The password printed by the first run still works, and the count below shows that no second
    // user was added beside MASTER.
    EXPECT_EQ(masterUsersWithPassword(sandbox, firstPassword.first()), 1);
    EXPECT_EQ(sandbox.count(QStringLiteral("SIS_USUARIOS")), 1);
}

// Takes one hand-written ini file through a plain run, a demo run and a repeated demo run. At each
// stage it separates the values that setup replaces from those it must leave alone.
TEST_F(PdvSetupTest, AnExistingSistemaIniKeepsItsOtherLinesAndTheDemoSettingsOnlyComeWithTheDemo)
{
    QFile file(sandbox.programIniPath());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("; configuração da loja\n"
               "[Atualização]\nSituação=N\n\n"
               "[Dados]\nDir=servidor:/dados/antigo.fdb\n\n"
               "[Sistema]\nAjustarDataHora=1\n\n"
               "[Certificado]\nEstado=SP\nNumero=4F2A\n");
    // Closing writes out the buffered text, so setup finds the complete file.
    file.close();

    const ProcessResult plain = sandbox.setup();
    ASSERT_EQ(plain.exitCode, 0) << text(plain);
    EXPECT_EQ(sandbox.count(QStringLiteral("STR_PONTOSVENDA")), 0);
    // This object is read again after the later runs and after another IniFile has written to the
    // file. The test therefore relies on readString giving the file's content at the time of the
    // call.
    const IniFile ini(sandbox.programIniPath());
    // A plain run replaces the old server path and turns AjustarDataHora from 1 to 0, but leaves
    // Estado at SP and adds no NFCe section.
    EXPECT_EQ(ini.readString(QStringLiteral("Dados"), QStringLiteral("Dir")), sandbox.databasePath());
    EXPECT_EQ(ini.readString(QStringLiteral("Sistema"), QStringLiteral("AjustarDataHora")), QStringLiteral("0"));
    EXPECT_EQ(ini.readString(QStringLiteral("Certificado"), QStringLiteral("Estado")), QStringLiteral("SP"));
    EXPECT_FALSE(ini.sectionExists(QStringLiteral("NFCe")));
    const QString afterPlain = QString::fromUtf8(*SetupSandbox::fileBytes(sandbox.programIniPath()));
    // The comment, the accented section and their order must survive at the top of the file, which
    // reading single values could not show.
    EXPECT_TRUE(afterPlain.startsWith(QStringLiteral("; configuração da loja\n[Atualização]\nSituação=N\n")))
        << afterPlain.toStdString();
    EXPECT_TRUE(afterPlain.contains(QStringLiteral("Numero=4F2A")));

    // The demo brings its settings along with its data...
    const ProcessResult demo = sandbox.setup({QStringLiteral("--demo")});
    ASSERT_EQ(demo.exitCode, 0) << text(demo);
    EXPECT_EQ(sandbox.count(QStringLiteral("STR_PONTOSVENDA")), 1);
    // The demo overwrites the existing SP with RJ, while Numero, in the same section, is kept.
    EXPECT_EQ(ini.readString(QStringLiteral("Certificado"), QStringLiteral("Estado")), QStringLiteral("RJ"));
    EXPECT_EQ(ini.readString(QStringLiteral("NFCe"), QStringLiteral("CFOP")), QStringLiteral("5.102"));
    EXPECT_EQ(ini.readString(QStringLiteral("Certificado"), QStringLiteral("Numero")), QStringLiteral("4F2A"));

    // ...and a later run leaves the user's changes to them alone.
    IniFile(sandbox.programIniPath()).writeString(QStringLiteral("Certificado"), QStringLiteral("Ambiente"),
                                                  QStringLiteral("P"));
    // The first demo run has already added its data, so this one must neither add a second
    // STR_PONTOSVENDA row nor put Ambiente back to its demo value, T.
    const ProcessResult again = sandbox.setup({QStringLiteral("--demo")});
    ASSERT_EQ(again.exitCode, 0) << text(again);
    EXPECT_EQ(ini.readString(QStringLiteral("Certificado"), QStringLiteral("Ambiente")), QStringLiteral("P"));
    EXPECT_EQ(sandbox.count(QStringLiteral("STR_PONTOSVENDA")), 1);
}

// Covers the two NFCe settings against different starting ini files. Each key is judged on its
// own: a file with only Pacote=PL_009 keeps it and gains Versao 4.00, and one with an empty Versao
// keeps it empty and gains Pacote PL_010.
TEST_F(PdvSetupTest, ANewWorkstationIssuesInLayout400ForPl010AndAChosenLayoutStays)
{
    const QString section = QStringLiteral("NFCe");
    const QString key = QStringLiteral("Versao");
    const struct {
        const char* name;
        QByteArray iniBefore;  // empty: no sistema.ini yet
        // QString() stands for a value that reads as empty. Qt treats null and empty strings as
        // equal, so it matches an empty value as well as a default-constructed result.
        QString expected;      // after the first and the second run
        QString package;       // "Pacote", likewise
    } cases[] = {
        {"new workstation", QByteArray(), QStringLiteral("4.00"), QStringLiteral("PL_010")},
        {"layout already chosen", "[NFCe]\nVersao=3.10\n", QStringLiteral("3.10"), QStringLiteral("PL_010")},
        {"package already chosen", "[NFCe]\nPacote=PL_009\n", QStringLiteral("4.00"), QStringLiteral("PL_009")},
        {"empty value already there", "[NFCe]\nVersao=\n", QString(), QStringLiteral("PL_010")},
        // Installed before the layout and the package became settings: it
        // keeps issuing the program's default until someone sets them.
        {"counter installed before", "[Dados]\nDir=servidor:/dados/loja.fdb\n", QString(), QString()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SetupSandbox s;
        if (!c.iniBefore.isEmpty()) {
            // The file object lives only in this block, so its destructor closes the file before
            // setup starts.
            QFile file(s.programIniPath());
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(c.iniBefore);
        }
        // The second run meets the ini file that the first one left. It must neither change the
        // values chosen for a new workstation nor add them to the counter that was installed
        // before.
        for (int run = 1; run <= 2; ++run) {
            const ProcessResult r = s.setup();
            ASSERT_EQ(r.exitCode, 0) << text(r);
            EXPECT_EQ(IniFile(s.programIniPath()).readString(section, key), c.expected) << "run " << run;
            EXPECT_EQ(IniFile(s.programIniPath()).readString(section, QStringLiteral("Pacote")), c.package)
                << "run " << run;
        }
    }
}

// An existing database without tables is accepted and filled, unlike one that holds foreign tables
// or only part of the schema. Giving a page size must not make setup refuse a database that has
// already been created.
TEST_F(PdvSetupTest, AnEmptyDatabaseMadeByTheAdministratorReceivesTheSchema)
{
    sandbox.createDatabase({});
    const ProcessResult r = sandbox.setup({QStringLiteral("--page-size"), QStringLiteral("16384")});
    ASSERT_EQ(r.exitCode, 0) << text(r);
    QStringList expected = DatabaseSchema::shopTableNames() + DatabaseSchema::ownTableNames();
    // The comparison below depends on order as well as content, so the expected names are sorted
    // to line up with the list from tables(). Equality also rules out tables beyond the two schema
    // lists.
    expected.sort();
    EXPECT_EQ(sandbox.tables(), expected);
    EXPECT_EQ(sandbox.count(QStringLiteral("SIS_USUARIOS WHERE TX_USUARIO = 'MASTER'")), 1);
}

// Each case prepares a sandbox, records its state, runs the tool and expects a failing exit code,
// a given message and an unchanged state. A new refusal needs only another entry in the table.
TEST_F(PdvSetupTest, ARefusedInstallationEndsWithItsMessageAndChangesNothing)
{
    struct Case {
        const char* name;
        // Returns void because the ASSERT macros used in some entries require it. A failed
        // assertion leaves only the lambda; the case itself carries on with the failure recorded.
        std::function<void(const SetupSandbox&)> prepare;
        std::function<ProcessResult(const SetupSandbox&)> run;
        QString message;
        // The file at the database path is not a database isql-fb can read.
        bool notADatabase = false;
    };
    // Builds a run function for cases that differ only in arguments or variables. Both are
    // captured by value, since the returned lambda is called in the loop, long after these
    // parameters are gone.
    const auto setupWith = [](QStringList arguments, QMap<QString, QString> variables = {}) {
        return [arguments, variables](const SetupSandbox& s) { return s.setup(arguments, variables); };
    };
    const auto nothing = [](const SetupSandbox&) {};
    const Case cases[] = {
        {"database folder missing", nothing,
         [](const SetupSandbox& s) {
             // Uses runTool to name the paths itself: the database's parent folder does not exist,
             // while the program folder is the sandbox's own.
             return s.runTool({QStringLiteral("--database"), s.root() + QStringLiteral("/nao-existe/loja.fdb"),
                               QStringLiteral("--program-folder"), s.programFolder()});
         },
         QStringLiteral("do banco de dados não existe.")},
        {"only some shop tables",
         [](const SetupSandbox& s) {
             // One table out of the schema gives "1 de N" in the expected message, with N taken
             // from the schema so that it follows changes there.
             s.createDatabase({QStringLiteral("CREATE TABLE STR_PONTOSVENDA (ID_PONTOVENDA INTEGER NOT NULL)")});
         },
         setupWith({}),
         QStringLiteral("tem apenas parte das tabelas do sistema (1 de %1).")
             .arg(DatabaseSchema::shopTableNames().size())},
        {"tables of something else",
         [](const SetupSandbox& s) {
             s.createDatabase({QStringLiteral("CREATE TABLE CADLOGRADOURO (CEP VARCHAR(8))")});
         },
         setupWith({}), QStringLiteral("já tem tabelas, mas nenhuma tabela do sistema.")},
        {"not a database file",
         [](const SetupSandbox& s) {
             QFile f(s.databasePath());
             ASSERT_TRUE(f.open(QIODevice::WriteOnly));
             f.write("isto não é um banco de dados\n");
         },
         setupWith({}), QStringLiteral("Não foi possível abrir o banco de dados "), true},
        {"database of another program version",
         [](const SetupSandbox& s) {
             // A complete installation comes first, so its ini file and settings already exist
             // when the loop records the state, and the refusal must leave them as they are.
             ASSERT_EQ(s.setup().exitCode, 0);
             s.isql(QStringLiteral("UPDATE SIS_VERSAO SET CD_VERSAO = '1.00';"));
         },
         setupWith({}), QStringLiteral("A versão do banco de dados (1.00) é diferente da versão do programa")},
        {"technician code not eight digits", nothing,
         setupWith({}, {{QStringLiteral("PDV_SETUP_TECHNICIAN_CODE"), QStringLiteral("1234")}}),
         QStringLiteral("O código do técnico na variável PDV_SETUP_TECHNICIAN_CODE deve ter oito dígitos.")},
        {"installation settings readable by others",
         [](const SetupSandbox& s) {
             QFile f(s.installationSettingsPath());
             // The settings file's folder may not exist yet in a new sandbox, and opening a file
             // for writing does not create it.
             ASSERT_TRUE(QDir().mkpath(QFileInfo(f).path()));
             ASSERT_TRUE(f.open(QIODevice::WriteOnly));
             f.write("[Segredos]\nSenhaAdministrador=aberta\n");
             f.close();
             // Gives the file mode 0644. Setup must refuse it as it stands, and the byte
             // comparison in the loop shows that it does not rewrite the content.
             ASSERT_TRUE(f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup
                                          | QFileDevice::ReadOther));
         },
         setupWith({}), QStringLiteral("pode ser acessado por outros usuários")},
        {"page size the engine does not make", nothing,
         setupWith({QStringLiteral("--page-size"), QStringLiteral("1000")}),
         QStringLiteral("Tamanho de página inválido: 1000. Use 4096, 8192 ou 16384.")},
        {"no database named", nothing,
         [](const SetupSandbox& s) { return s.runTool({QStringLiteral("--program-folder"), s.programFolder()}); },
         QStringLiteral("Informe o banco de dados com --database NOME.")},
        {"a secret on the command line", nothing, setupWith({QStringLiteral("--admin-password=segredo")}),
         QStringLiteral("Opção desconhecida: admin-password")},
        {"program folder missing", nothing,
         [](const SetupSandbox& s) {
             return s.runTool({QStringLiteral("--database"), s.databasePath(), QStringLiteral("--program-folder"),
                               s.root() + QStringLiteral("/sem-programa")});
         },
         QStringLiteral("A pasta do programa ")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new sandbox for each case keeps one case's broken database or settings from causing
        // the next one's refusal.
        SetupSandbox s;
        c.prepare(s);
        // Taken after prepare, so files made there count as the starting state. An absent file
        // gives an empty optional, which makes the later comparison also require that the refused
        // run did not create it.
        const auto iniBefore = SetupSandbox::fileBytes(s.programIniPath());
        const auto secretsBefore = SetupSandbox::fileBytes(s.installationSettingsPath());
        const bool databaseBefore = QFile::exists(s.databasePath());
        // Table names can be listed only from a readable database: the file must exist and must
        // not be the plain text written by the case marked notADatabase. That case still has its
        // exit code, message, files and database presence checked.
        const bool compareTables = databaseBefore && !c.notADatabase;
        const QStringList tablesBefore = compareTables ? s.tables() : QStringList();

        const ProcessResult r = c.run(s);
        EXPECT_NE(r.exitCode, 0) << text(r);
        // The expected text is only a fragment, so parts that vary with the sandbox, such as
        // paths, can stay out of the table.
        EXPECT_TRUE(r.err.contains(c.message)) << c.message.toStdString() << "\n" << text(r);
        // A refused run must not announce a password, because none has been set for MASTER by it.
        EXPECT_FALSE(r.out.contains(kPasswordLabel)) << text(r);
        EXPECT_EQ(SetupSandbox::fileBytes(s.programIniPath()), iniBefore);
        EXPECT_EQ(SetupSandbox::fileBytes(s.installationSettingsPath()), secretsBefore);
        EXPECT_EQ(QFile::exists(s.databasePath()), databaseBefore);
        if (compareTables) {
            EXPECT_EQ(s.tables(), tablesBefore);
        }
    }
}

} // namespace
} // namespace pdv::test
