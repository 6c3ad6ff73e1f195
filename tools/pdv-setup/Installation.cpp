#include "Installation.h"

#include "InstallationSecrets.h"
#include "ProgramIniUpdate.h"
#include "SetupLog.h"
#include "ShopDatabase.h"

#include "platform/nfe/NfeSchemaPackage.h"

#include "data/DatabaseSchema.h"
#include "data/dtmSistema.h"
#include "platform/settings/IniFile.h"
#include "platform/settings/InstallationSettingsFile.h"
#include "platform/settings/NfceCscMigration.h"
#include "platform/settings/Paths.h"

#include <QDir>
#include <QTextStream>

namespace pdv {

namespace {

// The rows the system data module gives a fresh database.
const char* const kSeededTables[] = {"SIS_GRUPOS", "SIS_USUARIOS", "SIS_EMPRESA",
                                     "SIS_VERSAO", "SIS_INTERNET", "SIS_BACKUP"};

} // namespace

Installation::Installation(SetupOptions options, QTextStream& out) : m_options(std::move(options)), m_out(out) {}

SetupStatus Installation::run()
{
    if (!QDir(m_options.programFolder).exists())
        return SetupStatus::failure(QStringLiteral("A pasta do programa %1 não existe.")
                                        .arg(QDir::toNativeSeparators(m_options.programFolder)));
    Paths::SetExeDir(m_options.programFolder);
    qCInfo(lcSetup).noquote() << "program folder" << Paths::ExeDir() << "- installation settings"
                              << Paths::InstallationSettingsPath();

    // Codes an older version left in the clear in "sistema.ini" go to the
    // secrets before they are read, so the INI file keeps none.
    if (const InstallationSettingsReading current = InstallationSettingsFile().read(); current.ok()) {
        IniFile programIni(Paths::ProgramIniPath());
        InstallationSettings moved = *current.settings;
        if (const FileStatus migrated = NfceCscMigration::run(programIni, InstallationSettingsFile(), moved); !migrated)
            return SetupStatus::failure(migrated.message());
    }
    InstallationSecrets secrets{InstallationSettingsFile()};
    if (SetupStatus loaded = secrets.load(); !loaded)
        return loaded;

    ConnectionOptions connection;
    connection.databaseName = m_options.databaseName;
    connection.password = secrets.settings().databasePassword;
    connection.pageSize = m_options.pageSize;
    ShopDatabase database(connection);
    if (SetupStatus prepared = database.prepare(); !prepared)
        return prepared;

    const std::optional<int> users = database.rowCount(QStringLiteral("SIS_USUARIOS"));
    if (!users)
        return SetupStatus::failure(QStringLiteral("Não foi possível ler os usuários do banco de dados."));
    secrets.generateMissing(*users > 0);
    if (m_options.demo)
        secrets.generateDemoCsc();
    if (SetupStatus saved = secrets.save(); !saved)
        return saved;
    printGeneratedSecrets(secrets.generatedAdministratorPassword(), secrets.generatedTechnicianCode(),
                          Paths::InstallationSettingsPath());

    {
        dtmSistema sistema;
        sistema.setInstallation(secrets.settings());
        if (!sistema.Start(m_options.databaseName, false))
            return SetupStatus::failure(QStringLiteral("A instalação não foi concluída."));
    }
    // The module goes on after an error it lets the program survive, so
    // the rows themselves say whether the seeding is complete.
    for (const char* table : kSeededTables) {
        const std::optional<int> rows = database.rowCount(QLatin1String(table));
        if (!rows || *rows == 0)
            return SetupStatus::failure(
                QStringLiteral("O banco de dados não recebeu os registros iniciais (tabela %1).").arg(QLatin1String(table)));
    }
    qCInfo(lcSetup) << "system tables hold their first rows";

    bool demoLoaded = false;
    if (m_options.demo) {
        if (SetupStatus demo = database.loadDemoWhenNoPointOfSale(demoLoaded); !demo)
            return demo;
    }
    database.close();

    // A workstation whose file names no database yet is a new one: it issues
    // its NFC-e in the layout the authorities serve today. A counter that
    // was installed before keeps the program's default, the layout it has
    // always issued, until someone sets it.
    const bool newWorkstation =
        !IniFile(Paths::ProgramIniPath()).valueExists(QStringLiteral("Dados"), QStringLiteral("Dir"));
    ProgramIniUpdate ini(Paths::ProgramIniPath());
    ini.setDatabase(m_options.databaseName, !connection.isRemote());
    if (newWorkstation) {
        ini.addWhenMissing(QStringLiteral("NFCe"), QStringLiteral("Versao"), QStringLiteral("4.00"));
        // Notes of 2026 on, with the tax reform's groups.
        ini.addWhenMissing(QStringLiteral("NFCe"), QStringLiteral("Pacote"),
                           NfeSchemaPackages::name(NfeSchemaPackage::PL010));
    }
    if (m_options.demo) {
        // The demo's own settings go in with its data; on a later run only
        // the keys still missing are added, so the user's changes stay.
        ini.mergeSettings(DatabaseSchema::demoSettings(), demoLoaded);
    }
    if (FileStatus written = ini.apply(); !written)
        return SetupStatus::failure(written.message());

    m_out << QStringLiteral("Instalação concluída. Banco de dados: %1").arg(m_options.databaseName) << '\n';
    if (demoLoaded)
        m_out << QStringLiteral("A loja de demonstração foi carregada.") << '\n';
    m_out.flush();
    return SetupStatus::success();
}

void Installation::printGeneratedSecrets(const QString& administratorPassword, const QString& technicianCode,
                                         const QString& settingsPath)
{
    if (administratorPassword.isEmpty() && technicianCode.isEmpty())
        return;
    // Shown this once, on stdout only: the log never holds them.
    m_out << QStringLiteral("Anote os dados abaixo; eles não serão mostrados novamente.") << '\n';
    if (!administratorPassword.isEmpty())
        m_out << QStringLiteral("Senha inicial do usuário MASTER: ") << administratorPassword << '\n';
    if (!technicianCode.isEmpty())
        m_out << QStringLiteral("Código do técnico: ") << technicianCode << '\n';
    m_out << QStringLiteral("Guardados em %1, que só o dono pode ler.").arg(QDir::toNativeSeparators(settingsPath))
          << '\n';
    m_out.flush();
}

} // namespace pdv
