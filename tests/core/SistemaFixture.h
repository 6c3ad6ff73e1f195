#pragma once

#include "ScriptedDialogs.h"
#include "db/RecordingProgramExit.h"
#include "db/TestDatabase.h"

#include "data/dtmSistema.h"
#include "platform/settings/Paths.h"
#include "platform/text/ManualClock.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

namespace pdv::test {

// A system data module on a database of its own with every table, a fixed
// clock, scripted dialogs and a recorded program end. The program folder
// (log files) is a temporary folder.
class SistemaFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        clock.setNow(QDateTime(QDate(2026, 12, 15), QTime(10, 30, 0)));
        Clock::setInstance(&clock);
        Paths::SetExeDir(programFolder.path() + QLatin1Char('/'));
        db = TestDatabase::withSchema();
        sistema = std::make_unique<dtmSistema>();
    }

    void TearDown() override
    {
        sistema.reset();
        Clock::setInstance(nullptr);
        Paths::SetExeDir(QString());
    }

    bool start() { return sistema->Start(db->path(), false); }

    int count(const QString& sql)
    {
        return sistema->connection().selectValue(sql)->toInt();
    }

    QTemporaryDir programFolder;
    ManualClock clock;
    ScriptedDialogs dialogs;
    RecordingProgramExit exit;
    std::unique_ptr<TestDatabase> db;
    std::unique_ptr<dtmSistema> sistema;
};

} // namespace pdv::test
