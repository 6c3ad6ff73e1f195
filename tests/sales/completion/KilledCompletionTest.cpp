#include "SaleFixture.h"

#include "sales/SaleCompletion.h"

#include "data/dtmController.h"
#include "data/dtmStore.h"

#include <QProcess>

namespace pdv::test {
namespace {

constexpr int CreditCustomer = 30;
constexpr double FormerCredit = 500.0;
constexpr double SaleTotal = 60.0;

// A point of sale that dies in the middle of "Finalizar Venda": a worker
// process finishes a store-credit sale and is killed after the step under
// test; this process then opens the database as the next run of the program
// would, and finishes the sale again.
//
// The embedded engine holds a database for one process at a time, so this
// process detaches before the worker runs and attaches again after it died.
class KilledCompletionTest : public SaleFixture, public ::testing::WithParamInterface<int> {
protected:
    void SetUp() override
    {
        SaleFixture::SetUp();
        addCustomer(CreditCustomer, QStringLiteral("RENATA MOURA"), QVariant());
        ASSERT_TRUE(sql(QStringLiteral("UPDATE CTR_CLIENTES SET TP_CADASTRO = 'F', TP_SITUACAO = 'A', VL_LIMITE = 1000, "
                                       "VL_DISPONIVEL = ?, TX_SENHA = '4321' WHERE ID_CLIENTE = ?"),
                        {FormerCredit, CreditCustomer}));
    }

    // One shirt, half paid in cash today and half on the card next month.
    int creditSale()
    {
        const int sale = addSale(QStringLiteral("00077"), {{"ID_CLIENTE", CreditCustomer},
                                                          {"VL_SUBTOTAL", SaleTotal},
                                                          {"VL_TOTAL", SaleTotal}});
        addItem(sale, shirt, 1, SaleTotal, 0, SaleTotal);
        addReceivable(sale, Cash, QDate(2026, 3, 9), SaleTotal / 2);
        addReceivable(sale, Card, QDate(2026, 4, 9), SaleTotal / 2);
        return sale;
    }

    // Runs the worker on the detached database; its standard output, or a
    // failure that says what went wrong.
    ::testing::AssertionResult killWorkerAfter(int sale, int step)
    {
        sistema->connection().close();
        QProcess worker;
        worker.start(QStringLiteral(PDV_COMPLETION_WORKER), {db->path(), QString::number(sale), QString::number(step),
                                                             programFolder.path(), QStringLiteral("4321")});
        const bool ended = worker.waitForFinished(120000);
        const QString out = QString::fromLocal8Bit(worker.readAllStandardOutput()).trimmed();
        const QString err = QString::fromLocal8Bit(worker.readAllStandardError()).trimmed();
        if (!ended)
            return ::testing::AssertionFailure() << "worker did not end";
        if (worker.exitStatus() != QProcess::CrashExit || out != QStringLiteral("killed after step %1").arg(step))
            return ::testing::AssertionFailure() << "worker exit code " << worker.exitCode() << ", output \""
                                                 << out.toStdString() << "\", errors \"" << err.toStdString() << '"';
        return ::testing::AssertionSuccess();
    }

    double credit()
    {
        return stored(QStringLiteral("CTR_CLIENTES"), QStringLiteral("VL_DISPONIVEL"), QStringLiteral("ID_CLIENTE"),
                      CreditCustomer)
            .toDouble();
    }

    QStringList debitCodes(int sale)
    {
        QStringList codes;
        const auto rows = sistema->connection().select(
            QStringLiteral("SELECT CD_DEBITO FROM CTR_RECEBIMENTOS WHERE ID_LANCAMENTO = ? ORDER BY DT_VENCIMENTO"), {sale});
        for (const QVariantList& row : rows->rows)
            codes << row.value(0).toString();
        return codes;
    }
};

TEST_P(KilledCompletionTest, TheNextFinishCompletesTheSaleAndTakesTheCreditOnce)
{
    const int step = GetParam();
    const int sale = creditSale();
    ASSERT_TRUE(killWorkerAfter(sale, step));

    ASSERT_TRUE(sistema->connection().open());
    for (const char* table : {"STR_VENDAS", "STR_VENDAS_PRODUTOS", "CTR_RECEBIMENTOS", "CTR_CLIENTES"})
        EXPECT_TRUE(sistema->connection().select(QStringLiteral("SELECT * FROM %1").arg(QLatin1String(table)))) << table;
    EXPECT_NE(storedSale(sale, "TP_SITUACAO").toString(), QStringLiteral("E"));
    // The credit goes with the sale's final value, in one transaction: a
    // death inside it (step 4) keeps neither.
    const bool taken = step >= 8;
    EXPECT_DOUBLE_EQ(credit(), taken ? FormerCredit - SaleTotal : FormerCredit);
    EXPECT_EQ(storedSale(sale, "VL_VENDA").isNull(), !taken);

    ASSERT_TRUE(controller->tblClientes.refresh());
    openSale(sale);
    SaleCompletion finish(modules, SaleScreenMode::Counter);
    finish.askCustomerPassword = [] { return std::optional<QString>(QStringLiteral("4321")); };
    finish.printReceipt = [] { return true; };
    EXPECT_EQ(finish.Finalize(), SaleCompletion::Result::Finished);
    EXPECT_TRUE(dialogs.texts().isEmpty()) << dialogs.texts().join(QLatin1Char('|')).toStdString();

    EXPECT_EQ(storedSale(sale, "TP_SITUACAO").toString(), QStringLiteral("E"));
    EXPECT_EQ(storedSale(sale, "TP_VENDA").toString(), QStringLiteral("B"));
    EXPECT_DOUBLE_EQ(storedSale(sale, "VL_VENDA").toDouble(), SaleTotal);
    EXPECT_DOUBLE_EQ(credit(), FormerCredit - SaleTotal);
    EXPECT_EQ(debitCodes(sale), (QStringList{QStringLiteral("00077-A"), QStringLiteral("00077-B")}));
    EXPECT_DOUBLE_EQ(value(QStringLiteral("SELECT SUM(VL_VENDA) FROM STR_VENDAS_PRODUTOS WHERE ID_VENDA = ?"), {sale})
                         .toDouble(),
                     SaleTotal);
}

TEST_F(KilledCompletionTest, AProgramKilledAfterTheLastPostLeavesTheSaleIssuedWithTheCreditTakenOnce)
{
    const int sale = creditSale();
    ASSERT_TRUE(killWorkerAfter(sale, 13));

    ASSERT_TRUE(sistema->connection().open());
    EXPECT_EQ(storedSale(sale, "TP_SITUACAO").toString(), QStringLiteral("E"));
    EXPECT_EQ(storedSale(sale, "TP_VENDA").toString(), QStringLiteral("B"));
    EXPECT_DOUBLE_EQ(credit(), FormerCredit - SaleTotal);
    EXPECT_EQ(debitCodes(sale), (QStringList{QStringLiteral("00077-A"), QStringLiteral("00077-B")}));
}

// Every step after which the finish has written something; 4 is inside the
// transaction of the customer's credit.
INSTANTIATE_TEST_SUITE_P(EachStep, KilledCompletionTest, ::testing::Values(1, 4, 5, 6, 8, 9, 10, 11, 12),
                         [](const ::testing::TestParamInfo<int>& info) { return "Step" + std::to_string(info.param); });

} // namespace
} // namespace pdv::test
