#pragma once

// The data modules a sale needs (system, finance, store), started on a new
// shop database, for the benchmarks that ring up sales.

#include "data/DataModules.h"
#include "data/DatabaseSchema.h"
#include "data/dtmController.h"
#include "data/dtmSistema.h"
#include "data/dtmStore.h"
#include "platform/db/Connection.h"
#include "platform/settings/Paths.h"
#include "platform/ui/ConsoleDialogs.h"
#include "platform/ui/Dialogs.h"

#include <QFile>
#include <QString>

#include <functional>
#include <memory>

namespace pdv::bench {

class BenchStore {
public:
    // No message may appear while measuring: the first one is kept.
    BenchStore()
    {
        m_dialogs.shown = [this](const QString& text) {
            if (m_firstMessage.isEmpty())
                m_firstMessage = text;
        };
        Dialogs::setInstance(&m_dialogs);
    }

    ~BenchStore()
    {
        m_store.reset();
        m_controller.reset();
        m_sistema.reset();
        Dialogs::setInstance(nullptr);
    }

    // Creates the shop database `file` in `folder` (a file there is
    // replaced; the error and sale action logs go beside it), starts the
    // system module on it as user 1 of "PDV", lets `addShop` write the
    // shop's rows, then starts the store module and opens the lists and sale
    // datasets a sale reads. False with error() set when a step failed.
    bool start(const QString& folder, const QString& file, const std::function<bool(Connection&)>& addShop)
    {
        Paths::SetExeDir(folder + QLatin1Char('/'));
        QFile::remove(dtmStore::SaleActionLogPath());
        const QString path = folder + QLatin1Char('/') + file;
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
        dtmStore& s = *m_store;
        if (!s.Start() || !s.tblConfiguracao.open() || !s.tblPontosVenda.open() || !s.tblVendedores.open()
            || !s.tblCfop.open() || !s.tblSeries.open() || !s.OpenProductList(false) || !s.OpenSaleDatasets())
            return fail(QStringLiteral("cannot open the store datasets: ") + connection().lastError().text());
        return true;
    }

    const QString& error() const { return m_error; }
    // The first message shown since the start, empty when none.
    const QString& firstMessage() const { return m_firstMessage; }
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

    ConsoleDialogs m_dialogs;
    QString m_firstMessage;
    QString m_error;
    std::unique_ptr<dtmSistema> m_sistema;
    DataModules m_modules;
    std::unique_ptr<dtmController> m_controller;
    std::unique_ptr<dtmStore> m_store;
};

} // namespace pdv::bench
