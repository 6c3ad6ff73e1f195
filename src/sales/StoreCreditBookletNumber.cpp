/*
 * Hands out consecutive booklet numbers from a counter kept as text in the cash account's row.
 * CashAccountOf finds the row's key; Take reads the counter, asks Next for its successor and
 * writes that back only if the row still holds the text read. No count is kept in memory.
 */
#include "StoreCreditBookletNumber.h"

#include "platform/db/Connection.h"
#include "platform/text/Clock.h"
#include "platform/text/FormatFloat.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcBooklet, "pdv.sales.booklet")

namespace pdv {

namespace {

// A lost race costs one more read and update; only a flood of counters on
// one account would need more than a handful.
constexpr int kMaxAttempts = 200;

} // namespace

StoreCreditBookletNumber::StoreCreditBookletNumber(Connection& connection)
    : m_connection(connection)
{
}

// The mask has one zero per character of the trimmed text, which sets the least width. Text that
// is not a number counts as 0 but keeps its width: "00A7" gives mask "0000" and value 1, so
// "0001".
QString StoreCreditBookletNumber::Next(const QString& last)
{
    const QString digits = last.trimmed();
    bool ok = false;
    const qint64 value = digits.toLongLong(&ok);
    return FormatFloat(QString(digits.size(), QLatin1Char('0')), static_cast<double>((ok ? value : 0) + 1));
}

std::optional<int> StoreCreditBookletNumber::CashAccountOf(const QVariant& chartAccountId)
{
    if (chartAccountId.isNull())
        return std::nullopt;
    const auto id = m_connection.selectValue(
        QStringLiteral("SELECT MIN(ID_CONTACAIXA) FROM CTR_CONTASCAIXA WHERE ID_PLANOCONTA = ?"), {chartAccountId});
    // MIN yields one row even with no match, so that case arrives as a null value.
    if (!id || id->isNull())
        return std::nullopt;
    return id->toInt();
}

QString StoreCreditBookletNumber::Take(int cashAccountId, int userId)
{
    for (int attempt = 1; attempt <= kMaxAttempts; ++attempt) {
        const auto last = m_connection.selectValue(
            QStringLiteral("SELECT COALESCE(CD_DOCUMENTO, '') FROM CTR_CONTASCAIXA WHERE ID_CONTACAIXA = ?"),
            {cashAccountId});
        if (!last)
            return {};
        if (!last->isValid()) {
            qCWarning(lcBooklet) << "cash account" << cashAccountId << "not found";
            return {};
        }
        const QString number = Next(last->toString());
        int changed = 0;
        bool written = false;
        {
            // A concurrent update is a lost race, not an error for the cashier.
            Connection::QuietScope quiet(m_connection);
            // When two counters both read "0041", the second to write finds "0042" in the row,
            // changes nothing, reads again and tries "0043".
            written = m_connection.execute(
                QStringLiteral("UPDATE CTR_CONTASCAIXA SET CD_DOCUMENTO = ?, ID_USUARIO = ?, DT_ATUALIZACAO = ? "
                               "WHERE ID_CONTACAIXA = ? AND COALESCE(CD_DOCUMENTO, '') = ?"),
                {number, userId, Clock::instance().now(), cashAccountId, last->toString()}, &changed);
        }
        if (written && changed == 1)
            return number;
        // Another attempt follows only a write that matched no row or a concurrent update outside
        // a transaction. The report comes after the quiet scope has ended.
        if (!written && (m_connection.inTransaction() || !m_connection.lastError().isConcurrentUpdate())) {
            m_connection.report(m_connection.lastError());
            return {};
        }
        qCInfo(lcBooklet) << "booklet number" << number << "taken by another workstation; reading again";
    }
    qCWarning(lcBooklet) << "no booklet number after" << kMaxAttempts << "attempts";
    return {};
}

} // namespace pdv
