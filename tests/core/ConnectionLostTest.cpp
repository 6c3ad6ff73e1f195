/*
 * Runs the database error handler on its own, with no database behind it. Errors are built by
 * hand, reconnecting is a counter that can be told to fail, and dialogs and program end are
 * recorded. The tests cover how the list of engine codes tells a lost connection from a server
 * that never answered, and how question and attempt alternate until one succeeds or the user
 * refuses.
 */
#include "ScriptedDialogs.h"
#include "db/RecordingProgramExit.h"

#include "core/DatabaseErrorHandler.h"
#include "platform/db/GdsCodes.h"

#include <gtest/gtest.h>

namespace pdv::test {
namespace {

const QString Question = QStringLiteral("A conexão com o banco de dados foi perdida. Deseja reconectar?");

DbError engineError(std::vector<long> codes, const QString& statement)
{
    DbError e;
    // Has to come before the move below, which empties the vector. The list must hold at least one
    // code, since front() on an empty vector is undefined.
    e.code = codes.front();
    e.codes = std::move(codes);
    e.messages << QStringLiteral("engine line");
    e.statement = statement;
    return e;
}

// Every way a running program loses its connection (the server restarted
// or shut the attachment down, the network cut) asks the cashier to
// reconnect; a failed attempt asks again; only a refusal ends the program.
class ConnectionLostTest : public ::testing::Test {
protected:
    // The reconnect function works on this fixture's counters through this, so a handler must not
    // outlive the test. Counters changed between two errors take effect on an existing handler.
    DatabaseErrorHandler handler()
    {
        DatabaseErrorHandler::Environment environment;
        environment.databaseName = [] { return QStringLiteral("127.0.0.1:/dados/loja.fdb"); };
        environment.reconnect = [this] {
            ++attempts;
            // With failingAttempts at 2, attempts 1 and 2 fail and the third succeeds, as 3 > 2.
            // With 0 the first one succeeds.
            return attempts > failingAttempts;
        };
        return DatabaseErrorHandler(environment);
    }

    ScriptedDialogs dialogs;
    RecordingProgramExit exit;
    int attempts = 0;
    int failingAttempts = 0;
};

TEST_F(ConnectionLostTest, EveryLostConnectionAsksToReconnect)
{
    const QString select = QStringLiteral("SELECT * FROM STR_VENDAS");
    // In some cases the telling code is not the first: {335544344, 335544726} must still count as
    // lost, so looking at the leading code alone is not enough. Cases without a statement show
    // that an empty one does not rule out a lost connection.
    const struct Case {
        const char* name;
        std::vector<long> codes;
        QString statement;
    } cases[] = {
        {"connection lost", {335544741}, select},
        {"connection lost at connect", {335544741}, QString()},
        {"no answer from the server", {335544721, 335544726}, select},
        {"error reading from the connection", {335544726}, select},
        {"error writing to the connection", {335544727}, select},
        {"connection shut down", {335544856}, select},
        {"connection lost to the server process", {335544648}, select},
        {"server shutting down", {335544971}, select},
        {"lost code after a general one", {335544344, 335544726}, select},
        {"a transaction started on a broken attachment", {335544721, 335544726}, QString()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        dialogs.clear();
        // The whole loop shares one fixture, so the counters start again at zero for each case.
        attempts = 0;
        exit.requests = 0;
        dialogs.answer(Dialogs::Answer::Yes);
        DatabaseErrorHandler h = handler();
        EXPECT_EQ(h.handleDatabaseError(engineError(c.codes, c.statement)), ErrorOutcome::Continue);
        EXPECT_EQ(dialogs.texts(), QStringList{Question});
        EXPECT_EQ(attempts, 1);
        EXPECT_EQ(exit.requests, 0);
    }
}

TEST_F(ConnectionLostTest, NoServerAtConnectIsNotALostConnection)
{
    // The first code, 335544721, also appears in lost connections above. Here it comes with
    // 335544722 instead of 335544726, and the program ends without a question or an attempt to
    // reconnect.
    DatabaseErrorHandler h = handler();
    // What the engine says when nobody answers at connect time.
    EXPECT_EQ(h.handleDatabaseError(engineError({335544721, 335544722}, QString())), ErrorOutcome::EndProgram);
    EXPECT_EQ(dialogs.texts(), QStringList{QStringLiteral("Não foi possível conectar ao banco:127.0.0.1:/dados/loja.fdb"
                                                          "\r\rPor favor, contacte o administrador da rede.")});
    EXPECT_EQ(attempts, 0);
}

TEST_F(ConnectionLostTest, AFailedReconnectionAsksAgainAndOnlyARefusalEndsTheProgram)
{
    // Two failures and then a success take three answers, three questions and three attempts.
    failingAttempts = 2;
    for (int i = 0; i < 3; ++i)
        dialogs.answer(Dialogs::Answer::Yes);
    DatabaseErrorHandler h = handler();
    EXPECT_EQ(h.handleDatabaseError(engineError({335544726}, QStringLiteral("UPDATE STR_VENDAS"))), ErrorOutcome::Continue);
    EXPECT_EQ(dialogs.texts(), QStringList(3, Question));
    EXPECT_EQ(attempts, 3);
    EXPECT_EQ(exit.requests, 0);

    dialogs.clear();
    // Back at zero, the next attempt fails again, since 1 > 2 is false. The question returns and
    // the "No" ends the program.
    attempts = 0;
    dialogs.answer(Dialogs::Answer::Yes);
    dialogs.answer(Dialogs::Answer::No);
    EXPECT_EQ(h.handleDatabaseError(engineError({335544727}, QStringLiteral("UPDATE STR_VENDAS"))), ErrorOutcome::EndProgram);
    EXPECT_EQ(dialogs.texts(), QStringList(2, Question));
    // The handler both requests the program end, once, and reports it in its result.
    EXPECT_EQ(exit.requests, 1);
}

} // namespace
} // namespace pdv::test
