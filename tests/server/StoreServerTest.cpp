#include "ServerShopFixture.h"
#include "support/RequiredPart.h"

#include "ScriptedDialogs.h"
#include "db/RecordingProgramExit.h"

#include "data/DataModules.h"
#include "data/SaleActionLog.h"
#include "data/dtmController.h"
#include "data/dtmSistema.h"
#include "data/dtmStore.h"
#include "platform/settings/Paths.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <memory>
#include <set>

namespace pdv::test {
namespace {

// Two point-of-sale workstations ring up sales at the same time on one
// server database: every sale must get a key and a sale number of its own.
class StoreServerTest : public ServerShopTest {
protected:
    bool addShopRows(Connection& c) override
    {
        return c.execute(QStringLiteral("INSERT INTO STR_CONFIGURACAO (ID_CONFIGURACAO, TP_TABELA) VALUES (1, 'A')"))
            && c.execute(QStringLiteral("INSERT INTO STR_PONTOSVENDA (ID_PONTOVENDA, TX_NOME, TP_VENDA_INICIO) "
                                        "VALUES (1, 'CAIXA', 'B')"))
            && c.execute(QStringLiteral("INSERT INTO STR_VENDEDORES (ID_VENDEDOR, TX_NOME, TP_SITUACAO) VALUES (1, 'ANA', 'A')"))
            && c.execute(QStringLiteral("INSERT INTO STR_PRODUTOS (ID_PRODUTO, CD_PRODUTO, TX_DESCRICAO, TP_SITUACAO, "
                                        "VL_VENDA_A) VALUES (1, '00001', 'PRODUTO', 'A', 2.5)"));
    }
};

TEST_F(StoreServerTest, TwoWorkstationsGiveEverySaleItsOwnKeyAndNumber)
{
    constexpr int kPerWorker = 200;
    constexpr int kWorkers = 2;
    QTemporaryDir outputs;
    std::vector<std::unique_ptr<QProcess>> workers;
    for (int i = 0; i < kWorkers; ++i) {
        ASSERT_TRUE(QDir().mkpath(outputs.filePath(QStringLiteral("pdv%1").arg(i))));
        auto p = std::make_unique<QProcess>();
        p->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        p->start(QStringLiteral(PDV_STORE_WORKER),
                 {database->name(), QString::number(kPerWorker), outputs.filePath(QStringLiteral("pdv%1").arg(i)),
                  outputs.filePath(QStringLiteral("sales%1.txt").arg(i))});
        workers.push_back(std::move(p));
    }

    std::set<int> keys;
    std::set<QString> numbers;
    for (int i = 0; i < kWorkers; ++i) {
        ASSERT_TRUE(workers[i]->waitForFinished(600000));
        ASSERT_EQ(workers[i]->exitStatus(), QProcess::NormalExit);
        ASSERT_EQ(workers[i]->exitCode(), 0) << "worker " << i;
        QFile f(outputs.filePath(QStringLiteral("sales%1.txt").arg(i)));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        int sales = 0;
        for (const QByteArray& line : f.readAll().split('\n')) {
            if (line.isEmpty())
                continue;
            const QList<QByteArray> parts = line.split(';');
            ASSERT_EQ(parts.size(), 2) << line.toStdString();
            EXPECT_TRUE(keys.insert(parts[0].toInt()).second) << "sale key given twice: " << line.toStdString();
            EXPECT_TRUE(numbers.insert(QString::fromLatin1(parts[1])).second) << "sale number given twice: " << line.toStdString();
            ++sales;
        }
        EXPECT_EQ(sales, kPerWorker) << "worker " << i;

        // Each workstation logged its own sales.
        QStringList logged;
        ASSERT_TRUE(SaleActionLog(outputs.filePath(QStringLiteral("pdv%1/sys86.dll").arg(i)),
                                  InstallationSettings().scrambler)
                        .read(logged));
        EXPECT_EQ(logged.filter(QStringLiteral("Ação:Criou")).size(), kPerWorker) << "worker " << i;
    }

    // The database agrees, and the numbers of series 1 run without a gap.
    Connection c(database->options());
    ASSERT_TRUE(c.open());
    const auto sales = c.select(QStringLiteral("SELECT ID_VENDA, CD_VENDA, ID_SERIE FROM STR_VENDAS"));
    ASSERT_TRUE(sales);
    ASSERT_EQ(sales->rows.size(), kWorkers * kPerWorker);
    std::set<QString> stored;
    for (int row = 0; row < sales->rows.size(); ++row) {
        stored.insert(sales->value(row, QStringLiteral("CD_VENDA")).toString());
        EXPECT_EQ(sales->value(row, QStringLiteral("ID_SERIE")).toInt(), 1);
    }
    std::set<QString> expected;
    for (int n = 1; n <= kWorkers * kPerWorker; ++n)
        expected.insert(QString::number(n).rightJustified(5, QLatin1Char('0')));
    EXPECT_TRUE(stored == expected) << "the sale numbers are not 00001 to 00400, once each";
    EXPECT_EQ(c.selectValue(QStringLiteral("SELECT COUNT(DISTINCT ID_ITEM) FROM STR_VENDAS_PRODUTOS"))->toInt(),
              kWorkers * kPerWorker);
}

} // namespace
} // namespace pdv::test
