#include "ServerShopFixture.h"
#include "support/RequiredPart.h"

#include "ScriptedDialogs.h"
#include "db/RecordingProgramExit.h"

#include "data/dtmSistema.h"
#include "platform/settings/Paths.h"

#include <gtest/gtest.h>

#include <QDate>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <map>
#include <memory>

namespace pdv::test {
namespace {

constexpr int kInstalments = 80;

// Two counters receive the same store-credit instalments at the same time,
// one after the other in the same order: each instalment must be received
// exactly once, by one of them, with its charges.
class StoreCreditReceiptServerTest : public ServerShopTest {
protected:
    bool addShopRows(Connection& c) override
    {
        if (!c.execute(QStringLiteral("INSERT INTO STR_PONTOSVENDA (ID_PONTOVENDA, TX_NOME, DT_CAIXA) VALUES (1, 'CAIXA', ?)"),
                          {QDate(2026, 5, 15).startOfDay()}))
            return false;
        for (int i = 1; i <= kInstalments; ++i) {
            if (!c.execute(QStringLiteral("INSERT INTO CTR_RECEBIMENTOS (ID_RECEBIMENTO, TP_RECEBIMENTO, TP_SITUACAO, "
                                          "ID_CONTA_DEBITO, CD_CREDITO, CD_DEBITO, DT_VENCIMENTO, VL_DOCUMENTO, "
                                          "VL_BOLETO_MULTA, VL_BOLETO_JUROS, VL_RECEBIMENTO) "
                                          "VALUES (?, 'R', 'A', 500, '4321', ?, ?, 100, 2, 0.33, 0)"),
                           {i, QStringLiteral("P%1").arg(i, 4, 10, QLatin1Char('0')), QDate(2026, 5, 10).startOfDay()}))
                return false;
        }
        return true;
    }

    bool startsStoreModule() const override { return false; }
};

TEST_F(StoreCreditReceiptServerTest, TwoCountersReceivingTheSameInstalmentsReceiveEachExactlyOnce)
{
    constexpr int kWorkers = 2;
    QTemporaryDir outputs;
    std::vector<std::unique_ptr<QProcess>> workers;
    for (int i = 0; i < kWorkers; ++i) {
        const QString folder = outputs.filePath(QStringLiteral("pdv%1").arg(i));
        ASSERT_TRUE(QDir().mkpath(folder));
        auto p = std::make_unique<QProcess>();
        p->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        p->start(QStringLiteral(PDV_RECEIPT_WORKER), {database->name(), folder, QString::number(kInstalments),
                                                     outputs.filePath(QStringLiteral("receipts%1.txt").arg(i))});
        workers.push_back(std::move(p));
    }

    std::map<int, int> settledBy; // instalment -> the counter that settled it
    for (int i = 0; i < kWorkers; ++i) {
        ASSERT_TRUE(workers[i]->waitForFinished(600000));
        ASSERT_EQ(workers[i]->exitStatus(), QProcess::NormalExit);
        ASSERT_EQ(workers[i]->exitCode(), 0) << "worker " << i;
        QFile f(outputs.filePath(QStringLiteral("receipts%1.txt").arg(i)));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        int lines = 0;
        for (const QByteArray& line : f.readAll().split('\n')) {
            if (line.isEmpty())
                continue;
            ++lines;
            const QList<QByteArray> parts = line.split(';');
            ASSERT_EQ(parts.size(), 2) << line.toStdString();
            if (parts[1] == "B") {
                const bool first = settledBy.emplace(parts[0].toInt(), i).second;
                EXPECT_TRUE(first) << "instalment " << parts[0].toStdString() << " received by both counters";
            }
        }
        EXPECT_EQ(lines, kInstalments) << "worker " << i;
    }
    EXPECT_EQ(settledBy.size(), static_cast<size_t>(kInstalments));

    Connection c(database->options());
    ASSERT_TRUE(c.open());
    const auto rows = c.select(QStringLiteral("SELECT COUNT(*), MIN(VL_RECEBIMENTO), MAX(VL_RECEBIMENTO), MIN(TP_SITUACAO), "
                                              "MAX(TP_SITUACAO), MIN(VL_JUROS), MAX(VL_JUROS) FROM CTR_RECEBIMENTOS"));
    ASSERT_TRUE(rows && rows->rows.size() == 1);
    const QVariantList& r = rows->rows.constFirst();
    EXPECT_EQ(r.value(0).toInt(), kInstalments);
    EXPECT_EQ(r.value(1).toDouble(), 103.65);
    EXPECT_EQ(r.value(2).toDouble(), 103.65);
    EXPECT_EQ(r.value(3).toString(), QStringLiteral("B"));
    EXPECT_EQ(r.value(4).toString(), QStringLiteral("B"));
    EXPECT_EQ(r.value(5).toDouble(), 1.65);
    EXPECT_EQ(r.value(6).toDouble(), 1.65);
}

} // namespace
} // namespace pdv::test
