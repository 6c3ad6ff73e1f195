/*
 * Hands out record keys and document numbers from two counter tables. Each operation that changes
 * a counter is a lambda given to inTransaction, which commits, rolls back or retries it; the
 * lambda leaves its result in a captured variable, set afresh on each attempt. The first change or
 * locking read of a counter row holds off other workstations until the transaction ends.
 */
#include "core/CodeNumbering.h"

#include "platform/db/Connection.h"
#include "platform/db/GdsCodes.h"
#include "platform/text/Clock.h"
#include "platform/text/FormatFloat.h"

#include <QLoggingCategory>
#include <QThread>

Q_LOGGING_CATEGORY(lcNumbering, "pdv.numbering")

namespace pdv {

namespace {

// Waiting for the other workstation's commit is done by the engine; a few
// hundred retries only happen under a flood of writers on one counter.
constexpr int kMaxAttempts = 500;

bool isConflict(const DbError& e)
{
    // A unique key violation counts as a conflict because two workstations may both insert the
    // first row of a new counter; the loser retries and finds the row there.
    return e.has(gds::Deadlock) || e.has(gds::LockConflict) || e.has(gds::UpdateConflict)
           || e.has(gds::UniqueKeyViolation);
}

} // namespace

CodeNumbering::CodeNumbering(Connection& connection, std::function<int()> currentUserId)
    : m_connection(connection)
    , m_currentUserId(std::move(currentUserId))
{
}

QString CodeNumbering::FormatDocumentNumber(qint64 value)
{
    // Five digits are a minimum: 42 gives "00042" and 123456 stays "123456".
    return FormatFloat(QStringLiteral("00000"), static_cast<double>(value));
}

QString CodeNumbering::FormatDocumentNumber(const QString& text)
{
    bool ok = false;
    const qint64 value = text.trimmed().toLongLong(&ok);
    // " 42 " gives "00042", while "12A" is not a whole number and gives "00000".
    return FormatDocumentNumber(ok ? value : 0);
}

// Runs `step` in a transaction of its own, retrying after a conflict with
// another workstation. Inside the caller's transaction there is nothing to
// retry: a conflict is reported like any other error.
template <typename Step>
bool CodeNumbering::inTransaction(Step step)
{
    // Commit and rollback stay with the caller, so the counter row remains locked until the
    // caller's transaction ends.
    if (m_connection.inTransaction())
        return step() == Attempt::Done;
    for (int attempt = 1; attempt <= kMaxAttempts; ++attempt) {
        Attempt result;
        {
            // The inner block ends this scope before the final error is reported below.
            Connection::QuietScope quiet(m_connection);
            if (!m_connection.beginTransaction())
                break;
            result = step();
            // A failed commit falls through to the rollback and is judged by its error, so a
            // conflict at commit is retried too.
            if (result == Attempt::Done && m_connection.commit())
                return true;
            m_connection.rollback();
        }
        // Steps answer Retry for any database failure; this test is what stops the loop when the
        // error is not a conflict.
        if (result == Attempt::Failed || !isConflict(m_connection.lastError()))
            break;
        // The first three retries are immediate. Attempt 4 then waits 4 ms, and from attempt 20 on
        // each waits 20 ms, so all 500 add up to about 9.8 seconds with the calling thread
        // blocked.
        if (attempt > 3)
            QThread::msleep(static_cast<unsigned long>(std::min(attempt, 20)));
    }
    // Report what stopped us through the program's error handler.
    m_connection.report(m_connection.lastError());
    return false;
}

int CodeNumbering::NextKey(const QString& name)
{
    int key = 0;
    const bool ok = inTransaction([&] {
        const QDateTime now = Clock::instance().now();
        // Incrementing and reading in one statement leaves no gap for another workstation: 41
        // becomes 42 and 42 is returned. A null counter counts as 0.
        const auto updated = m_connection.select(
            QStringLiteral("UPDATE SIS_CODIGOS SET ID_CODIGO = COALESCE(ID_CODIGO, 0) + 1, DT_ATUALIZACAO = ? "
                           "WHERE TX_TABELA = ? RETURNING ID_CODIGO"),
            {now, name});
        if (!updated)
            return Attempt::Retry;
        // No row means the counter has never been used, and it is created below with key 1.
        const QVariant value = updated->rows.isEmpty() ? QVariant() : updated->rows.first().value(0);
        if (!value.isNull()) {
            key = value.toInt();
            return Attempt::Done;
        }
        if (!m_connection.execute(
                QStringLiteral("INSERT INTO SIS_CODIGOS (TX_TABELA, ID_CODIGO, DT_ATUALIZACAO) VALUES (?, 1, ?)"),
                {name, now}))
            return Attempt::Retry;
        key = 1;
        return Attempt::Done;
    });
    // A step may have set the key before its commit failed; returning 0 keeps that key from being
    // used.
    if (!ok) {
        qCWarning(lcNumbering) << "no key given for" << name;
        return 0;
    }
    return key;
}

QString CodeNumbering::NextDocumentNumber(const QString& name)
{
    QString number;
    inTransaction([&] {
        const QDateTime now = Clock::instance().now();
        // WITH LOCK holds the row from this read to the end of the transaction, so the number
        // cannot change before the update.
        const auto row = m_connection.select(
            QStringLiteral("SELECT TP_AUTOMATICO, CD_NUMERACAO FROM SIS_NUMERACAO WHERE TX_TABELA = ? WITH LOCK"), {name});
        if (!row)
            return Attempt::Retry;
        if (row->rows.isEmpty()) {
            // First use creates the numbering as automatic, starting at "00001".
            number = FormatDocumentNumber(1);
            const bool inserted = m_connection.execute(
                QStringLiteral("INSERT INTO SIS_NUMERACAO (TX_TABELA, TP_AUTOMATICO, CD_NUMERACAO, ID_USUARIO, "
                               "DT_ATUALIZACAO) VALUES (?, 'S', ?, ?, ?)"),
                {name, number, m_currentUserId ? m_currentUserId() : 0, now});
            if (!inserted)
                number.clear();
            return inserted ? Attempt::Done : Attempt::Retry;
        }
        // A manual numbering is a normal outcome, not an error: Done with an empty number, and
        // nothing is written.
        if (row->value(0, QStringLiteral("TP_AUTOMATICO")).toString() != QLatin1String("S")) {
            number.clear();
            return Attempt::Done;
        }
        bool ok = false;
        const qint64 last = row->value(0, QStringLiteral("CD_NUMERACAO")).toString().trimmed().toLongLong(&ok);
        // "00041" gives "00042"; a stored text that is not a number counts as 0 and gives "00001".
        number = FormatDocumentNumber((ok ? last : 0) + 1);
        const bool updated = m_connection.execute(
            QStringLiteral("UPDATE SIS_NUMERACAO SET CD_NUMERACAO = ?, ID_USUARIO = ?, DT_ATUALIZACAO = ? WHERE TX_TABELA = ?"),
            {number, m_currentUserId ? m_currentUserId() : 0, now, name});
        if (!updated)
            number.clear();
        return updated ? Attempt::Done : Attempt::Retry;
    });
    return number;
}

bool CodeNumbering::IsLastDocumentNumber(const QString& name, const QString& number)
{
    // Read without a lock, so the answer may be out of date by the time it is used;
    // ReturnDocumentNumber checks again under the lock.
    const auto row = m_connection.select(
        QStringLiteral("SELECT TP_AUTOMATICO, CD_NUMERACAO FROM SIS_NUMERACAO WHERE TX_TABELA = ?"), {name});
    if (!row || row->rows.isEmpty())
        return false;
    if (row->value(0, QStringLiteral("TP_AUTOMATICO")).toString() != QLatin1String("S"))
        return true;
    // Compared as text: "42" does not match a stored "00042".
    return row->value(0, QStringLiteral("CD_NUMERACAO")).toString() == number;
}

bool CodeNumbering::ReturnDocumentNumber(const QString& name, const QString& number)
{
    bool returned = false;
    inTransaction([&] {
        const auto row = m_connection.select(
            QStringLiteral("SELECT TP_AUTOMATICO, CD_NUMERACAO FROM SIS_NUMERACAO WHERE TX_TABELA = ? WITH LOCK"), {name});
        if (!row)
            return Attempt::Retry;
        if (row->rows.isEmpty()) {
            returned = false;
            return Attempt::Done;
        }
        if (row->value(0, QStringLiteral("TP_AUTOMATICO")).toString() != QLatin1String("S")) {
            returned = true;
            return Attempt::Done;
        }
        // A later number has been given since, so stepping back would hand that one out twice.
        if (row->value(0, QStringLiteral("CD_NUMERACAO")).toString() != number) {
            returned = false;
            return Attempt::Done;
        }
        bool ok = false;
        const qint64 value = number.trimmed().toLongLong(&ok);
        // Taking back "00042" stores "00041", so the next document receives "00042" again.
        returned = m_connection.execute(
            QStringLiteral("UPDATE SIS_NUMERACAO SET CD_NUMERACAO = ?, ID_USUARIO = ?, DT_ATUALIZACAO = ? WHERE TX_TABELA = ?"),
            {FormatDocumentNumber((ok ? value : 0) - 1), m_currentUserId ? m_currentUserId() : 0,
             Clock::instance().now(), name});
        return returned ? Attempt::Done : Attempt::Retry;
    });
    return returned;
}

} // namespace pdv
