#pragma once

#include "SetupStatus.h"

#include "platform/db/Connection.h"

#include <QStringList>

#include <optional>

namespace pdv {

// The shop database as the installation tool finds it and leaves it. Its
// own connection has no error handler: an engine error is logged for the
// engineer in English and turned here into a Portuguese message that says
// what the installer can do about it.
class ShopDatabase {
public:
    // The tables a database of the system must hold, and the script that
    // creates them: the shop's, or the postal-code database's.
    struct Schema {
        QStringList tableNames;
        bool (*createTables)(Connection&);
        static Schema shop();
        static Schema postal();
    };

    explicit ShopDatabase(const ConnectionOptions& options, Schema schema = Schema::shop());

    // Opens the database, creating it (dialect 1, WIN1252, the options' page
    // size) when it does not exist, and makes sure it holds every table of
    // its schema ("shop table" below):
    // - created now, or existing with no table at all: the schema is applied
    //   in one transaction; when that fails a database created now is
    //   dropped again and an existing one is left without tables;
    // - existing with every shop table: left as it is (other tables of the
    //   suite may be there too);
    // - existing with only some of the shop tables, or with tables but none
    //   of ours: refused, nothing is changed.
    // A plain file name in a folder that does not exist is refused before
    // the engine is asked.
    SetupStatus prepare();
    // True when prepare() created the database.
    bool created() const { return m_created; }

    // Rows of one of the system's tables; nullopt on error.
    std::optional<int> rowCount(const QString& table);

    // Loads the demo shop, in one transaction, when the database has no
    // point of sale yet; otherwise adds nothing. `loaded` tells which.
    SetupStatus loadDemoWhenNoPointOfSale(bool& loaded);

    void close() { m_connection.close(); }
    Connection& connection() { return m_connection; }

private:
    SetupStatus openOrCreate();
    SetupStatus applySchema();
    SetupStatus openFailure() const;
    // Names of the database's own tables and views; nullopt on error.
    std::optional<QStringList> userRelations();

    Connection m_connection;
    Schema m_schema;
    bool m_created = false;
};

} // namespace pdv
