/*
 * Builds a temporary installation target, runs pdv-setup against it and reads back what it left.
 * Tool runs and isql-fb queries both pass through run(), which starts a process, feeds its input,
 * waits and collects the output. The constructor makes the folders but no database, so a database
 * has to come from setup() or createDatabase() before isql(), count(), tables() or rowCounts() can
 * work. Those query helpers give each result line a recognisable form and pick it out of the
 * isql-fb output with a regular expression.
 */
#include "SetupSandbox.h"

#include "data/DatabaseSchema.h"
#include "platform/db/Connection.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>

#include <sys/stat.h>

namespace pdv::test {

namespace {

constexpr int kProcessTimeoutMs = 180000;

// These are removed from the inherited environment, so values set on the developer's machine
// cannot change a result. A new secret variable of the tool has to be added here too.
const char* const kSecretVariables[] = {"PDV_SETUP_DB_PASSWORD", "PDV_SETUP_ADMIN_PASSWORD",
                                        "PDV_SETUP_TECHNICIAN_CODE", "PDV_SETUP_CERTIFICATE_PASSWORD"};

// A program that cannot start or does not finish is recorded as a test failure, and the caller
// gets a default result with exit code -1. Tests that expect a non-zero code therefore still fail
// in that case.
ProcessResult run(const QString& program, const QStringList& arguments, const QProcessEnvironment& environment,
                  const QByteArray& input = {})
{
    QProcess process;
    process.setProcessEnvironment(environment);
    process.start(program, arguments);
    if (!process.waitForStarted()) {
        ADD_FAILURE() << "cannot start " << program.toStdString() << ": " << process.errorString().toStdString();
        return {};
    }
    if (!input.isEmpty())
        process.write(input);
    // Gives the program an end of input once the written data is through. isql-fb reads statements
    // until then, and without it would wait until the timeout.
    process.closeWriteChannel();
    if (!process.waitForFinished(kProcessTimeoutMs)) {
        // The second wait lets the killed process end before the QProcess object is destroyed.
        process.kill();
        process.waitForFinished();
        ADD_FAILURE() << program.toStdString() << " did not finish";
        return {};
    }
    ProcessResult result;
    // After a crash the exit code has no meaning, so -1 stands for it and cannot be mistaken for
    // success.
    result.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    result.out = QString::fromUtf8(process.readAllStandardOutput());
    result.err = QString::fromUtf8(process.readAllStandardError());
    return result;
}

} // namespace

// The data folder is created but loja.fdb is not, so a test decides whether the tool finds a
// database there. QTemporaryDir removes the whole tree when the sandbox is destroyed.
SetupSandbox::SetupSandbox()
{
    m_root = m_dir.path();
    m_programFolder = m_root + QStringLiteral("/programa");
    m_databasePath = m_root + QStringLiteral("/dados/loja.fdb");
    QDir().mkpath(systemRoot());
    QDir().mkpath(m_programFolder);
    QDir().mkpath(m_root + QStringLiteral("/dados"));
}

QString SetupSandbox::systemRoot() const
{
    return m_root + QStringLiteral("/sistema");
}

QString SetupSandbox::installationSettingsPath() const
{
    return systemRoot() + QStringLiteral("/TARMELUX/instalacao.ini");
}

QString SetupSandbox::programIniPath() const
{
    return m_programFolder + QStringLiteral("/sistema.ini");
}

// The order decides who wins: secrets are removed first, then the system root is set, then the
// caller's variables go in. A test can so supply a secret, or even another PDV_SYSTEM_ROOT.
QProcessEnvironment SetupSandbox::environment(const QMap<QString, QString>& variables) const
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char* variable : kSecretVariables)
        environment.remove(QLatin1String(variable));
    environment.insert(QStringLiteral("PDV_SYSTEM_ROOT"), systemRoot());
    for (auto it = variables.cbegin(); it != variables.cend(); ++it)
        environment.insert(it.key(), it.value());
    return environment;
}

// The fixed options come first and the caller's follow. Use runTool() when --database has to be
// absent.
ProcessResult SetupSandbox::setup(const QStringList& arguments, const QMap<QString, QString>& variables) const
{
    return runTool(QStringList{QStringLiteral("--database"), m_databasePath, QStringLiteral("--program-folder"),
                               m_programFolder}
                       + arguments,
                   variables);
}

ProcessResult SetupSandbox::runTool(const QStringList& arguments, const QMap<QString, QString>& variables) const
{
    return run(QStringLiteral(PDV_SETUP_PROGRAM), arguments, environment(variables));
}

// The statements go in through standard input as UTF-8, matching the -ch option, so accented text
// survives. A failure is recorded without stopping the test, and whatever was printed is still
// returned.
QString SetupSandbox::isql(const QString& sql) const
{
    const ProcessResult result = run(QStringLiteral("isql-fb"),
                                     {QStringLiteral("-q"), QStringLiteral("-ch"), QStringLiteral("UTF8"), m_databasePath},
                                     QProcessEnvironment::systemEnvironment(), sql.toUtf8());
    EXPECT_EQ(result.exitCode, 0) << "isql-fb failed on: " << sql.toStdString() << "\n" << result.err.toStdString();
    return result.out;
}

int SetupSandbox::count(const QString& fromWhere) const
{
    // The "N=" prefix tells the count from blank lines and padding: "N=6   " gives 6. The argument
    // is inserted as SQL, so it may carry a WHERE clause. When no line matches the result is -1,
    // distinct from a true 0.
    const QString out = isql(QStringLiteral("SET HEADING OFF;\nSELECT 'N=' || COUNT(*) FROM %1;\n").arg(fromWhere));
    static const QRegularExpression line(QStringLiteral("^N=(\\d+)\\s*$"), QRegularExpression::MultilineOption);
    const QRegularExpressionMatch m = line.match(out);
    EXPECT_TRUE(m.hasMatch()) << "no count in: " << out.toStdString();
    return m.hasMatch() ? m.captured(1).toInt() : -1;
}

QStringList SetupSandbox::tables() const
{
    // A system flag of 0 or null marks relations that are not Firebird's own. TRIM removes the
    // padding of the name column, and sorting makes the list comparable whatever order the rows
    // come in.
    const QString out = isql(QStringLiteral(
        "SET HEADING OFF;\n"
        "SELECT '#' || TRIM(RDB$RELATION_NAME) FROM RDB$RELATIONS WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0;\n"));
    static const QRegularExpression line(QStringLiteral("^#(\\S+)\\s*$"), QRegularExpression::MultilineOption);
    QStringList names;
    for (auto it = line.globalMatch(out); it.hasNext();)
        names << it.next().captured(1).toUpper();
    names.sort();
    return names;
}

QMap<QString, int> SetupSandbox::rowCounts() const
{
    // One isql-fb run for every table: a line "TABLE=count" each.
    QString sql = QStringLiteral("SET HEADING OFF;\n");
    // arg() replaces both %1 marks, giving for a table T a line such as "T=4". A table whose query
    // prints no such line is missing from the map rather than counted as 0.
    for (const QString& table : DatabaseSchema::shopTableNames())
        sql += QStringLiteral("SELECT '%1=' || COUNT(*) FROM %1;\n").arg(table);
    const QString out = isql(sql);
    static const QRegularExpression line(QStringLiteral("^(\\w+)=(\\d+)\\s*$"), QRegularExpression::MultilineOption);
    QMap<QString, int> counts;
    for (auto it = line.globalMatch(out); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        counts.insert(m.captured(1), m.captured(2).toInt());
    }
    return counts;
}

// The assertions leave this function at the first failing statement but do not stop the calling
// test, which has to check for a fatal failure itself if it cannot go on.
void SetupSandbox::createDatabase(const QStringList& statements) const
{
    ConnectionOptions options;
    options.databaseName = m_databasePath;
    Connection connection(options);
    ASSERT_TRUE(connection.create()) << connection.lastError().text().toStdString();
    for (const QString& statement : statements)
        ASSERT_TRUE(connection.execute(statement)) << connection.lastError().text().toStdString();
    connection.close();
}

// An empty file gives an empty array, while one that cannot be opened gives nullopt, so the two
// stay distinguishable in comparisons.
std::optional<QByteArray> SetupSandbox::fileBytes(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return file.readAll();
}

int SetupSandbox::fileMode(const QString& path)
{
    struct stat status {};
    if (::stat(QFile::encodeName(path).constData(), &status) != 0)
        return -1;
    // The mask drops the file type and keeps the permission bits with setuid, setgid and sticky:
    // 0100600 becomes 0600. A failed stat gives -1, which no real mode can equal.
    return static_cast<int>(status.st_mode & 07777);
}

} // namespace pdv::test
