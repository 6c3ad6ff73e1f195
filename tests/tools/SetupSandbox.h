#pragma once

#include <QByteArray>
#include <QMap>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <optional>

namespace pdv::test {

// What one run of a program gave.
struct ProcessResult {
    int exitCode = -1;
    QString out;
    QString err;
};

// An empty installation target for the installation tool: a system root
// (PDV_SYSTEM_ROOT), a program folder and a data folder under one temporary
// folder. Runs the built pdv-setup into it and looks at the result with
// independent tools: isql-fb for the database, the files as they are.
class SetupSandbox {
public:
    SetupSandbox();

    const QString& root() const { return m_root; }
    const QString& programFolder() const { return m_programFolder; }
    // What the installation and the programs take as PDV_SYSTEM_ROOT.
    QString systemRoot() const;
    const QString& databasePath() const { return m_databasePath; }
    QString installationSettingsPath() const;
    QString programIniPath() const;

    // pdv-setup --database <databasePath> --program-folder <programFolder>
    // followed by `arguments`, with PDV_SYSTEM_ROOT set to the sandbox and no
    // PDV_SETUP_* variable but those of `variables`.
    ProcessResult setup(const QStringList& arguments = {}, const QMap<QString, QString>& variables = {}) const;
    // pdv-setup with exactly these arguments, in the same environment.
    ProcessResult runTool(const QStringList& arguments, const QMap<QString, QString>& variables = {}) const;

    // Runs `sql` with "isql-fb -q -ch UTF8" on the database; the test fails
    // when isql-fb does.
    QString isql(const QString& sql) const;
    // The count that "SELECT COUNT(*) FROM <fromWhere>" gives.
    int count(const QString& fromWhere) const;
    // Names of the database's own tables, upper case.
    QStringList tables() const;
    // Rows of every shop table.
    QMap<QString, int> rowCounts() const;

    // Creates the database file with these statements, as another tool or a
    // database administrator would have.
    void createDatabase(const QStringList& statements) const;

    // The file's bytes; nullopt when it does not exist.
    static std::optional<QByteArray> fileBytes(const QString& path);
    // Permission bits of the file, as "ls -l" counts them.
    static int fileMode(const QString& path);

private:
    QProcessEnvironment environment(const QMap<QString, QString>& variables) const;

    QTemporaryDir m_dir;
    QString m_root;
    QString m_programFolder;
    QString m_databasePath;
};

} // namespace pdv::test
