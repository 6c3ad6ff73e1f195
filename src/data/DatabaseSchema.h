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
    // Creates every table of the shop database on an empty database, the
    // point of sale's own included.
    static bool createShopTables(Connection& connection);
    // Adds the point of sale's own tables that `existing` (upper-case table
    // names) lacks, to a shop database made before they existed.
    static bool createMissingOwnTables(Connection& connection, const QStringList& existing);
    static bool createPostalTables(Connection& connection);
    // The demo shop, applied after the schema and the seeding.
    static bool loadDemoShop(Connection& connection);

    // Names of the tables the scripts create, upper case, in script order;
    // the shop's are the suite's, the own ones the point of sale's.
    static QStringList shopTableNames();
    static QStringList ownTableNames();
    static QStringList postalTableNames();

    static QString shopScript();
    static QString ownScript();
    static QString postalScript();
    static QString demoScript();
    // Workstation settings the demo shop needs, as INI text.
    static QByteArray demoSettings();
};

} // namespace pdv
