#pragma once

#include "core/ApplicationExceptionHandler.h"
#include "core/CodeNumbering.h"
#include "core/DatabaseErrorHandler.h"
#include "core/ErrorLog.h"

#include "platform/db/Connection.h"
#include "platform/db/Dataset.h"
#include "platform/settings/InstallationSettings.h"
#include "platform/settings/ReceiptPrinterSettings.h"

#include <QDateTime>
#include <QObject>
#include <optional>

namespace pdv {

// The system data module: the program's one database connection, the
// run-time values every window shares, the key and document counters, the
// engine error handler with its daily log, and the system tables' datasets.
//
// Created once at start-up and kept until the program ends.
class dtmSistema : public QObject {
    Q_OBJECT

public:
    explicit dtmSistema(QObject* parent = nullptr);
    ~dtmSistema() override;

    // The start-up of the module: process-wide formats, the settings files,
    // the installation settings, the connection with its checks, the seeding
    // of a fresh database and the receipt printer settings. False when the
    // program must end: the reason has been shown and the end requested.
    bool Initialize(const QStringList& arguments);

    // Opens the connection to `databaseName` and runs the after-connect
    // checks, the clock adjustment (when asked) and the seeding.
    bool Start(const QString& databaseName, bool adjustClock);

    // Opens the connection (only verifies it when open) and runs the
    // version check. False when the program must end.
    bool Connect();
    // The server's current date and time; the workstation's when the
    // server gives none.
    QDateTime ServerDateTime();
    // Adds the first rows of a brand-new database; a table that has any row
    // is left alone, so a second run adds nothing.
    bool SeedFreshDatabase();

    int NextKey(const QString& name) { return m_numbering.NextKey(name); }
    QString NextDocumentNumber(const QString& name) { return m_numbering.NextDocumentNumber(name); }
    bool IsLastDocumentNumber(const QString& name, const QString& number)
    {
        return m_numbering.IsLastDocumentNumber(name, number);
    }
    bool ReturnDocumentNumber(const QString& name, const QString& number)
    {
        return m_numbering.ReturnDocumentNumber(name, number);
    }

    Connection& connection() { return m_connection; }
    const ErrorLog& errorLog() const { return m_errorLog; }
    const ApplicationExceptionHandler& exceptionHandler() const { return m_exceptionHandler; }
    ErrorLogContext logContext() const;

    // Installation secrets and settings (database password, administrator
    // password, technician code, scrambler parameters).
    const InstallationSettings& installation() const { return m_installation; }
    void setInstallation(const InstallationSettings& settings);

    // ---- Run-time values shared by the whole program ----
    int CurrentUserId = 0;
    QString CurrentUserName;
    int CurrentGroupId = 0;
    std::optional<int> CurrentEmployeeId;
    QString CurrentUserCostCentres;
    QString CurrentUserBackupNotice;
    QString ModuleName;
    QString CurrentFormName;
    QString ProgramVersion;
    QString ExeDir;

    bool TechnicianMode = false;
    QString RememberedPassword; // "Senha" of the suite's shared ini file
    ReceiptPrinterSettings ReceiptPrinter;

    // ---- System datasets ----
    Dataset tblVersao;
    Dataset tblGrupos;
    Dataset tblUsuarios;
    Dataset tblAcessos;
    Dataset tblGruposAcessos;
    Dataset tblNumeracao;
    Dataset tblEmpresa;        // SIS_EMPRESA (one row)
    Dataset tblRelatorios;     // SIS_RELATORIOS by CD_RELATORIO
    Dataset tblImpressoras;    // SIS_IMPRESSORAS by TX_DESCRICAO
    Dataset tblIdentificacoes; // QLT_IDENTIFICACOES by TX_FORMULARIO

    static const QString VersionMismatchMessage; // with %1 database and %2 program version
    static const QString InstallationUnreadableMessage;
    // Why the database file named in the settings cannot be opened (missing,
    // a folder, unreadable), naming it; empty when it can, or when it lives
    // on a server.
    static QString DatabaseFileMessage(const QString& databaseName);

private:
    bool checkVersion();
    void defineDatasets();
    void defineRecordDatasets();

    ErrorLog m_errorLog;
    Connection m_connection;
    DatabaseErrorHandler m_errorHandler;
    ApplicationExceptionHandler m_exceptionHandler;
    CodeNumbering m_numbering;
    InstallationSettings m_installation;
};

} // namespace pdv
