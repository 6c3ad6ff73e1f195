#pragma once

#include "core/ErrorLog.h"

#include "platform/db/DbError.h"

#include <QString>
#include <functional>

namespace pdv {

// The program's answer to every engine error: write the log entry, show the
// Portuguese message of the error's gds code, and either go on (the
// operation that met the error is abandoned) or end the program. A lost
// connection asks whether to reconnect, again after a failed attempt, and
// only a refusal ends the program.
class DatabaseErrorHandler final : public DbErrorHandler {
public:
    struct Rule {
        QString message;
        bool endProgram;
        bool errorBox = false; // the unknown-code message is an error box, the others plain boxes
    };

    struct Environment {
        const ErrorLog* log = nullptr;
        std::function<ErrorLogContext()> context;
        std::function<QString()> databaseName;
        // Re-establishes the connection; its own failure is reported again.
        std::function<bool()> reconnect;
    };

    explicit DatabaseErrorHandler(Environment environment);

    ErrorOutcome handleDatabaseError(const DbError& error) override;

    // The message and outcome for a code; the lost-connection question is
    // not a rule (see handleDatabaseError).
    static Rule ruleFor(long code, const QString& databaseName);

    static const QString ConnectionLostQuestion;
    // A connection that broke under the running program (lost, cut by the
    // network, shut down by the server): answered with the reconnection
    // question. A failure to connect in the first place is not one.
    static bool IsConnectionLost(const DbError& error);

private:
    Environment m_env;
    bool m_reconnecting = false;
};

} // namespace pdv
