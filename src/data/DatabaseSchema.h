#pragma once

#include <QString>
#include <QStringList>

namespace pdv {

class Connection;

// The tables of the shop database and of the postal-code database, as the
// DDL scripts of db/schema built into the program.
class DatabaseSchema {
public:
    // Creates every table of the shop database on an empty database.
    // Stops at the first failing statement (reported by the connection).
    static bool createShopTables(Connection& connection);
    static bool createPostalTables(Connection& connection);
    // The demo shop, applied after the schema and the seeding.
    static bool loadDemoShop(Connection& connection);

    // Names of the tables the scripts create, upper case, in script order.
    static QStringList shopTableNames();
    static QStringList postalTableNames();

    static QString shopScript();
    static QString postalScript();
    static QString demoScript();
    // Workstation settings the demo shop needs, as INI text.
    static QByteArray demoSettings();
};

} // namespace pdv
