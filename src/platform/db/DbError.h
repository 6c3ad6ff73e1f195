#pragma once

#include <QString>
#include <QStringList>
#include <vector>

namespace pdv {

// An engine error as the Firebird client reported it. `code` is the first
// gds number of the status vector (what the error table of the program keys
// on); `codes` keeps every gds number the engine sent, so a caller can tell
// an update conflict (335544336 followed by 335544451) from a plain lock.
struct DbError {
    long code = 0;
    std::vector<long> codes;
    QStringList messages; // the engine's message lines, for the error log
    QString statement;    // the SQL that failed, empty for connects

    bool isEmpty() const { return code == 0 && messages.isEmpty(); }
    bool has(long gdsCode) const;
    // Another workstation's transaction held or changed the same row: the
    // work is sound and may be done again in a new transaction.
    bool isConcurrentUpdate() const;
    QString text() const { return messages.join(QLatin1Char('\n')); }
};

// What the program's error handler decided for an engine error.
enum class ErrorOutcome {
    Continue,   // the operation is abandoned, the program goes on
    EndProgram, // the handler has asked the program to end
};

// The one place engine errors go. The connection calls it for every error
// and then reports failure to its caller; the handler shows the message,
// logs it, and decides whether the program goes on.
class DbErrorHandler {
public:
    virtual ~DbErrorHandler() = default;
    virtual ErrorOutcome handleDatabaseError(const DbError& error) = 0;
};

} // namespace pdv
