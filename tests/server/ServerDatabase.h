#pragma once

#include "data/DatabaseSchema.h"
#include "platform/db/Connection.h"

#include <QString>
#include <QUuid>

namespace pdv::test {

// A shop database of its own (every table, no row) on the Firebird server
// the test script started, dropped with the object. The script says where
// through PDV_TEST_SERVER ("127.0.0.1/3050"), PDV_TEST_SERVER_DIR (a folder
// the server may write) and PDV_TEST_SERVER_PASSWORD.
class ServerDatabase {
public:
    // False when no server is given: the test should skip.
    static bool configured()
    {
        return !qEnvironmentVariable("PDV_TEST_SERVER").isEmpty() && !qEnvironmentVariable("PDV_TEST_SERVER_DIR").isEmpty();
    }

    ServerDatabase()
        : m_name(qEnvironmentVariable("PDV_TEST_SERVER") + QLatin1Char(':') + qEnvironmentVariable("PDV_TEST_SERVER_DIR")
                 + QLatin1Char('/') + QUuid::createUuid().toString(QUuid::WithoutBraces) + QStringLiteral(".fdb"))
        , m_password(qEnvironmentVariable("PDV_TEST_SERVER_PASSWORD"))
    {
        Connection c(options());
        m_created = c.create() && DatabaseSchema::createShopTables(c);
        if (!m_created)
            m_error = c.lastError().text();
    }

    ~ServerDatabase()
    {
        Connection c(options());
        Connection::QuietScope quiet(c);
        if (c.open())
            c.dropDatabase();
    }

    ServerDatabase(const ServerDatabase&) = delete;
    ServerDatabase& operator=(const ServerDatabase&) = delete;

    bool created() const { return m_created; }
    const QString& error() const { return m_error; }
    const QString& name() const { return m_name; }
    const QString& password() const { return m_password; }

    ConnectionOptions options() const
    {
        ConnectionOptions o;
        o.databaseName = m_name;
        o.password = m_password;
        return o;
    }

private:
    QString m_name;
    QString m_password;
    bool m_created = false;
    QString m_error;
};

} // namespace pdv::test
