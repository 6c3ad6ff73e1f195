#pragma once

#include <QString>
#include <QStringList>

namespace pdv {

class Connection;

// Runs a script of several statements separated by ";" (or by the
// terminator a "SET TERM" line chooses), each committed on its own unless
// the connection has a transaction open. Quoted texts and comments may hold
// the terminator.
class ScriptRunner {
public:
    enum class OnError {
        Stop,   // the error goes to the connection's handler; the rest is not run
        Ignore, // the error is only logged; the next statement runs
    };

    explicit ScriptRunner(Connection& connection) : m_connection(connection) {}

    // True when every statement ran. Statements before a failed one stay done.
    bool run(const QString& script, OnError onError = OnError::Stop);
    bool runFile(const QString& path, OnError onError = OnError::Stop);

    int statementsRun() const { return m_run; }
    int statementsFailed() const { return m_failed; }

    static QStringList split(const QString& script);

private:
    Connection& m_connection;
    int m_run = 0;
    int m_failed = 0;
};

} // namespace pdv
