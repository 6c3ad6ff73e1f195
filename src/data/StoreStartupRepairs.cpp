#include "StoreStartupRepairs.h"

#include "platform/db/Connection.h"
#include "platform/db/Dataset.h"

namespace pdv {

StoreStartupRepairs::StoreStartupRepairs(Connection& connection, Dataset& series, Dataset& productTypes)
    : m_connection(connection)
    , m_series(series)
    , m_productTypes(productTypes)
{
}

bool StoreStartupRepairs::run()
{
    return addFirstSeries() && addProductTypes()
           && m_connection.execute(QStringLiteral("UPDATE STR_CONFIGURACAO SET TP_APLICACAO = 'C' WHERE TP_APLICACAO IS NULL"))
           && renameCounter(QStringLiteral("STR_ORCAMENTO"), QStringLiteral("STR_ORCAMENTOS"))
           && renameCounter(QStringLiteral("STR_ESTOQUE"), QStringLiteral("STR_ESTOQUES"))
           && m_connection.execute(QStringLiteral("UPDATE STR_VENDAS SET ID_SERIE = 1 WHERE ID_SERIE IS NULL"))
           && m_connection.execute(
               QStringLiteral("UPDATE STR_PONTOSVENDA SET TP_VENDA_INICIO = 'B' WHERE TP_VENDA_INICIO IS NULL"));
}

bool StoreStartupRepairs::addFirstSeries()
{
    if (!m_series.open())
        return false;
    bool ok = true;
    if (m_series.isEmpty()) {
        ok = m_series.append() && m_series.field(QStringLiteral("CD_SERIE")).setString(QStringLiteral("A-1"))
             && m_series.post();
        if (!ok)
            m_series.cancel();
    }
    m_series.close();
    return ok;
}

bool StoreStartupRepairs::addProductTypes()
{
    if (!m_productTypes.open())
        return false;
    struct Type {
        QString description;
        QStringList kinds; // TP_PRODUTO values; an empty one stands for null
    };
    const Type types[] = {
        {QStringLiteral("Revenda"), {QStringLiteral("R"), QString()}},
        {QStringLiteral("Fabricado"), {QStringLiteral("F")}},
        {QStringLiteral("Matéria-Prima"), {QStringLiteral("M")}},
        {QStringLiteral("Componente"), {QStringLiteral("C")}},
        {QStringLiteral("Consumo"), {QStringLiteral("S")}},
    };
    bool ok = true;
    if (m_productTypes.isEmpty()) {
        for (const Type& type : types) {
            ok = m_productTypes.append()
                 && m_productTypes.field(QStringLiteral("TX_DESCRICAO")).setString(type.description)
                 && m_productTypes.post();
            if (!ok) {
                m_productTypes.cancel();
                break;
            }
            const QVariant id = m_productTypes.field(QStringLiteral("ID_TIPO")).value();
            for (const QString& kind : type.kinds) {
                ok = kind.isEmpty()
                         ? m_connection.execute(QStringLiteral("UPDATE STR_PRODUTOS SET ID_TIPO = ? WHERE TP_PRODUTO IS NULL"),
                                                {id})
                         : m_connection.execute(QStringLiteral("UPDATE STR_PRODUTOS SET ID_TIPO = ? WHERE TP_PRODUTO = ?"),
                                                {id, kind});
                if (!ok)
                    break;
            }
            if (!ok)
                break;
        }
    }
    m_productTypes.close();
    return ok;
}

bool StoreStartupRepairs::renameCounter(const QString& from, const QString& to)
{
    const bool own = !m_connection.inTransaction();
    if (own && !m_connection.beginTransaction())
        return false;
    const bool ok =
        m_connection.execute(QStringLiteral("UPDATE SIS_CODIGOS SET ID_CODIGO = (SELECT MAX(ID_CODIGO) FROM SIS_CODIGOS "
                                            "WHERE TX_TABELA = ? OR TX_TABELA = ?) "
                                            "WHERE TX_TABELA = ? AND EXISTS (SELECT 1 FROM SIS_CODIGOS WHERE TX_TABELA = ?)"),
                             {from, to, to, from})
        && m_connection.execute(QStringLiteral("DELETE FROM SIS_CODIGOS WHERE TX_TABELA = ? "
                                               "AND EXISTS (SELECT 1 FROM SIS_CODIGOS WHERE TX_TABELA = ?)"),
                                {from, to})
        && m_connection.execute(QStringLiteral("UPDATE SIS_CODIGOS SET TX_TABELA = ? WHERE TX_TABELA = ?"), {to, from});
    if (!own)
        return ok;
    if (!ok) {
        m_connection.rollback();
        return false;
    }
    return m_connection.commit();
}

} // namespace pdv
