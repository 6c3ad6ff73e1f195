#pragma once

// The data modules a sale needs (system, finance, store), started on a new
// shop database, for the benchmarks that ring up sales.

#include "data/DataModules.h"
#include "data/DatabaseSchema.h"
#include "data/dtmController.h"
#include "data/dtmSistema.h"
#include "data/dtmStore.h"
#include "platform/db/Connection.h"

#include <QFile>
#include <QString>

#include <functional>
#include <memory>

namespace pdv::bench {

class BenchStore {
public:
    ~BenchStore()
    {
        m_store.reset();
        m_controller.reset();
        m_sistema.reset();
    }

    // Creates the shop database at `path` (a file there is replaced), starts
    // the system module on it as user 1 of "PDV", lets `addShop` write the
    // shop's rows, then creates the finance and store modules (not started).
    // False with error() set when a step failed.
    bool start(const QString& path, const std::function<bool(Connection&)>& addShop)
    {
        QFile::remove(path);
        {
            ConnectionOptions options;
            options.databaseName = path;
            Connection c(options);
            if (!c.create() || !DatabaseSchema::createShopTables(c))
                return fail(QStringLiteral("cannot create ") + path + QStringLiteral(": ") + c.lastError().text());
        }
        m_sistema = std::make_unique<dtmSistema>();
        if (!m_sistema->Start(path, false))
            return fail(QStringLiteral("cannot start on ") + path);
        m_sistema->ModuleName = QStringLiteral("PDV");
        m_sistema->CurrentUserId = 1;
        if (!addShop(m_sistema->connection()))
            return fail(QStringLiteral("cannot add the shop rows: ") + m_sistema->connection().lastError().text());
        m_modules.sistema = m_sistema.get();
        m_controller = std::make_unique<dtmController>(m_modules);
        m_store = std::make_unique<dtmStore>(m_modules);
        return true;
    }

    const QString& error() const { return m_error; }
    DataModules& modules() { return m_modules; }
    dtmSistema& sistema() { return *m_sistema; }
    dtmStore& store() { return *m_store; }
    Connection& connection() { return m_sistema->connection(); }

private:
    bool fail(const QString& why)
    {
        m_error = why;
        return false;
    }

    QString m_error;
    std::unique_ptr<dtmSistema> m_sistema;
    DataModules m_modules;
    std::unique_ptr<dtmController> m_controller;
    std::unique_ptr<dtmStore> m_store;
};

} // namespace pdv::bench
