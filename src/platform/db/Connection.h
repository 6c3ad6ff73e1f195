#pragma once

#include "ConnectionOptions.h"
#include "DbError.h"
#include "ResultRows.h"
#include "RowSink.h"

#include <QVariant>
#include <memory>
#include <optional>

namespace pdv {

// One attachment to a Firebird database through the engine's OO API.
//
// Every statement takes its values as bound parameters ("?"); texts travel
// in the connection's character set (WIN1252) and are UTF-8 QStrings on this
// side. Each statement is committed on its own (read committed), unless the
// caller has opened a transaction with beginTransaction(): then everything
// runs in it until commit() or rollback().
//
// Failures are values: a failed call returns false (or nullopt), keeps the
// error in lastError() and hands it to the error handler, which shows,
// logs and decides whether the program goes on. Nothing here throws.
//
// Not thread-safe: the program has one user-interface thread.
class Connection {
public:
    explicit Connection(ConnectionOptions options = {});
    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    const ConnectionOptions& options() const { return m_options; }
    void setOptions(const ConnectionOptions& options) { m_options = options; }

    // Not owned. Without a handler errors are only logged.
    void setErrorHandler(DbErrorHandler* handler) { m_handler = handler; }
    DbErrorHandler* errorHandler() const { return m_handler; }

    // Attaches. When already open it only checks that the attachment is
    // alive (and reports a lost connection like any other error).
    bool open();
    // Creates the database named by the options (dialect, character set and
    // page size from the options) and leaves it open.
    bool create();
    void close();
    bool isOpen() const;
    // Drops the open database: for tests and the installation tool only.
    bool dropDatabase();

    bool beginTransaction();
    bool commit();
    bool rollback();
    bool inTransaction() const;

    bool execute(const QString& sql, const QVariantList& params = {}, int* rowsAffected = nullptr);
    std::optional<ResultRows> select(const QString& sql, const QVariantList& params = {});
    // Streams the rows of a select into `sink`; false on error (rows
    // already handed over stay with the sink).
    bool selectInto(const QString& sql, const QVariantList& params, RowSink& sink);
    // The first column of the first row: an invalid QVariant when there is
    // no row, nullopt on error.
    std::optional<QVariant> selectValue(const QString& sql, const QVariantList& params = {});

    const DbError& lastError() const { return m_lastError; }

    // Hands an error to the handler (or the log) and keeps it as lastError().
    ErrorOutcome report(const DbError& error);

    // While a QuietScope is alive errors are kept in lastError() but not
    // handed to the handler: for callers that retry or translate a failure
    // themselves (a counter that met a concurrent update, a probe).
    class QuietScope {
    public:
        explicit QuietScope(Connection& c) : m_c(c), m_was(c.m_quiet) { c.m_quiet = true; }
        ~QuietScope() { m_c.m_quiet = m_was; }
        QuietScope(const QuietScope&) = delete;
        QuietScope& operator=(const QuietScope&) = delete;
    private:
        Connection& m_c;
        bool m_was;
    };

    struct Impl;

private:
    bool attach(bool creating);

    ConnectionOptions m_options;
    DbErrorHandler* m_handler = nullptr;
    DbError m_lastError;
    bool m_quiet = false;
    std::unique_ptr<Impl> m_impl;
};

} // namespace pdv
