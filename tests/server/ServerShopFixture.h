#pragma once

#include "ServerDatabase.h"
#include "support/RequiredPart.h"

#include "ScriptedDialogs.h"
#include "db/RecordingProgramExit.h"

#include "data/DataModules.h"
#include "data/dtmController.h"
#include "data/dtmSistema.h"
#include "data/dtmStore.h"
#include "platform/settings/Paths.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <memory>

namespace pdv::test {

// A fresh database on the real server, seeded as the first start of the
// program does, with the shop rows a test's counters need, ready before the
// worker processes meet on it.
class ServerShopTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        PDV_REQUIRE_PART(ServerDatabase::configured(), "no Firebird server given (scripts/test.sh starts one)");
        database = std::make_unique<ServerDatabase>();
        ASSERT_TRUE(database->created()) << database->error().toStdString();
        Paths::SetExeDir(programFolder.path() + QLatin1Char('/'));
        ASSERT_TRUE(prepareShop());
    }

    void TearDown() override
    {
        Paths::SetExeDir(QString());
        database.reset();
    }

    // The rows of the shop, written on the seeded database.
    virtual bool addShopRows(Connection& c) = 0;

    // Whether the store module starts once before the counters meet, so
    // that its start-up repairs are done by then.
    virtual bool startsStoreModule() const { return true; }

    std::unique_ptr<ServerDatabase> database;
    QTemporaryDir programFolder;
    ScriptedDialogs dialogs;
    RecordingProgramExit exit;

private:
    bool prepareShop()
    {
        dtmSistema sistema;
        InstallationSettings installation;
        installation.databasePassword = database->password();
        sistema.setInstallation(installation);
        if (!sistema.Start(database->name(), false) || !addShopRows(sistema.connection()))
            return false;
        if (!startsStoreModule())
            return true;
        DataModules modules;
        modules.sistema = &sistema;
        dtmController controller(modules);
        dtmStore store(modules);
        return store.Start() && dialogs.shown().empty();
    }
};

} // namespace pdv::test
