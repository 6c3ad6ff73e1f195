#include "../server/ServerDatabase.h"
#include "support/RequiredPart.h"

#include "ScriptedDialogs.h"
#include "db/RecordingProgramExit.h"

#include "data/DataModules.h"
#include "data/dtmController.h"
#include "data/dtmSistema.h"
#include "data/dtmStore.h"
#include "platform/settings/Paths.h"
#include "sales/SaleItemEntry.h"
#include "sales/SaleTotals.h"

#include <gtest/gtest.h>

#include <QProcess>
#include <QTcpSocket>
#include <QTemporaryDir>

#include <unistd.h>

namespace pdv::test {
namespace {

const QString Question = QStringLiteral("A conexão com o banco de dados foi perdida. Deseja reconectar?");

// Runs the server's init script with `action`; the server answers on its
// port again before a start returns.
::testing::AssertionResult serverScript(const QString& action)
{
    QProcess script;
    if (getuid() == 0)
        script.start(QStringLiteral("/etc/init.d/firebird3.0"), {action});
    else
        script.start(QStringLiteral("sudo"), {QStringLiteral("-n"), QStringLiteral("/etc/init.d/firebird3.0"), action});
    if (!script.waitForFinished(120000) || script.exitStatus() != QProcess::NormalExit || script.exitCode() != 0)
        return ::testing::AssertionFailure() << "firebird3.0 " << action.toStdString() << " failed: "
                                             << script.readAllStandardError().toStdString();
    if (action != QLatin1String("start"))
        return ::testing::AssertionSuccess();
    for (int attempt = 0; attempt < 300; ++attempt) {
        QTcpSocket socket;
        socket.connectToHost(QStringLiteral("127.0.0.1"), 3050);
        if (socket.waitForConnected(1000))
            return ::testing::AssertionSuccess();
        usleep(100000);
    }
    return ::testing::AssertionFailure() << "the server did not answer on 127.0.0.1:3050 after its start";
}

// The shared server restarts under a counter with a sale on screen: the
// cashier is asked to reconnect, and the sale with every item it had goes
// on after the reconnection. This test stops the server every other test
// of several counters uses, so it never runs beside them.
class ServerRestartTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        PDV_REQUIRE_PART(ServerDatabase::configured(), "no Firebird server given (scripts/test.sh starts one)");
        database = std::make_unique<ServerDatabase>();
        ASSERT_TRUE(database->created()) << database->error().toStdString();
        Paths::SetExeDir(programFolder.path() + QLatin1Char('/'));
        InstallationSettings installation;
        installation.databasePassword = database->password();
        sistema.setInstallation(installation);
        ASSERT_TRUE(sistema.Start(database->name(), false));
        sistema.CurrentUserId = 1;
        Connection& c = sistema.connection();
        ASSERT_TRUE(c.execute(QStringLiteral("INSERT INTO STR_CONFIGURACAO (ID_CONFIGURACAO, TP_TABELA) VALUES (1, 'A')")));
        ASSERT_TRUE(c.execute(QStringLiteral("INSERT INTO STR_PONTOSVENDA (ID_PONTOVENDA, TX_NOME, TP_VENDA_INICIO) "
                                             "VALUES (1, 'CAIXA', 'B')")));
        ASSERT_TRUE(c.execute(QStringLiteral("INSERT INTO STR_VENDEDORES (ID_VENDEDOR, TX_NOME, TP_SITUACAO) VALUES (1, 'ANA', 'A')")));
        for (int p = 1; p <= 3; ++p)
            ASSERT_TRUE(c.execute(QStringLiteral("INSERT INTO STR_PRODUTOS (ID_PRODUTO, CD_PRODUTO, TX_DESCRICAO, TP_SITUACAO, "
                                                 "VL_VENDA_A, TX_UNIDADE_ESTOQUE) VALUES (?, ?, ?, 'A', 2.5, 'UN')"),
                                  {p, QStringLiteral("0000%1").arg(p), QStringLiteral("PRODUTO %1").arg(p)}));
        modules.sistema = &sistema;
        controller = std::make_unique<dtmController>(modules);
        store = std::make_unique<dtmStore>(modules);
        ASSERT_TRUE(store->Start());
        for (Dataset* ds : {&store->tblConfiguracao, &store->tblPontosVenda, &store->tblVendedores})
            ASSERT_TRUE(ds->open());
        ASSERT_TRUE(store->OpenProductList(false));
        ASSERT_TRUE(store->OpenSaleDatasets());
        store->PointOfSaleMode = QStringLiteral("LOJA");
    }

    void TearDown() override
    {
        store.reset();
        controller.reset();
        sistema.connection().close();
        database.reset();
        Paths::SetExeDir(QString());
    }

    int storedItems(int sale)
    {
        return sistema.connection()
            .selectValue(QStringLiteral("SELECT COUNT(*) FROM STR_VENDAS_PRODUTOS WHERE ID_VENDA = ?"), {sale})
            .value_or(QVariant(-1))
            .toInt();
    }

    QTemporaryDir programFolder;
    ScriptedDialogs dialogs;
    RecordingProgramExit exit;
    std::unique_ptr<ServerDatabase> database;
    dtmSistema sistema;
    DataModules modules;
    std::unique_ptr<dtmController> controller;
    std::unique_ptr<dtmStore> store;
};

TEST_F(ServerRestartTest, TheCashierReconnectsAndTheSaleKeepsEveryItem)
{
    SaleTotals totals(modules);
    SaleItemEntry entry(modules, totals);
    ASSERT_TRUE(store->StartSale());
    ASSERT_TRUE(store->tblVendas.post());
    const int sale = store->tblVendas.field(QStringLiteral("ID_VENDA")).asInteger();
    for (const char* code : {"00001", "00002"})
        ASSERT_EQ(entry.Enter(QString::fromLatin1(code), QStringLiteral("1")).outcome, SaleItemEntry::Outcome::Added);
    ASSERT_TRUE(dialogs.texts().isEmpty());

    ASSERT_TRUE(serverScript(QStringLiteral("stop")));
    ASSERT_TRUE(serverScript(QStringLiteral("start")));

    // The next scan meets the dead attachment: the question, a yes, and the
    // item waits on screen to be posted on the new connection.
    dialogs.answer(Dialogs::Answer::Yes);
    const SaleItemEntry::Result third = entry.Enter(QStringLiteral("00003"), QStringLiteral("1"));
    EXPECT_EQ(dialogs.texts(), QStringList{Question});
    EXPECT_EQ(exit.requests, 0);
    EXPECT_TRUE(sistema.connection().isOpen());
    if (third.outcome != SaleItemEntry::Outcome::Added) {
        EXPECT_TRUE(store->tblVendasProdutos.checkBrowseMode());
        totals.RecalculateSaleTotals();
    }
    EXPECT_TRUE(store->tblVendas.checkBrowseMode());

    // The sale on screen is the same, with its three items, here and in
    // the database.
    EXPECT_EQ(store->tblVendas.field(QStringLiteral("ID_VENDA")).asInteger(), sale);
    EXPECT_EQ(store->tblVendasProdutos.recordCount(), 3);
    EXPECT_EQ(storedItems(sale), 3);
    EXPECT_EQ(dialogs.texts(), QStringList{Question});
}

} // namespace
} // namespace pdv::test
