#include "dtmSistema.h"

#include "RecordDefaults.h"

#include "core/ProgramExit.h"

#include "platform/settings/FileCheck.h"
#include "platform/settings/IniFile.h"
#include "platform/settings/InstallationSettingsFile.h"
#include "platform/settings/NfceCscMigration.h"
#include "platform/settings/Paths.h"
#include "platform/settings/ProgramInfo.h"
#include "platform/settings/StartupSettings.h"
#include "platform/text/Clock.h"
#include "platform/text/ProcessFormats.h"
#include "platform/text/WorkstationName.h"
#include "platform/ui/Dialogs.h"

#include <QDir>
#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcSistema, "pdv.sistema")

namespace pdv {

const QString dtmSistema::VersionMismatchMessage = QStringLiteral(
    "A versão do banco de dados (%1) é diferente da versão do programa (%2). Por favor atualize o seu sistema.");
const QString dtmSistema::InstallationUnreadableMessage = QStringLiteral(
    "Não foi possível ler as configurações da instalação.\r\r%1\r\rPor favor, contacte o administrador do sistema.");

dtmSistema::dtmSistema(QObject* parent)
    : QObject(parent)
    , tblVersao(m_connection, QStringLiteral("tblVersao"))
    , tblGrupos(m_connection, QStringLiteral("tblGrupos"))
    , tblUsuarios(m_connection, QStringLiteral("tblUsuarios"))
    , tblAcessos(m_connection, QStringLiteral("tblAcessos"))
    , tblGruposAcessos(m_connection, QStringLiteral("tblGruposAcessos"))
    , tblNumeracao(m_connection, QStringLiteral("tblNumeracao"))
    , tblEmpresa(m_connection, QStringLiteral("tblEmpresa"))
    , tblRelatorios(m_connection, QStringLiteral("tblRelatorios"))
    , tblImpressoras(m_connection, QStringLiteral("tblImpressoras"))
    , tblIdentificacoes(m_connection, QStringLiteral("tblIdentificacoes"))
    , m_errorLog(Paths::ExeDir())
    , m_errorHandler(DatabaseErrorHandler::Environment{
          &m_errorLog, [this] { return logContext(); }, [this] { return m_connection.options().databaseName; },
          [this] {
              m_connection.close();
              return Connect();
          }})
    , m_exceptionHandler(m_errorLog, [this] { return logContext(); })
    , m_numbering(m_connection, [this] { return CurrentUserId; })
{
    setObjectName(QStringLiteral("dtmSistema"));
    ExeDir = Paths::ExeDir();
    ProgramVersion = ProgramInfo::ProgramVersion();
    m_connection.setErrorHandler(&m_errorHandler);
    defineDatasets();
    defineRecordDatasets();
}

dtmSistema::~dtmSistema() = default;

void dtmSistema::defineDatasets()
{
    tblVersao.setSql(QStringLiteral("SELECT * FROM SIS_VERSAO"));
    tblGrupos.setSql(QStringLiteral("SELECT * FROM SIS_GRUPOS ORDER BY TX_DESCRICAO"));
    tblGrupos.setUpdateTable(QStringLiteral("SIS_GRUPOS"), {QStringLiteral("ID_GRUPO")});
    tblUsuarios.setSql(QStringLiteral("SELECT * FROM SIS_USUARIOS ORDER BY TX_NOME"));
    tblUsuarios.setUpdateTable(QStringLiteral("SIS_USUARIOS"), {QStringLiteral("ID_USUARIO")});
    tblAcessos.setSql(QStringLiteral("SELECT * FROM SIS_ACESSOS"));
    tblAcessos.setUpdateTable(QStringLiteral("SIS_ACESSOS"), {QStringLiteral("ID_ACESSO")});
    tblGruposAcessos.setSql(QStringLiteral("SELECT * FROM SIS_GRUPOS_ACESSOS WHERE ID_GRUPO = :ID_GRUPO"));
    tblGruposAcessos.setUpdateTable(QStringLiteral("SIS_GRUPOS_ACESSOS"),
                                    {QStringLiteral("ID_ACESSO"), QStringLiteral("ID_GRUPO")});
    tblGruposAcessos.setMaster(&tblGrupos, {QStringLiteral("ID_GRUPO")});

    tblNumeracao.setSql(QStringLiteral("SELECT * FROM SIS_NUMERACAO ORDER BY TX_DESCRICAO"));
    tblNumeracao.setUpdateTable(QStringLiteral("SIS_NUMERACAO"), {QStringLiteral("TX_TABELA")});
    // An administrator may type anything as the last number: it is stored
    // as the whole number it stands for, so the counter can go on from it.
    tblNumeracao.beforePost = [this](Dataset& ds) {
        Field& number = ds.field(QStringLiteral("CD_NUMERACAO"));
        number.setString(CodeNumbering::FormatDocumentNumber(number.asString()));
        ds.field(QStringLiteral("ID_USUARIO")).setInteger(CurrentUserId);
        ds.field(QStringLiteral("DT_ATUALIZACAO")).setDateTime(Clock::instance().now());
        return true;
    };
}

// The record defaults of the system tables: each new row takes its key from
// its counter and each post its stamps. Users are the stamp themselves (their
// ID_USUARIO is their key), so they stamp only the time; access rights keep
// no stamps at all. The numbering rows keep the rule given above.
void dtmSistema::defineRecordDatasets()
{
    auto define = [](Dataset& ds, const QString& table, const QString& key, const QString& order) {
        ds.setSql(QStringLiteral("SELECT * FROM %1%2").arg(table, order.isEmpty() ? QString() : QStringLiteral(" ORDER BY ") + order));
        ds.setUpdateTable(table, {key});
    };
    define(tblEmpresa, QStringLiteral("SIS_EMPRESA"), QStringLiteral("ID_EMPRESA"), QString());
    define(tblRelatorios, QStringLiteral("SIS_RELATORIOS"), QStringLiteral("ID_RELATORIO"), QStringLiteral("CD_RELATORIO"));
    define(tblImpressoras, QStringLiteral("SIS_IMPRESSORAS"), QStringLiteral("ID_IMPRESSORA"), QStringLiteral("TX_DESCRICAO"));
    define(tblIdentificacoes, QStringLiteral("QLT_IDENTIFICACOES"), QStringLiteral("ID_IDENTIFICACAO"),
           QStringLiteral("TX_FORMULARIO"));

    InstallRecordDefaults(tblGrupos, *this, RecordDefaults::keyed(QStringLiteral("ID_GRUPO"), QStringLiteral("SIS_GRUPOS")));
    RecordDefaults user = RecordDefaults::keyed(QStringLiteral("ID_USUARIO"), QStringLiteral("SIS_USUARIOS"));
    user.stampUser = false;
    user.afterInsert = [this](Dataset& ds) {
        if (tblGrupos.isActive() && !tblGrupos.isEmpty())
            ds.field(QStringLiteral("ID_GRUPO")).setValue(tblGrupos.value(QStringLiteral("ID_GRUPO")));
    };
    InstallRecordDefaults(tblUsuarios, *this, user);
    RecordDefaults access = RecordDefaults::keyed(QStringLiteral("ID_ACESSO"), QStringLiteral("SIS_ACESSOS"));
    access.stamped = false;
    InstallRecordDefaults(tblAcessos, *this, access);
    // A group's right is keyed by the group (from the master) and the right.
    InstallRecordDefaults(tblGruposAcessos, *this, RecordDefaults());
    InstallRecordDefaults(tblEmpresa, *this, RecordDefaults::keyed(QStringLiteral("ID_EMPRESA"), QStringLiteral("SIS_EMPRESA")));
    InstallRecordDefaults(tblRelatorios, *this,
                          RecordDefaults::keyed(QStringLiteral("ID_RELATORIO"), QStringLiteral("SIS_RELATORIOS")));
    InstallRecordDefaults(tblImpressoras, *this,
                          RecordDefaults::keyed(QStringLiteral("ID_IMPRESSORA"), QStringLiteral("SIS_IMPRESSORAS")));
    InstallRecordDefaults(tblIdentificacoes, *this,
                          RecordDefaults::keyed(QStringLiteral("ID_IDENTIFICACAO"), QStringLiteral("SIS_IDENTIFICACAO")));
}

void dtmSistema::setInstallation(const InstallationSettings& settings)
{
    m_installation = settings;
    ConnectionOptions o = m_connection.options();
    o.password = settings.databasePassword;
    m_connection.setOptions(o);
}

QString dtmSistema::DatabaseFileMessage(const QString& databaseName)
{
    ConnectionOptions options;
    options.databaseName = databaseName;
    // A server's file is the server's to check; its engine error says it.
    if (options.isRemote())
        return {};
    const QString path = QDir::toNativeSeparators(databaseName);
    switch (CheckReadableFile(databaseName)) {
    case FileProblem::Missing:
        return QStringLiteral("O banco de dados %1 não foi encontrado.\r\r"
                              "Por favor verifique o banco de dados indicado no arquivo SISTEMA.INI.")
            .arg(path);
    case FileProblem::Folder:
        return QStringLiteral("O banco de dados %1 é uma pasta, não um arquivo de banco de dados.\r\r"
                              "Por favor verifique o banco de dados indicado no arquivo SISTEMA.INI.")
            .arg(path);
    case FileProblem::Unreadable:
        return QStringLiteral("Não foi possível ler o banco de dados %1.\r\r"
                              "Por favor verifique as permissões do arquivo.")
            .arg(path);
    case FileProblem::None:
    case FileProblem::NotIniFile:
        break;
    }
    return {};
}

ErrorLogContext dtmSistema::logContext() const
{
    return {ModuleName, CurrentFormName, ProgramVersion, WorkstationName(), CurrentUserName};
}

bool dtmSistema::Initialize(const QStringList& arguments)
{
    ApplyProcessFormats();

    const InstallationSettingsReading installation = InstallationSettingsFile().read();
    if (!installation.ok()) {
        Dialogs::instance().message(InstallationUnreadableMessage.arg(installation.error), Dialogs::Kind::Error);
        ProgramExit::instance().endProgram(1);
        return false;
    }
    InstallationSettings settings = *installation.settings;
    IniFile programIni(Paths::ProgramIniPath());
    if (const FileStatus moved = NfceCscMigration::run(programIni, InstallationSettingsFile(), settings); !moved)
        qCWarning(lcSistema) << "the NFC-e security codes stay in the program's INI file until the next start:"
                             << moved.message();
    setInstallation(settings);

    const StartupReading startup = ReadStartupSettings(arguments, m_installation.technicianCode);
    if (!startup.ok()) {
        Dialogs::instance().message(startup.message, startup.refusal == StartupRefusal::UpdateInProgress
                                                         ? Dialogs::Kind::Warning
                                                         : Dialogs::Kind::Error);
        ProgramExit::instance().endProgram(1);
        return false;
    }
    TechnicianMode = startup.settings->technicianMode;
    RememberedPassword = startup.settings->rememberedPassword;
    if (const QString problem = DatabaseFileMessage(startup.settings->databaseName); !problem.isEmpty()) {
        Dialogs::instance().message(problem, Dialogs::Kind::Error);
        ProgramExit::instance().endProgram(1);
        return false;
    }
    if (!Start(startup.settings->databaseName, startup.settings->adjustClock))
        return false;
    ReceiptPrinter = startup.settings->receiptPrinter;
    return true;
}

bool dtmSistema::Start(const QString& databaseName, bool adjustClock)
{
    ConnectionOptions o = m_connection.options();
    o.databaseName = databaseName;
    o.password = m_installation.databasePassword;
    m_connection.setOptions(o);
    if (!Connect())
        return false;
    if (adjustClock) {
        // Refused on a workstation without the right to set the clock: the
        // clock service logs it and the program goes on.
        SetClock(ServerDateTime());
    }
    if (!SeedFreshDatabase())
        return !ProgramExit::instance().endRequested();
    tblAcessos.open();
    tblGrupos.open();
    tblUsuarios.open();
    return true;
}

bool dtmSistema::Connect()
{
    if (!m_connection.open())
        return false;
    return checkVersion();
}

bool dtmSistema::checkVersion()
{
    if (!tblVersao.open())
        return false;
    const QString databaseVersion = tblVersao.field(QStringLiteral("CD_VERSAO")).asString();
    tblVersao.close();
    ProgramVersion = ProgramInfo::ProgramVersion();
    if (ProgramVersion.isEmpty())
        return true;
    // "2.80" in the database accepts program "2.80.230.0".
    if (databaseVersion != ProgramVersion.left(databaseVersion.size())) {
        Dialogs::instance().message(VersionMismatchMessage.arg(databaseVersion, ProgramVersion), Dialogs::Kind::Warning);
        ProgramExit::instance().endProgram(1);
        return false;
    }
    return true;
}

QDateTime dtmSistema::ServerDateTime()
{
    const auto value = m_connection.selectValue(QStringLiteral("SELECT CURRENT_TIMESTAMP AS DT_SERVIDOR FROM RDB$DATABASE"));
    if (!value || value->isNull() || !value->toDateTime().isValid())
        return Clock::instance().now();
    return value->toDateTime();
}

bool dtmSistema::SeedFreshDatabase()
{
    auto isEmpty = [this](const char* table) -> std::optional<bool> {
        const auto n = m_connection.selectValue(QStringLiteral("SELECT COUNT(*) FROM ") + QLatin1String(table));
        if (!n)
            return std::nullopt;
        return n->toInt() == 0;
    };
    const QDateTime now = Clock::instance().now();
    const QString administrator = QStringLiteral("ADMINISTRADOR DO SISTEMA");

    auto empty = isEmpty("SIS_GRUPOS");
    if (!empty)
        return false;
    if (*empty) {
        const int key = NextKey(QStringLiteral("SIS_GRUPOS"));
        if (!key || !m_connection.execute(QStringLiteral("INSERT INTO SIS_GRUPOS (ID_GRUPO, TX_DESCRICAO, ID_USUARIO, "
                                                         "DT_ATUALIZACAO) VALUES (?, ?, ?, ?)"),
                                          {key, administrator, CurrentUserId, now}))
            return false;
    }

    empty = isEmpty("SIS_USUARIOS");
    if (!empty)
        return false;
    if (*empty) {
        const auto group = m_connection.selectValue(
            QStringLiteral("SELECT FIRST 1 ID_GRUPO FROM SIS_GRUPOS ORDER BY TX_DESCRICAO"));
        const int key = NextKey(QStringLiteral("SIS_USUARIOS"));
        // The suite's programs compare the password column as typed text,
        // so it is stored as given; the value itself comes from the
        // installation settings, never from the program.
        const QString password = m_installation.administratorPassword;
        if (!group || !key
            || !m_connection.execute(
                QStringLiteral("INSERT INTO SIS_USUARIOS (ID_USUARIO, TX_NOME, TX_USUARIO, TX_DESCRICAO, ID_GRUPO, "
                               "TX_SENHA, TX_SENHA2, DT_ATUALIZACAO) VALUES (?, 'MASTER', 'MASTER', ?, ?, ?, ?, ?)"),
                {key, administrator, *group, password, password, now}))
            return false;
    }

    empty = isEmpty("SIS_EMPRESA");
    if (!empty)
        return false;
    if (*empty && !m_connection.execute(QStringLiteral("INSERT INTO SIS_EMPRESA (ID_EMPRESA, TX_NOME, DT_ATUALIZACAO) "
                                                       "VALUES (1, 'NOME DA EMPRESA', ?)"),
                                        {now}))
        return false;

    empty = isEmpty("SIS_VERSAO");
    if (!empty)
        return false;
    // CD_VERSAO is required: the empty row holds the empty text, which
    // accepts any program version.
    if (*empty && !m_connection.execute(QStringLiteral("INSERT INTO SIS_VERSAO (CD_VERSAO) VALUES ('')")))
        return false;

    empty = isEmpty("SIS_INTERNET");
    if (!empty)
        return false;
    if (*empty
        && !m_connection.execute(QStringLiteral(
            "INSERT INTO SIS_INTERNET (ID_INTERNET, TX_EMAIL_CONTA, TX_EMAIL_USUARIO, TX_EMAIL_SENHA, TX_EMAIL_SMTP, "
            "TX_EMAIL_POP) SELECT FIRST 1 1, TX_EMAIL_CONTA, TX_EMAIL_USUARIO, TX_EMAIL_SENHA, TX_EMAIL_SMTP, "
            "TX_EMAIL_POP FROM SIS_EMPRESA ORDER BY ID_EMPRESA")))
        return false;

    empty = isEmpty("SIS_BACKUP");
    if (!empty)
        return false;
    if (*empty && !m_connection.execute(QStringLiteral("INSERT INTO SIS_BACKUP (ID_BACKUP) VALUES (1)")))
        return false;
    return true;
}

} // namespace pdv
