#include "core/DatabaseErrorHandler.h"

#include "core/ProgramExit.h"

#include "platform/db/GdsCodes.h"
#include "platform/ui/Dialogs.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcErrors, "pdv.errors")

namespace pdv {

const QString DatabaseErrorHandler::ConnectionLostQuestion =
    QStringLiteral("A conexão com o banco de dados foi perdida. Deseja reconectar?");

bool DatabaseErrorHandler::IsConnectionLost(const DbError& error)
{
    // An attachment that was there and broke: whatever the call (a
    // statement, the start of a transaction) that found it.
    for (long code : {gds::ConnectionLost, gds::ConnectionLostToServer, gds::NetworkReadError, gds::NetworkWriteError,
                      gds::AttachmentShutdown, gds::ServerShutdown}) {
        if (error.has(code))
            return true;
    }
    // "No answer from the server" alone: lost when a statement met it; at
    // connect time it is the table's own message, as there was no
    // connection to lose.
    return error.has(gds::NetworkError) && !error.statement.isEmpty();
}

DatabaseErrorHandler::DatabaseErrorHandler(Environment environment)
    : m_env(std::move(environment))
{
}

DatabaseErrorHandler::Rule DatabaseErrorHandler::ruleFor(long code, const QString& databaseName)
{
    switch (code) {
    case gds::Inconsistent:
        return {QStringLiteral("O banco de dados parece estar inconsistente.\r\rPor favor, contacte o administrador do sistema."), true};
    case gds::BadDbFormat:
        return {QStringLiteral("O banco de dados parece estar corrompido.\r\rPor favor, contacte o administrador do sistema."), true};
    case gds::Deadlock:
        return {QStringLiteral("Este registro está em uso por outro usuário. Clique OK para continuar"), false};
    case gds::LockConflict:
        return {QStringLiteral("Ocorreu uma atualização simultânea de registro."), false};
    case gds::UnavailableDatabase:
        return {QStringLiteral("Servidor de banco de dados Firebird não disponível.\rPor favor, contacte o administrador do sistema."), true};
    case gds::DatabaseCorrupt:
        return {QStringLiteral("O banco de dados está corrompido.\r\rPor favor, contacte o administrador do sistema."), true};
    case gds::ForeignKey:
        return {QStringLiteral("Houve uma violação de integridade no sistema. Não é possível realizar esta operação."), false};
    case gds::UniqueKeyViolation:
        return {QStringLiteral("Não é possível confirmar um registro duplicado. Clique OK para continuar"), false};
    case gds::NetworkLookup:
        return {QStringLiteral("O endereço IP do servidor especificado no arquivo INI não foi encontrado.\r\rPor favor, contacte o administrador da rede."), true};
    case gds::NetworkError:
        return {QStringLiteral("Não foi possível conectar ao banco:") + databaseName
                    + QStringLiteral("\r\rPor favor, contacte o administrador da rede."),
                true};
    default:
        return {QStringLiteral("Ocorreu uma inconsistência ao realizar esta operação.\r\rA execução do sistema será "
                               "interrompida neste momento.\r\rPor favor, comunique esta ocorrência ao administrador do sistema."),
                true, true};
    }
}

ErrorOutcome DatabaseErrorHandler::handleDatabaseError(const DbError& error)
{
    // The engine's own text is for engineers: it goes to the log, never to
    // the cashier's screen.
    if (m_env.log) {
        QString failure;
        if (!m_env.log->append(m_env.context ? m_env.context() : ErrorLogContext{}, error.text(), &failure))
            qCWarning(lcErrors).noquote() << "cannot write the error log:" << failure;
    }
    qCWarning(lcErrors).noquote() << "engine error" << error.code << error.text().replace(QLatin1Char('\n'), QLatin1String(" | "))
                                  << "statement:" << error.statement.left(300);

    // The errors of a reconnection attempt: the question below asks again.
    if (m_reconnecting)
        return ErrorOutcome::Continue;

    if (IsConnectionLost(error)) {
        // Asked until the connection is back or the cashier refuses: a
        // server still starting is not a reason to end the program. The
        // operation that met the error is abandoned; what the windows hold
        // in memory (the sale on screen) stays, to be posted again.
        m_reconnecting = true;
        bool reconnected = false;
        while (!reconnected && Dialogs::instance().confirm(ConnectionLostQuestion, Dialogs::Kind::Warning)) {
            reconnected = !m_env.reconnect || m_env.reconnect();
            if (!reconnected)
                qCWarning(lcErrors) << "reconnection failed; asking again";
        }
        m_reconnecting = false;
        if (!reconnected) {
            ProgramExit::instance().endProgram(1);
            return ErrorOutcome::EndProgram;
        }
        qCInfo(lcErrors) << "reconnected to the database";
        return ErrorOutcome::Continue;
    }

    const Rule rule = ruleFor(error.code, m_env.databaseName ? m_env.databaseName() : QString());
    Dialogs::instance().message(rule.message, rule.errorBox ? Dialogs::Kind::Error : Dialogs::Kind::Plain);
    if (rule.endProgram) {
        ProgramExit::instance().endProgram(1);
        return ErrorOutcome::EndProgram;
    }
    return ErrorOutcome::Continue;
}

} // namespace pdv
