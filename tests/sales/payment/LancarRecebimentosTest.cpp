/*
 * Checks how the total of a sale becomes receivable rows: split over instalments, or as one
 * payment due on a fixed day. The tests prepare the sale and its term through the payment fixture,
 * launch the payment, and read the rows back from the database. Store credit also takes a booklet
 * number per instalment from the cash account, and that counter is tested directly too, once with
 * two connections competing for the same row. Rows changed by direct SQL must be refreshed in the
 * open datasets before the next launch.
 */
#include "PaymentFixture.h"

#include "platform/db/Connection.h"
#include "sales/StoreCreditBookletNumber.h"

#include <QTest>
#include <thread>

namespace pdv::test {
namespace {

class LancarRecebimentosTest : public PaymentFixture {
protected:
    // Builds a new SalePayment for each launch, so nothing passes from one launch to the next
    // except through the datasets and the database.
    SaleRuleResult launch()
    {
        SalePayment payment(modules);
        return payment.LancarRecebimentos();
    }
};

TEST_F(LancarRecebimentosTest, InstalmentTermsSplitTheTotal)
{
    struct Expected {
        double value;
        int days;
        bool settled;
    };
    // Instalments are rounded to cents and the first one takes up the difference. 100.00 in three
    // is 33.33 each, and the cent left over makes the first 33.34. 0.05 in two rounds to 0.03
    // each, a cent too much, so the first is 0.02. An instalment due in 0 days is settled at once.
    struct Case {
        double total;
        std::initializer_list<int> days;
        std::vector<Expected> rows;
    } cases[] = {
        {100.0, {0, 30, 60}, {{33.34, 0, true}, {33.33, 30, false}, {33.33, 60, false}}},
        {100.0, {30, 60}, {{50.0, 30, false}, {50.0, 60, false}}},
        {10.0, {30, 60, 90}, {{3.34, 30, false}, {3.33, 60, false}, {3.33, 90, false}}},
        {0.05, {0, 30}, {{0.02, 0, true}, {0.03, 30, false}}},
        {99.99, {0}, {{99.99, 0, true}}},
    };
    int termId = 100;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.total << " in " << c.days.size());
        // A new id for each case, starting at 101, keeps the terms apart.
        useInstalmentTerm(c.days, ++termId);
        setSale("VL_TOTAL", c.total);
        ASSERT_TRUE(launch());
        // The rows of the previous case are not deleted here. The count below fits only because a
        // launch replaces the instalments of the one before.
        const std::vector<Stored> rows = stored();
        ASSERT_EQ(rows.size(), c.rows.size());
        for (size_t i = 0; i < rows.size(); ++i) {
            EXPECT_DOUBLE_EQ(rows[i].value, c.rows[i].value) << i;
            EXPECT_EQ(rows[i].due, SaleDate.addDays(c.rows[i].days)) << i;
            EXPECT_EQ(rows[i].instalment, static_cast<int>(i) + 1);
            EXPECT_EQ(rows[i].instalments, static_cast<int>(c.rows.size()));
            EXPECT_EQ(rows[i].situation, c.rows[i].settled ? QStringLiteral("B") : QStringLiteral("A")) << i;
            // A settled instalment was received in full on the cash date.
            EXPECT_DOUBLE_EQ(rows[i].received, c.rows[i].settled ? c.rows[i].value : 0.0) << i;
            // An open instalment has no receiving date, which reads back as an invalid QDate.
            EXPECT_EQ(rows[i].receivedOn, c.rows[i].settled ? CashDate : QDate()) << i;
        }
        // After a launch the dataset stands on the first instalment, not on the last one written.
        EXPECT_EQ(receivables().recNo(), 1);
    }
}

TEST_F(LancarRecebimentosTest, PressingAgainRegeneratesInstalmentsButAddsFixedDayPayments)
{
    // Three instalments launched twice are still 3 rows, as the second launch replaces the first.
    // A fixed-day payment adds a row each time: 1 + 1 = 2.
    struct Case {
        bool fixedDay;
        size_t afterTwice;
    } cases[] = {{false, 3}, {true, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fixedDay ? "F" : "P");
        ASSERT_TRUE(sql(QStringLiteral("DELETE FROM CTR_RECEBIMENTOS")));
        // The rows were deleted behind the dataset's back. Without the refresh it would still hold
        // those of the previous case.
        ASSERT_TRUE(receivables().refresh());
        ASSERT_TRUE(sql(QStringLiteral("DELETE FROM CTR_PRAZOSRECEBIMENTO")));
        if (c.fixedDay)
            useFixedDayTerm(10);
        else
            useInstalmentTerm({0, 30, 60});
        ASSERT_TRUE(launch());
        ASSERT_TRUE(launch());
        EXPECT_EQ(stored().size(), c.afterTwice);
        // The open dataset has to agree with the table, not just the table with the rule.
        EXPECT_EQ(static_cast<size_t>(receivables().recordCount()), c.afterTwice);
    }
}

TEST_F(LancarRecebimentosTest, AFixedDayTermIsDueOnThatDayOfTheMonthAfter31Days)
{
    // The month is the one reached 31 days after the sale, the day is the term's. 31 January 2025
    // plus 31 days is 3 March, so day 10 gives 10 March. 15 January leads to 15 February, so day
    // 10 gives 10 February, which is fewer than 31 days after the sale. A day the month lacks is
    // not moved to its last day: the date is invalid, as it is for day 0.
    struct Case {
        QDate sold;
        int day;
        QDate due; // invalid: that month has no such day
    } cases[] = {
        {{2025, 1, 31}, 10, {2025, 3, 10}},
        {{2025, 1, 15}, 10, {2025, 2, 10}},
        {{2025, 12, 5}, 20, {2026, 1, 20}},
        {{2024, 1, 30}, 29, {2024, 3, 29}},
        {{2025, 3, 1}, 31, {}},
        {{2025, 1, 15}, 29, {}},
        {{2025, 1, 15}, 0, {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SalePayment::FixedDayDueDate(c.sold, c.day), c.due) << c.sold.toString(Qt::ISODate).toStdString()
                                                                       << " day " << c.day;
}

TEST_F(LancarRecebimentosTest, AFixedDayPaymentIsOneOpenReceivableOfTheTotal)
{
    // A sale on the last day of January skips February altogether, so the due date below is in
    // March.
    setSale("DT_VENDA", QDate(2025, 1, 31).startOfDay());
    useFixedDayTerm(10);
    setSale("VL_TOTAL", 123.45);
    ASSERT_TRUE(launch());
    const std::vector<Stored> rows = stored();
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_DOUBLE_EQ(rows[0].value, 123.45);
    EXPECT_EQ(rows[0].due, QDate(2025, 3, 10));
    EXPECT_EQ(rows[0].situation, QStringLiteral("A"));
    // The launch leaves the new receivable as the current row, which gives the key for reading it
    // back.
    const QVariant key = receivables().value(QStringLiteral("ID_RECEBIMENTO"));
    // The column name goes into the text because SQL cannot bind a name as a parameter; the key is
    // bound.
    auto column = [&](const char* c) {
        return value(QStringLiteral("SELECT %1 FROM CTR_RECEBIMENTOS WHERE ID_RECEBIMENTO = ?").arg(QLatin1String(c)), {key});
    };
    EXPECT_EQ(column("TP_COBRANCA").toString(), QStringLiteral("S"));
    EXPECT_EQ(column("DT_EMISSAO").toDate(), QDate(2025, 1, 31));
    EXPECT_EQ(column("ID_CONTA_CREDITO").toInt(), ReceivingAccount);
}

// Every refusal shows its message and leaves the receivables as they were.
TEST_F(LancarRecebimentosTest, RefusalsChangeNothing)
{
    // Each case spoils one thing, by way of arrange, in a sale that has just been launched without
    // trouble.
    struct Case {
        const char* what;
        std::function<void()> arrange;
        QString message;
    } cases[] = {
        {"zero total", [&] { setSale("VL_TOTAL", 0.0); },
         QStringLiteral("Não é necessário lançar recebimentos para esta venda.")},
        {"negative total", [&] { setSale("VL_TOTAL", -5.0); },
         QStringLiteral("Não é necessário lançar recebimentos para esta venda.")},
        {"no form", [&] { setSale("ID_FORMARECEBIMENTO", QVariant()); },
         QStringLiteral("Selecione a Forma de Recebimento")},
        {"no term", [&] { setSale("ID_PRAZORECEBIMENTO", QVariant()); },
         QStringLiteral("Selecione o Prazo de Recebimento")},
        {"term gone", [&] { setSale("ID_PRAZORECEBIMENTO", 999); }, QStringLiteral("Selecione o Prazo de Recebimento")},
        {"no account", [&] { setSale("ID_CONTA_CREDITO", QVariant()); },
         QStringLiteral("Selecione a Conta de Recebimento")},
        {"no instalments",
         [&] { ASSERT_TRUE(sql(QStringLiteral("UPDATE CTR_PRAZOSRECEBIMENTO SET NR_PARCELAS = 0"))); },
         QStringLiteral("Prazo de Recebimento sem o NÚMERO DE PARCELAS")},
        {"more instalments than term days",
         [&] { ASSERT_TRUE(sql(QStringLiteral("UPDATE CTR_PRAZOSRECEBIMENTO SET NR_PARCELAS = 13"))); },
         QStringLiteral("O Prazo de Recebimento tem 13 parcelas, mas só há prazos para 12.")},
        {"store credit without cash account", [&] { setSale("ID_FORMARECEBIMENTO", StoreCreditForm); },
         QStringLiteral("Não há Conta Caixa ligada à Conta de Recebimento do ponto de venda para numerar o carnê.")},
        {"day missing in the month",
         [&] {
             // Sold on 1 March, 31 days later is 1 April. April has no day 31, hence the 04/2025
             // in the message.
             useFixedDayTerm(31, 31);
             setSale("DT_VENDA", QDate(2025, 3, 1).startOfDay());
         },
         QStringLiteral("O dia de vencimento 31 do Prazo de Recebimento não existe em 04/2025. "
                        "Nenhum recebimento foi lançado.")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(sql(QStringLiteral("DELETE FROM CTR_PRAZOSRECEBIMENTO")));
        ASSERT_TRUE(sql(QStringLiteral("DELETE FROM CTR_RECEBIMENTOS")));
        ASSERT_TRUE(receivables().refresh());
        // From here to the term, everything an earlier case may have changed is put back, since
        // all cases share the same sale row.
        setSale("DT_VENDA", SaleDate.startOfDay());
        setSale("VL_TOTAL", 100.0);
        setSale("ID_FORMARECEBIMENTO", CashForm);
        setSale("ID_CONTA_CREDITO", ReceivingAccount);
        useInstalmentTerm({0, 30});
        // A good launch first, so that there are rows to lose: a refusal must not delete the old
        // instalments before it gives up.
        ASSERT_TRUE(launch());
        const std::vector<double> before = storedValues();
        dialogs.clear();

        c.arrange();
        const SaleRuleResult refused = launch();
        EXPECT_FALSE(refused);
        EXPECT_EQ(refused.messages, QStringList{c.message});
        // The message only comes back in the result. The rule opens no dialog of its own.
        EXPECT_TRUE(dialogs.texts().isEmpty());
        EXPECT_EQ(storedValues(), before);
        EXPECT_EQ(receivables().recordCount(), static_cast<int>(before.size()));
    }
}

TEST_F(LancarRecebimentosTest, TheNextBookletNumberKeepsTheWidthAndNeverCuts)
{
    // The number is padded with zeros to the width of the last one and grows when it needs to:
    // "0999" gives "1000", and so does "999". Blanks around it are dropped. Text that is no number
    // counts as zero but keeps its width, so "ABC" gives "001".
    const struct {
        const char* last;
        const char* next;
    } cases[] = {{"0999", "1000"}, {"999", "1000"}, {"", "1"}, {"0041", "0042"}, {" 7 ", "8"}, {"ABC", "001"},
                 {"9", "10"}};
    for (const auto& c : cases)
        EXPECT_EQ(StoreCreditBookletNumber::Next(QString::fromLatin1(c.last)), QString::fromLatin1(c.next)) << c.last;
}

TEST_F(LancarRecebimentosTest, StoreCreditInstalmentsTakeBookletNumbersFromTheCashAccount)
{
    // Each of the two instalments takes one number, and the last one taken is what the account
    // holds afterwards. An empty and a null number both start at 1.
    struct Case {
        QVariant last;
        QStringList numbers;
        const char* written;
    } cases[] = {
        {QStringLiteral("0999"), {QStringLiteral("1000"), QStringLiteral("1001")}, "1001"},
        {QStringLiteral("999"), {QStringLiteral("1000"), QStringLiteral("1001")}, "1001"},
        {QStringLiteral(""), {QStringLiteral("1"), QStringLiteral("2")}, "2"},
        {QVariant(), {QStringLiteral("1"), QStringLiteral("2")}, "2"},
    };
    setSale("ID_FORMARECEBIMENTO", StoreCreditForm);
    useInstalmentTerm({30, 60});
    const QString saleCode = sales().value(QStringLiteral("CD_VENDA")).toString();
    // With an empty sale code the comparison of the credit code below would prove nothing.
    ASSERT_FALSE(saleCode.isEmpty());
    // Another account of another chart account is left alone.
    addCashAccount(1, 999, QStringLiteral("0500"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.last.toString().toStdString());
        // Keeps account 1, which must stay untouched through all cases, and makes room for account
        // 2 with the number of this case.
        ASSERT_TRUE(sql(QStringLiteral("DELETE FROM CTR_CONTASCAIXA WHERE ID_CONTACAIXA <> 1")));
        addCashAccount(2, StoreCreditAccount, c.last);
        ASSERT_TRUE(launch());
        const std::vector<Stored> rows = stored();
        ASSERT_EQ(rows.size(), 2u);
        EXPECT_EQ(rows[0].debitCode, c.numbers[0]);
        EXPECT_EQ(rows[1].debitCode, c.numbers[1]);
        EXPECT_EQ(rows[0].creditCode, saleCode);
        EXPECT_EQ(value(QStringLiteral("SELECT CD_DOCUMENTO FROM CTR_CONTASCAIXA WHERE ID_CONTACAIXA = 2")).toString(),
                  QString::fromLatin1(c.written));
        EXPECT_EQ(value(QStringLiteral("SELECT ID_USUARIO FROM CTR_CONTASCAIXA WHERE ID_CONTACAIXA = 2")).toInt(), 1);
    }
    EXPECT_EQ(value(QStringLiteral("SELECT CD_DOCUMENTO FROM CTR_CONTASCAIXA WHERE ID_CONTACAIXA = 1")).toString(),
              QStringLiteral("0500"));
}

TEST_F(LancarRecebimentosTest, OtherFormsTakeNoBookletNumber)
{
    // A numbered account is there to take from, so the empty code below comes from the form of
    // payment and not from a missing account.
    addCashAccount(2, StoreCreditAccount, QStringLiteral("0041"));
    useInstalmentTerm({30});
    ASSERT_TRUE(launch());
    EXPECT_EQ(stored().at(0).debitCode, QString());
    EXPECT_EQ(value(QStringLiteral("SELECT CD_DOCUMENTO FROM CTR_CONTASCAIXA")).toString(), QStringLiteral("0041"));
}

// A number another workstation wrote after our read is not given again:
// the take reads the account afresh each time.
TEST_F(LancarRecebimentosTest, BookletNumbersFollowWhatAnotherWorkstationTook)
{
    addCashAccount(2, StoreCreditAccount, QStringLiteral("0010"));
    StoreCreditBookletNumber booklet(sistema->connection());
    // Take() expects the id of the cash account. CashAccountOf() finds that id from the chart
    // account.
    EXPECT_EQ(booklet.Take(2, 1), QStringLiteral("0011"));
    ASSERT_TRUE(sql(QStringLiteral("UPDATE CTR_CONTASCAIXA SET CD_DOCUMENTO = '0020' WHERE ID_CONTACAIXA = 2")));
    EXPECT_EQ(booklet.Take(2, 1), QStringLiteral("0021"));
    // An unknown cash account gives an empty text, not a first number.
    EXPECT_EQ(booklet.Take(99, 1), QString());
    EXPECT_EQ(booklet.CashAccountOf(StoreCreditAccount), std::optional<int>(2));
    EXPECT_EQ(booklet.CashAccountOf(12345), std::nullopt);
}

// Two counters at once: this one reads the account while another counter's
// take is not committed yet, and waits on its row lock. It must not hand
// out the number the other took.
TEST_F(LancarRecebimentosTest, ACounterWaitingOnAnotherTakesTheNumberAfterIt)
{
    addCashAccount(2, StoreCreditAccount, QStringLiteral("0010"));
    // A transaction belongs to its connection, so each counter gets its own, and the fixture's
    // connection stays free for the queries below.
    Connection other(sistema->connection().options());
    ASSERT_TRUE(other.open());
    ASSERT_TRUE(other.beginTransaction());
    // Not committed yet: until then the row stays locked and other connections still read 0010.
    ASSERT_TRUE(other.execute(QStringLiteral("UPDATE CTR_CONTASCAIXA SET CD_DOCUMENTO = '0011' WHERE ID_CONTACAIXA = 2")));

    Connection mine(sistema->connection().options());
    ASSERT_TRUE(mine.open());
    QString taken;
    // While the thread runs, it alone uses mine and taken. The test reads taken only after join().
    std::thread counter([&] { taken = StoreCreditBookletNumber(mine).Take(2, 1); });
    // Commit only once this counter's conditional update waits on the lock.
    const bool waiting = QTest::qWaitFor(
        [&] {
            return value(QStringLiteral("SELECT COUNT(*) FROM MON$STATEMENTS WHERE MON$STATE = 1 "
                                        "AND MON$SQL_TEXT CONTAINING 'COALESCE(CD_DOCUMENTO'"))
                       .toInt()
                   > 0;
        },
        60000);
    // The commit has to come before join(), or the thread could wait on the row lock for ever.
    // EXPECT is used because leaving the test with the thread not yet joined would end the whole
    // process.
    EXPECT_TRUE(other.commit());
    counter.join();
    EXPECT_TRUE(waiting);
    // Going on from the 0010 that was stored at first would give 0011, the number the other
    // counter took.
    EXPECT_EQ(taken, QStringLiteral("0012"));
    EXPECT_EQ(value(QStringLiteral("SELECT CD_DOCUMENTO FROM CTR_CONTASCAIXA WHERE ID_CONTACAIXA = 2")).toString(),
              QStringLiteral("0012"));
}

TEST_F(LancarRecebimentosTest, TheSalesCustomerBecomesTheCurrentCustomer)
{
    addCustomer(6, QStringLiteral("JOSE"), 66);
    ASSERT_TRUE(controller->tblClientes.refresh());
    // Moves the customer list away from the sale's customer, so that the launch has to move it
    // back to customer 5.
    ASSERT_TRUE(controller->tblClientes.locate(QStringLiteral("ID_CLIENTE"), 6));
    useInstalmentTerm({30});
    ASSERT_TRUE(launch());
    EXPECT_EQ(controller->tblClientes.value(QStringLiteral("ID_CLIENTE")).toInt(), 5);
}

} // namespace
} // namespace pdv::test
