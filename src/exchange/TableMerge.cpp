/*
 * Merges one received table into its database table by key, inside a single transaction. The
 * header is first matched against the table's real columns, and one UPDATE and one INSERT text are
 * built from the match. Each row is then checked, converted by ExchangeValue and stored. The order
 * of the matched columns ties the SQL texts to the bound values, so the two must change together.
 * Any failure after the transaction begins passes through one rollback path.
 */
#include "TableMerge.h"

#include "ExchangeValue.h"

#include "platform/db/Connection.h"

#include <QLoggingCategory>

namespace pdv {

namespace {

Q_LOGGING_CATEGORY(lcMerge, "pdv.exchange")

struct Mapping {
    // Position in the received row, which differs from the position in the mapping list once a
    // column has been skipped.
    int fileColumn;
    ColumnInfo target;
};

} // namespace

TableMerge::TableMerge(Connection& connection, const ImportFile& file) : m_connection(connection), m_file(file) {}

MergeResult TableMerge::merge(const ReceivedTable& received, const Finish& finish)
{
    MergeResult result;
    Connection::QuietScope quiet(m_connection);

    // The condition matches no row; the select is made for the column names and types alone.
    const std::optional<ResultRows> shape = m_connection.select(QStringLiteral("SELECT * FROM %1 WHERE 1 = 0").arg(m_file.table));
    if (!shape) {
        result.reason = m_connection.lastError().text();
        return result;
    }

    // The received columns the table has and the file definition takes.
    std::vector<Mapping> columns;
    // Index into `columns`, not into the received header.
    int keyIndex = -1;
    for (int i = 0; i < received.columns.size(); ++i) {
        const QString name = received.columns[i].trimmed().toUpper();
        const bool taken = m_file.columns.isEmpty() ? !m_file.except.contains(name) : m_file.columns.contains(name);
        if (!taken)
            continue;
        const int c = shape->columnIndex(name);
        // A received column the table doesn't have is passed over, so a file with additional
        // columns can still be merged.
        if (c < 0)
            continue;
        // The first of two equal headers wins, because SQL doesn't allow a column to be named
        // twice in one SET or INSERT list.
        bool duplicate = false;
        for (const Mapping& m : columns)
            duplicate = duplicate || m.target.name == shape->columns[c].name;
        if (duplicate)
            continue;
        if (name == m_file.key)
            keyIndex = static_cast<int>(columns.size());
        columns.push_back({i, shape->columns[c]});
    }
    if (keyIndex < 0) {
        result.reason = QStringLiteral("a primeira linha não traz a coluna-chave %1 (arquivo de outro formato ou "
                                       "embaralhado com outra chave)")
                            .arg(m_file.key);
        return result;
    }

    QStringList sets;
    QStringList names;
    QStringList marks;
    for (size_t i = 0; i < columns.size(); ++i) {
        names << columns[i].target.name;
        marks << QStringLiteral("?");
        if (static_cast<int>(i) != keyIndex)
            sets << columns[i].target.name + QStringLiteral(" = ?");
    }
    // With the key as the only column, setting it to itself keeps the UPDATE valid, and its row
    // count still tells whether the row exists.
    if (sets.isEmpty())
        sets << m_file.key + QStringLiteral(" = ") + m_file.key;
    // The key is bound last here but in its own column's place in the INSERT. For columns A, K, B
    // with key K the texts are "SET A = ?, B = ? WHERE K = ?" and "(A, K, B) VALUES (?, ?, ?)".
    const QString update =
        QStringLiteral("UPDATE %1 SET %2 WHERE %3 = ?").arg(m_file.table, sets.join(QLatin1String(", ")), m_file.key);
    const QString insert = QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                               .arg(m_file.table, names.join(QLatin1String(", ")), marks.join(QLatin1String(", ")));

    if (!m_connection.beginTransaction()) {
        result.reason = m_connection.lastError().text();
        return result;
    }
    // The rollback undoes every row so far, hence stored goes back to 0. Row 0 marks a failure
    // that belongs to no single row.
    const auto failRow = [&](int row, const QString& reason) {
        m_connection.rollback();
        result.ok = false;
        result.stored = 0;
        result.row = row;
        result.reason = reason;
        qCWarning(lcMerge) << "merge of" << m_file.name << "rolled back at row" << row << reason;
        return result;
    };

    // Done inside the transaction, so a bad row later on also brings back the deleted rows or the
    // earlier TP_SITUACAO values.
    switch (m_file.before) {
    case ImportFile::Before::Inactivate:
        if (!m_connection.execute(QStringLiteral("UPDATE %1 SET TP_SITUACAO = 'I'").arg(m_file.table)))
            return failRow(0, m_connection.lastError().text());
        break;
    case ImportFile::Before::DeleteAll:
        if (!m_connection.execute(QStringLiteral("DELETE FROM %1").arg(m_file.table)))
            return failRow(0, m_connection.lastError().text());
        break;
    case ImportFile::Before::Nothing:
        break;
    }

    const int width = static_cast<int>(received.columns.size());
    for (size_t r = 0; r < received.rows.size(); ++r) {
        const std::vector<QVariant>& row = received.rows[r];
        const int number = received.rowNumbers[r];
        // A short row is refused instead of being padded with nulls, which would overwrite stored
        // values.
        if (static_cast<int>(row.size()) < width)
            return failRow(number, QStringLiteral("a linha tem %1 colunas e a primeira linha tem %2")
                                       .arg(row.size())
                                       .arg(width));
        // Surplus cells are tolerated while they are blank, as a trailing tab produces; one with
        // content suggests shifted columns and fails the file.
        for (int extra = width; extra < static_cast<int>(row.size()); ++extra)
            if (!row[static_cast<size_t>(extra)].toString().trimmed().isEmpty())
                return failRow(number, QStringLiteral("a linha tem mais colunas que a primeira linha"));
        QVariantList values;
        QVariant key;
        for (size_t i = 0; i < columns.size(); ++i) {
            QString error;
            const std::optional<QVariant> value =
                ExchangeValue::parse(row[static_cast<size_t>(columns[i].fileColumn)], columns[i].target, &error);
            if (!value)
                return failRow(number, error);
            if (static_cast<int>(i) == keyIndex)
                key = *value;
            else
                values << *value;
        }
        if (key.isNull())
            return failRow(number, QStringLiteral("a linha não tem valor na coluna-chave %1").arg(m_file.key));
        // Tries the UPDATE first and inserts when no row was touched. A key that occurs twice in
        // the file therefore ends with the later row's values, and both rows count as stored.
        int affected = 0;
        if (!m_connection.execute(update, QVariantList(values) << key, &affected))
            return failRow(number, m_connection.lastError().text());
        if (affected == 0) {
            QVariantList all = values;
            // Puts the key back in its place: values (a, b) with keyIndex 1 become (a, key, b),
            // the order of the INSERT's names.
            all.insert(keyIndex, key);
            if (!m_connection.execute(insert, all))
                return failRow(number, m_connection.lastError().text());
        }
        ++result.stored;
    }
    QString reason;
    // The caller's step shares the transaction; if it fails, the received rows are undone too.
    if (finish && !finish(m_connection, &reason))
        return failRow(0, reason);
    if (!m_connection.commit())
        return failRow(0, m_connection.lastError().text());
    result.ok = true;
    return result;
}

} // namespace pdv
