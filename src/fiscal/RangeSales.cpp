/*
 * Holds the sales of a date range in memory, finds them by protocol or note number, and writes
 * changes back one sale at a time. open must come first: the find methods return an index into
 * m_sales, and write takes such an index, which a later open makes stale. write updates the table
 * first and the row in memory after it.
 */
#include "fiscal/RangeSales.h"

#include "platform/db/Connection.h"
#include "platform/text/Clock.h"

namespace pdv {

namespace {

QString text(const ResultRows& rows, int row, const char* column)
{
    return rows.value(row, QString::fromLatin1(column)).toString().trimmed();
}

Currency money(const ResultRows& rows, int row, const char* column)
{
    return Currency::fromDouble(rows.value(row, QString::fromLatin1(column)).toDouble());
}

} // namespace

RangeSales::RangeSales(Connection& connection, int userId)
    : m_connection(connection)
    , m_userId(userId)
{
}

bool RangeSales::open(const QDate& start, const QDate& end)
{
    // Emptied before the read, so a failed select leaves no sales rather than those of an earlier
    // range. For days 1 to 3 the bounds are day 1 at 00:00, included, and day 4 at 00:00,
    // excluded.
    m_sales.clear();
    // DT_VENDA keeps a time of day: the range ends before the next day.
    const auto rows = m_connection.select(
        QStringLiteral("SELECT ID_VENDA, DT_VENDA, TP_VENDA, TP_SITUACAO, CD_NFCE, CD_NFE_PROTOCOLO, CD_NFE_CHAVE, "
                       "TP_NFE_XML, VL_TOTAL, VL_VENDA FROM STR_VENDAS WHERE DT_VENDA >= ? AND DT_VENDA < ? "
                       "ORDER BY CD_NFCE, ID_VENDA"),
        {start.startOfDay(), end.addDays(1).startOfDay()});
    if (!rows)
        return false;
    for (int row = 0; row < rows->rows.size(); ++row) {
        Sale sale;
        sale.id = rows->value(row, QStringLiteral("ID_VENDA"));
        sale.date = rows->value(row, QStringLiteral("DT_VENDA")).toDateTime();
        sale.kind = text(*rows, row, "TP_VENDA");
        sale.situation = text(*rows, row, "TP_SITUACAO");
        sale.nfce = text(*rows, row, "CD_NFCE");
        sale.protocol = text(*rows, row, "CD_NFE_PROTOCOLO");
        sale.accessKey = text(*rows, row, "CD_NFE_CHAVE");
        sale.xmlFiled = text(*rows, row, "TP_NFE_XML");
        sale.total = money(*rows, row, "VL_TOTAL");
        sale.saleValue = money(*rows, row, "VL_VENDA");
        m_sales.append(sale);
    }
    return true;
}

int RangeSales::findByProtocol(const QString& protocol) const
{
    const QString wanted = protocol.trimmed();
    // Sales without a protocol hold an empty string and would match an empty search.
    if (wanted.isEmpty())
        return -1;
    for (int i = 0; i < m_sales.size(); ++i)
        if (m_sales[i].protocol == wanted)
            return i;
    return -1;
}

int RangeSales::findByNumber(qint64 number) const
{
    if (number <= 0)
        return -1;
    for (int i = 0; i < m_sales.size(); ++i) {
        bool ok = false;
        // toLongLong reads base 10, so padding zeros do not matter. Text that is no number gives 0
        // with ok false and is passed over.
        if (m_sales[i].nfce.toLongLong(&ok) == number && ok)
            return i;
    }
    return -1;
}

bool RangeSales::write(int index, const QList<QPair<QString, QVariant>>& columns)
{
    if (index < 0 || index >= m_sales.size() || columns.isEmpty())
        return false;
    // Column names come from this program's code only; every value is bound.
    QStringList assignments;
    // The values must follow the order of the question marks. For CD_NFE_PROTOCOLO alone, they are
    // the protocol, the user, the moment and, for the WHERE, the sale's id.
    QVariantList values;
    for (const auto& [column, value] : columns) {
        assignments << column + QStringLiteral(" = ?");
        values << value;
    }
    assignments << QStringLiteral("ID_USUARIO = ?") << QStringLiteral("DT_ATUALIZACAO = ?");
    values << m_userId << Clock::instance().now() << m_sales[index].id;
    if (!m_connection.execute(
            QStringLiteral("UPDATE STR_VENDAS SET %1 WHERE ID_VENDA = ?").arg(assignments.join(QStringLiteral(", "))),
            values))
        return false;
    Sale& sale = m_sales[index];
    // These four columns are copied back trimmed, the form in which open reads them, so
    // findByProtocol matches a protocol just written.
    for (const auto& [column, value] : columns) {
        const QString written = value.toString().trimmed();
        if (column == QLatin1String("CD_NFE_PROTOCOLO"))
            sale.protocol = written;
        else if (column == QLatin1String("CD_NFE_CHAVE"))
            sale.accessKey = written;
        else if (column == QLatin1String("TP_NFE_XML"))
            sale.xmlFiled = written;
        else if (column == QLatin1String("TP_VENDA"))
            sale.kind = written;
    }
    return true;
}

} // namespace pdv
