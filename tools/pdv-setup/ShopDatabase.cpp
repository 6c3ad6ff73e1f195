#include "ShopDatabase.h"

#include "platform/text/Clock.h"

#include "SetupLog.h"

#include "data/DatabaseSchema.h"
#include "platform/db/GdsCodes.h"

#include <QDir>
#include <QFileInfo>

namespace pdv {

ShopDatabase::Schema ShopDatabase::Schema::shop()
{
    return {DatabaseSchema::shopTableNames(), &DatabaseSchema::createShopTables};
}

ShopDatabase::Schema ShopDatabase::Schema::postal()
{
    return {DatabaseSchema::postalTableNames(), &DatabaseSchema::createPostalTables};
}

ShopDatabase::ShopDatabase(const ConnectionOptions& options, Schema schema)
    : m_connection(options), m_schema(std::move(schema))
{
}

SetupStatus ShopDatabase::prepare()
{
    if (SetupStatus opened = openOrCreate(); !opened)
        return opened;

    const std::optional<QStringList> relations = userRelations();
    if (!relations)
        return SetupStatus::failure(QStringLiteral("Não foi possível ler as tabelas do banco de dados %1.")
                                        .arg(m_connection.options().databaseName));
    if (relations->isEmpty())
        return applySchema();

    const QStringList& shopTables = m_schema.tableNames;
    QStringList missing;
    for (const QString& table : shopTables) {
        if (!relations->contains(table))
            missing << table;
    }
    if (missing.isEmpty()) {
        qCInfo(lcSetup) << "the database already holds every shop table: only the program's own are added";
        if (!DatabaseSchema::createMissingOwnTables(m_connection, *relations))
            return SetupStatus::failure(QStringLiteral("Não foi possível criar as tabelas do PDV no banco de dados %1.")
                                            .arg(m_connection.options().databaseName));
        return SetupStatus::success();
    }
    const QString name = m_connection.options().databaseName;
    if (missing.size() == shopTables.size())
        return SetupStatus::failure(
            QStringLiteral("O banco de dados %1 já tem tabelas, mas nenhuma tabela do sistema.\r"
                           "Confira o nome do banco de dados; nada foi alterado.")
                .arg(name));
    return SetupStatus::failure(
        QStringLiteral("O banco de dados %1 tem apenas parte das tabelas do sistema (%2 de %3).\r"
                       "Nada foi alterado. Tabelas que faltam: %4.")
            .arg(name)
            .arg(shopTables.size() - missing.size())
            .arg(shopTables.size())
            .arg(missing.join(QStringLiteral(", "))));
}

SetupStatus ShopDatabase::openOrCreate()
{
    const ConnectionOptions& options = m_connection.options();
    const QString& name = options.databaseName;
    bool exists = false;
    if (!options.isRemote()) {
        const QFileInfo file(name);
        if (!file.dir().exists())
            return SetupStatus::failure(
                QStringLiteral("A pasta %1 do banco de dados não existe.").arg(QDir::toNativeSeparators(file.path())));
        exists = file.exists();
        if (exists && !m_connection.open())
            return openFailure();
    } else {
        // Only the server knows whether its file exists: it answers an
        // attach to a missing file with an I/O error.
        exists = m_connection.open();
        if (!exists && !m_connection.lastError().has(gds::IoError))
            return openFailure();
    }
    if (exists) {
        qCInfo(lcSetup).noquote() << "opened the existing database" << name;
        return SetupStatus::success();
    }
    qCInfo(lcSetup).noquote() << "creating the database" << name << "with page size" << options.pageSize;
    if (!m_connection.create())
        return SetupStatus::failure(QStringLiteral("Não foi possível criar o banco de dados %1.").arg(name));
    m_created = true;
    return SetupStatus::success();
}

SetupStatus ShopDatabase::openFailure() const
{
    const DbError& error = m_connection.lastError();
    const QString& name = m_connection.options().databaseName;
    if (error.has(gds::LoginFailed))
        return SetupStatus::failure(
            QStringLiteral("O servidor recusou a senha do banco de dados %1.\r"
                           "Confira a senha das configurações da instalação ou da variável PDV_SETUP_DB_PASSWORD.")
                .arg(name));
    if (error.has(gds::NetworkError) || error.has(gds::NetworkLookup) || error.has(gds::UnavailableDatabase))
        return SetupStatus::failure(
            QStringLiteral("Não foi possível conectar ao servidor do banco de dados %1.").arg(name));
    return SetupStatus::failure(QStringLiteral("Não foi possível abrir o banco de dados %1.").arg(name));
}

SetupStatus ShopDatabase::applySchema()
{
    qCInfo(lcSetup) << "applying the schema of" << m_schema.tableNames.size() << "tables";
    // One transaction: the database gets every table or none, so a failure
    // never leaves a schema that a later run would refuse as partial.
    const bool applied = m_connection.beginTransaction() && m_schema.createTables(m_connection)
                         && m_connection.commit();
    if (applied)
        return SetupStatus::success();
    if (m_connection.inTransaction())
        m_connection.rollback();
    if (m_created) {
        qCWarning(lcSetup) << "schema failed: dropping the database created by this run";
        if (m_connection.dropDatabase())
            m_created = false;
    }
    return SetupStatus::failure(QStringLiteral("Não foi possível criar as tabelas do banco de dados %1.")
                                    .arg(m_connection.options().databaseName));
}

std::optional<QStringList> ShopDatabase::userRelations()
{
    const std::optional<ResultRows> rows = m_connection.select(QStringLiteral(
        "SELECT TRIM(RDB$RELATION_NAME) AS NAME FROM RDB$RELATIONS WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0"));
    if (!rows)
        return std::nullopt;
    QStringList names;
    for (const QVariantList& row : rows->rows)
        names << row.value(0).toString().toUpper();
    return names;
}

std::optional<int> ShopDatabase::rowCount(const QString& table)
{
    // `table` is one of the schema's own names, never outside input.
    const std::optional<QVariant> count = m_connection.selectValue(QStringLiteral("SELECT COUNT(*) FROM ") + table);
    if (!count)
        return std::nullopt;
    return count->toInt();
}

SetupStatus ShopDatabase::loadDemoWhenNoPointOfSale(bool& loaded)
{
    loaded = false;
    const std::optional<int> pointsOfSale = rowCount(QStringLiteral("STR_PONTOSVENDA"));
    if (!pointsOfSale)
        return SetupStatus::failure(QStringLiteral("Não foi possível ler os pontos de venda do banco de dados."));
    if (*pointsOfSale > 0) {
        qCInfo(lcSetup) << "the database already has" << *pointsOfSale << "point(s) of sale: demo shop not loaded";
        return SetupStatus::success();
    }
    qCInfo(lcSetup) << "loading the demo shop";
    // All or nothing: a half-loaded demo would have a point of sale, so a
    // later run would never finish it.
    // The demo's cash day is the day it is installed, so that a newcomer
    // finds the register open and can ring up a sale at once.
    if (m_connection.beginTransaction() && DatabaseSchema::loadDemoShop(m_connection)
        && m_connection.execute(QStringLiteral("UPDATE STR_PONTOSVENDA SET DT_CAIXA = ? WHERE DT_CAIXA IS NULL"),
                                {Clock::instance().today().startOfDay()})
        && m_connection.commit()) {
        loaded = true;
        return SetupStatus::success();
    }
    if (m_connection.inTransaction())
        m_connection.rollback();
    return SetupStatus::failure(QStringLiteral("Não foi possível carregar a loja de demonstração."));
}

} // namespace pdv
