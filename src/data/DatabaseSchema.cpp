#include "DatabaseSchema.h"

#include "platform/db/Connection.h"
#include "platform/db/ScriptRunner.h"

#include <QFile>
#include <QRegularExpression>

namespace pdv {

namespace {

// The store tables refer to system tables only by convention (no foreign
// keys), but the system file goes first so a reader meets the counters first.
const char* const kShopFiles[] = {":/db/schema/system.sql", ":/db/schema/store.sql", ":/db/schema/finance.sql"};
// The point of sale's own tables: created with the shop's, and added to a
// shop database that lacks them.
const char* const kOwnFile = ":/db/schema/pdv.sql";

QString readResource(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(f.readAll());
}

QStringList tablesIn(const QString& script)
{
    static const QRegularExpression create(QStringLiteral("CREATE\\s+TABLE\\s+([A-Z0-9_$]+)"),
                                           QRegularExpression::CaseInsensitiveOption);
    QStringList names;
    for (const QString& statement : ScriptRunner::split(script)) {
        const QRegularExpressionMatch m = create.match(statement);
        if (m.hasMatch())
            names << m.captured(1).toUpper();
    }
    return names;
}

} // namespace

QString DatabaseSchema::shopScript()
{
    QString script;
    for (const char* file : kShopFiles)
        script += readResource(QString::fromLatin1(file)) + QLatin1Char('\n');
    return script;
}

QString DatabaseSchema::ownScript()
{
    return readResource(QString::fromLatin1(kOwnFile));
}

QString DatabaseSchema::postalScript()
{
    return readResource(QStringLiteral(":/db/schema/postal.sql"));
}

QString DatabaseSchema::demoScript()
{
    return readResource(QStringLiteral(":/db/demo/demo.sql"));
}

QByteArray DatabaseSchema::demoSettings()
{
    QFile f(QStringLiteral(":/db/demo/sistema.ini"));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

bool DatabaseSchema::createShopTables(Connection& connection)
{
    return ScriptRunner(connection).run(shopScript()) && ScriptRunner(connection).run(ownScript());
}

bool DatabaseSchema::createMissingOwnTables(Connection& connection, const QStringList& existing)
{
    for (const QString& statement : ScriptRunner::split(ownScript())) {
        const QStringList created = tablesIn(statement);
        if (!created.isEmpty() && existing.contains(created.first()))
            continue;
        if (!ScriptRunner(connection).run(statement))
            return false;
    }
    return true;
}

QStringList DatabaseSchema::ownTableNames()
{
    return tablesIn(ownScript());
}

bool DatabaseSchema::createPostalTables(Connection& connection)
{
    return ScriptRunner(connection).run(postalScript());
}

bool DatabaseSchema::loadDemoShop(Connection& connection)
{
    return ScriptRunner(connection).run(demoScript());
}

QStringList DatabaseSchema::shopTableNames()
{
    return tablesIn(shopScript());
}

QStringList DatabaseSchema::postalTableNames()
{
    return tablesIn(postalScript());
}

} // namespace pdv
