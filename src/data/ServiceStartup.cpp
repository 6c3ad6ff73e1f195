#include "ServiceStartup.h"

#include "core/CodeNumbering.h"

#include "platform/db/Connection.h"
#include "platform/text/Clock.h"

#include <algorithm>

namespace pdv {

ServiceStartup::ServiceStartup(Connection& connection, std::function<int()> currentUserId)
    : m_connection(connection), m_currentUserId(std::move(currentUserId))
{
}

bool ServiceStartup::run()
{
    return addConfiguration() && relabelReceivables()
           && addNumbering(QStringLiteral("SRV_ORCAMENTOS"), QStringLiteral("Orçamentos de Serviço"),
                           QStringLiteral("SRV_ORCAMENTOS"), QStringLiteral("CD_ORCAMENTO"))
           && addNumbering(QStringLiteral("SRV_ORDENS"), QStringLiteral("Ordens de Serviço"),
                           QStringLiteral("SRV_ORDENS"), QStringLiteral("CD_ORDEMSERVICO"))
           && addNumbering(QStringLiteral("SRV_NOTAS"), QStringLiteral("Notas de Serviço"), QStringLiteral("SRV_NOTAS"),
                           QStringLiteral("CD_NOTA"));
}

bool ServiceStartup::addConfiguration()
{
    const auto rows = m_connection.selectValue(QStringLiteral("SELECT COUNT(*) FROM SRV_CONFIGURACAO"));
    if (!rows)
        return false;
    if (rows->toInt() > 0)
        return true;
    return m_connection.execute(QStringLiteral("INSERT INTO SRV_CONFIGURACAO (ID_CONFIGURACAO) VALUES (1)"));
}

bool ServiceStartup::relabelReceivables()
{
    return m_connection.execute(
        QStringLiteral("UPDATE CTR_RECEBIMENTOS SET TP_LANCAMENTO = 'SRV' WHERE TP_LANCAMENTO = 'SNF'"));
}

std::optional<qint64> ServiceStartup::highestCode(const QString& table, const QString& column)
{
    // Codes are text: "9" sorts after "10", and a code typed by hand may not
    // be a number at all, so the highest is found on the numbers themselves.
    // The names are this class's own constants, never outside input.
    const auto rows = m_connection.select(QStringLiteral("SELECT %1 FROM %2 WHERE %1 IS NOT NULL").arg(column, table));
    if (!rows)
        return std::nullopt;
    qint64 highest = 0;
    for (const QVariantList& row : rows->rows) {
        bool ok = false;
        const qint64 n = row.value(0).toString().trimmed().toLongLong(&ok);
        if (ok)
            highest = std::max(highest, n);
    }
    return highest;
}

bool ServiceStartup::addNumbering(const QString& name, const QString& description, const QString& table,
                                  const QString& column)
{
    const auto rows =
        m_connection.selectValue(QStringLiteral("SELECT COUNT(*) FROM SIS_NUMERACAO WHERE TX_TABELA = ?"), {name});
    if (!rows)
        return false;
    if (rows->toInt() > 0)
        return true;
    const auto highest = highestCode(table, column);
    if (!highest)
        return false;
    return m_connection.execute(
        QStringLiteral("INSERT INTO SIS_NUMERACAO (TX_TABELA, TX_DESCRICAO, CD_NUMERACAO, TP_AUTOMATICO, ID_USUARIO, "
                       "DT_ATUALIZACAO) VALUES (?, ?, ?, 'S', ?, ?)"),
        {name, description, CodeNumbering::FormatDocumentNumber(*highest), m_currentUserId(),
         Clock::instance().now()});
}

} // namespace pdv
