#pragma once

#include <QString>

namespace pdv {

// How to reach a database. A bare file name ("/var/lib/pdv/loja.fdb")
// opens the file with the embedded engine in this process; "host:path" or
// "host/port:path" reaches a Firebird server, as a shop with several
// counters does.
struct ConnectionOptions {
    QString databaseName;
    QString user = QStringLiteral("SYSDBA");
    QString password;                               // installation secret; never logged
    QString characterSet = QStringLiteral("WIN1252"); // texts cross the edge as UTF-8
    int dialect = 1;                                // the suite's databases are dialect 1
    int pageSize = 8192;                            // only used when creating a database

    bool isRemote() const;
};

} // namespace pdv
