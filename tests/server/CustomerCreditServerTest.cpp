/*
 * Runs two worker processes against one database and compares three accounts of the same sales:
 * what the workers report, what the sales table holds and what is left of the customer's credit.
 * addShopRows seeds the shop, then the test starts both workers, reads the "key;value" lines each
 * one leaves in its file, and queries the database once both have ended. Amounts are added and
 * compared as Currency, so the totals do not pick up the drift of summed doubles.
 */
#include "ServerShopFixture.h"
#include "support/RequiredPart.h"

#include "ScriptedDialogs.h"
#include "db/RecordingProgramExit.h"

#include "data/DataModules.h"
#include "data/dtmController.h"
#include "data/dtmSistema.h"
#include "data/dtmStore.h"
#include "platform/settings/Paths.h"
#include "platform/text/Currency.h"

#include <gtest/gtest.h>

#include <QDate>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <memory>
#include <set>

namespace pdv::test {
namespace {

constexpr int kCustomer = 30;
constexpr int kForm = 4;
// Two workers with 200 sales of at most 7.11 each take no more than 2844.00, so the available
// credit stays well above zero throughout.
constexpr double kStartCredit = 100000.0;

// Two counters sell on store credit to the same customer at the same time,
// each finishing its sales with "Finalizar Venda": the customer's available
// credit must carry every sale, to the cent.
class CustomerCreditServerTest : public ServerShopTest {
protected:
    // The chain stops at the first insert that fails and returns false. The price 2.37 ties in
    // with the amounts the test accepts (2.37, 4.74 and 7.11), and the customer's TX_SENHA with
    // the argument given to the workers, so change them together.
    bool addShopRows(Connection& c) override
    {
        return c.execute(QStringLiteral("INSERT INTO STR_CONFIGURACAO (ID_CONFIGURACAO, TP_TABELA) VALUES (1, 'A')"))
            && c.execute(QStringLiteral("INSERT INTO STR_PONTOSVENDA (ID_PONTOVENDA, TX_NOME, TP_VENDA_INICIO, DT_CAIXA) "
                                        "VALUES (1, 'CAIXA', 'B', ?)"),
                         {QDateTime(QDate::currentDate(), QTime())})
            && c.execute(QStringLiteral("INSERT INTO STR_VENDEDORES (ID_VENDEDOR, TX_NOME, TP_SITUACAO) VALUES (1, 'ANA', 'A')"))
            && c.execute(QStringLiteral("INSERT INTO STR_PRODUTOS (ID_PRODUTO, CD_PRODUTO, TX_DESCRICAO, TP_SITUACAO, "
                                        "VL_VENDA_A, TX_UNIDADE_ESTOQUE) VALUES (1, '00001', 'PRODUTO', 'A', 2.37, 'UN')"))
            && c.execute(QStringLiteral("INSERT INTO CTR_FORMASRECEBIMENTO (ID_FORMARECEBIMENTO, TX_DESCRICAO, TP_SITUACAO) "
                                        "VALUES (?, 'CREDIARIO', 'A')"),
                         {kForm})
            && c.execute(QStringLiteral("INSERT INTO CTR_CLIENTES (ID_CLIENTE, TX_NOME, TP_CADASTRO, TP_SITUACAO, VL_LIMITE, "
                                        "VL_DISPONIVEL, TX_SENHA) VALUES (?, 'RENATA MOURA', 'F', 'A', 1000, ?, '4321')"),
                         {kCustomer, kStartCredit});
    }
};

TEST_F(CustomerCreditServerTest, TwoCountersSellingOnCreditToOneCustomerTakeEverySaleFromItsCredit)
{
    constexpr int kPerWorker = 200;
    constexpr int kWorkers = 2;
    QTemporaryDir outputs;
    std::vector<std::unique_ptr<QProcess>> workers;
    // Both processes are started before either is waited for, so that their sales overlap. Each
    // has its own folder and sales file, which keeps the reports apart.
    for (int i = 0; i < kWorkers; ++i) {
        ASSERT_TRUE(QDir().mkpath(outputs.filePath(QStringLiteral("pdv%1").arg(i))));
        auto p = std::make_unique<QProcess>();
        // A worker's error output appears in that of the test, which helps to explain a bad exit
        // code.
        p->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        p->start(QStringLiteral(PDV_CREDIT_WORKER),
                 {database->name(), QString::number(kPerWorker), outputs.filePath(QStringLiteral("pdv%1").arg(i)),
                  QString::number(kCustomer), QStringLiteral("4321"), QString::number(kForm),
                  outputs.filePath(QStringLiteral("sales%1.txt").arg(i))});
        workers.push_back(std::move(p));
    }

    // What the workers say they sold: 1 to 3 units of 2,37 each.
    Currency sold;
    // Shared by both workers, so a key that was given out twice fails even when the two sales come
    // from different counters.
    std::set<int> keys;
    for (int i = 0; i < kWorkers; ++i) {
        // Waits up to 900000 ms, or 15 minutes. The other worker carries on while this one is
        // awaited.
        ASSERT_TRUE(workers[i]->waitForFinished(900000));
        ASSERT_EQ(workers[i]->exitStatus(), QProcess::NormalExit);
        ASSERT_EQ(workers[i]->exitCode(), 0) << "worker " << i;
        QFile f(outputs.filePath(QStringLiteral("sales%1.txt").arg(i)));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        int sales = 0;
        for (const QByteArray& line : f.readAll().split('\n')) {
            // A line break at the end of the file leaves an empty last piece after the split.
            if (line.isEmpty())
                continue;
            const QList<QByteArray> parts = line.split(';');
            ASSERT_EQ(parts.size(), 2) << line.toStdString();
            EXPECT_TRUE(keys.insert(parts[0].toInt()).second) << line.toStdString();
            const Currency value = Currency::fromDouble(parts[1].toDouble());
            // Both sides are converted to Currency, because a product such as 3 * 2.37 need not
            // equal 7.11 as a double.
            EXPECT_TRUE(value == Currency::fromDouble(2.37) || value == Currency::fromDouble(4.74)
                        || value == Currency::fromDouble(7.11))
                << line.toStdString();
            sold += value;
            ++sales;
        }
        EXPECT_EQ(sales, kPerWorker) << "worker " << i;
    }

    // Opened after both workers have ended, so it reads what they committed.
    Connection c(database->options());
    ASSERT_TRUE(c.open());
    const auto stored = c.selectValue(QStringLiteral("SELECT SUM(VL_VENDA) FROM STR_VENDAS WHERE ID_CLIENTE = ? "
                                                     "AND TP_SITUACAO = 'E'"),
                                      {kCustomer});
    ASSERT_TRUE(stored);
    EXPECT_EQ(Currency::fromDouble(stored->toDouble()), sold);
    // Catches a lost update. If sales of 2.37 and 4.74 both started from 100000.00 and each wrote
    // back its own result, 99995.26 or 99997.63 would remain instead of 99992.89, although both
    // sales were stored.
    const auto credit =
        c.selectValue(QStringLiteral("SELECT VL_DISPONIVEL FROM CTR_CLIENTES WHERE ID_CLIENTE = ?"), {kCustomer});
    ASSERT_TRUE(credit);
    EXPECT_EQ(Currency::fromDouble(credit->toDouble()), Currency::fromDouble(kStartCredit) - sold)
        << "available credit " << credit->toDouble() << ", sold " << sold.toDouble();
}

} // namespace
} // namespace pdv::test
