#pragma once

#include <QString>
#include <functional>

namespace pdv {

class Connection;

// The two counters every program of the suite shares on one database:
// SIS_CODIGOS gives each new record its key, SIS_NUMERACAO each numbered
// document its printed number.
//
// Each call is one short transaction of its own (or a part of the caller's
// transaction when one is open, so that a rolled-back document also gives
// its number back). Two workstations incrementing the same counter at once
// meet on the row lock: the one that has to wait is told of an update
// conflict by the engine, rolls back and tries again, so no key is ever
// given twice and none is skipped. Nothing is cached between calls.
class CodeNumbering {
public:
    CodeNumbering(Connection& connection, std::function<int()> currentUserId);

    // The next key of counter `name` (case-sensitive); the first is 1.
    // 0 only when the database failed (the error has been reported).
    int NextKey(const QString& name);

    // The next number of numbering `name` ("00042"), or the empty text when
    // that numbering is manual or the database failed.
    QString NextDocumentNumber(const QString& name);

    // Whether the document numbered `number` may be deleted without
    // leaving a gap: true for a manual numbering, and for an automatic one
    // whose last number is exactly `number`.
    bool IsLastDocumentNumber(const QString& name, const QString& number);

    // Takes `number` back when it is the last one given (or the numbering
    // is manual); false otherwise, leaving the counter as it was.
    bool ReturnDocumentNumber(const QString& name, const QString& number);

    // CD_NUMERACAO as stored: the integer value of the text (0 when it is
    // not a whole number) with at least five digits.
    static QString FormatDocumentNumber(const QString& text);
    static QString FormatDocumentNumber(qint64 value);

private:
    enum class Attempt { Done, Retry, Failed };
    template <typename Step>
    bool inTransaction(Step step);

    Connection& m_connection;
    std::function<int()> m_currentUserId;
};

} // namespace pdv
