#include "FinanceFixture.h"

namespace pdv::test {
namespace {

class ReceivableRulesTest : public FinanceFixture {
protected:
    Dataset& receivables() { return controller->tblRecebimentos; }

    // A posted receivable of `document` due on `due`; its key.
    int addReceivable(double document, const QDateTime& due, Columns more = {})
    {
        EXPECT_TRUE(receivables().isActive() || receivables().open());
        EXPECT_TRUE(receivables().append());
        set(receivables(), {{"VL_DOCUMENTO", document}, {"DT_VENCIMENTO", due}});
        set(receivables(), more);
        EXPECT_TRUE(receivables().post());
        return receivables().field(QStringLiteral("ID_RECEBIMENTO")).asInteger();
    }

    QVariant stored(int id, const char* name) { return column("CTR_RECEBIMENTOS", "ID_RECEBIMENTO", id, name); }

    // Reads the receivables again on `d` December, as a window opened that day.
    void readOn(int d, int id)
    {
        clock.setNow(QDateTime(QDate(2026, 12, d), QTime(9, 0)));
        ASSERT_TRUE(receivables().open());
        ASSERT_TRUE(receivables().locate(QStringLiteral("ID_RECEBIMENTO"), id));
    }

    double calculated(const char* name) { return receivables().field(QString::fromLatin1(name)).asFloat(); }
};

TEST_F(ReceivableRulesTest, ANewReceivableTakesItsFlagsDateAndTheConfiguredRates)
{
    configure({{"PR_JUROS", 0.5}, {"PR_MULTA", 2.0}, {"PR_DESCONTO_DIA", 0.25}, {"PR_DESCONTO_FIXO", 3.0}});
    ASSERT_TRUE(receivables().open());
    ASSERT_TRUE(receivables().append());
    Dataset& r = receivables();
    EXPECT_EQ(r.field(QStringLiteral("ID_RECEBIMENTO")).asInteger(), 1);
    EXPECT_EQ(r.field(QStringLiteral("TP_RECEBIMENTO")).asString(), QStringLiteral("R"));
    EXPECT_EQ(r.field(QStringLiteral("TP_SITUACAO")).asString(), QStringLiteral("A"));
    EXPECT_EQ(r.field(QStringLiteral("TP_LANCAMENTO")).asString(), QStringLiteral("CTR"));
    EXPECT_EQ(r.field(QStringLiteral("DT_LANCAMENTO")).asDateTime(), day(15));
    for (const char* flag : {"TP_CONFERIDO", "TP_CONTABILIZAR", "TP_CUSTO"})
        EXPECT_EQ(r.field(QString::fromLatin1(flag)).asString(), QStringLiteral("N")) << flag;
    EXPECT_DOUBLE_EQ(r.field(QStringLiteral("PR_BOLETO_JUROS")).asFloat(), 0.5);
    EXPECT_DOUBLE_EQ(r.field(QStringLiteral("PR_BOLETO_MULTA")).asFloat(), 2.0);
    EXPECT_DOUBLE_EQ(r.field(QStringLiteral("PR_BOLETO_DESCONTO_DIA")).asFloat(), 0.25);
    EXPECT_DOUBLE_EQ(r.field(QStringLiteral("PR_BOLETO_DESCONTO_FIXO")).asFloat(), 3.0);
}

TEST_F(ReceivableRulesTest, EachPostSettlesOrReopensFromTheAmounts)
{
    struct Case {
        const char* name;
        double received, document, discount, fine, interest;
        const char* priority;
        const char* before;
        const char* after;
    } cases[] = {
        {"priority, 3 cents over", 100.03, 100, 0, 0, 0, "S", "A", "B"},
        {"no priority, 3 cents over", 100.03, 100, 0, 0, 0, "N", "A", "A"},
        {"priority unset, 3 cents over", 100.03, 100, 0, 0, 0, "", "A", "A"},
        {"priority, 5 cents short", 99.95, 100, 0, 0, 0, "S", "A", "B"},
        {"priority, 6 cents short", 99.94, 100, 0, 0, 0, "S", "A", "A"},
        {"priority, 5 cents over", 100.05, 100, 0, 0, 0, "S", "A", "B"},
        {"priority, 6 cents over", 100.06, 100, 0, 0, 0, "S", "B", "A"},
        {"exact", 100, 100, 0, 0, 0, "N", "A", "B"},
        {"with discount", 95, 100, 5, 0, 0, "N", "A", "B"},
        {"with fine and interest", 103.5, 100, 0, 2, 1.5, "N", "A", "B"},
        {"one cent short", 103.49, 100, 0, 2, 1.5, "N", "A", "A"},
        {"settled row not paid any more", 0, 100, 0, 0, 0, "N", "B", "A"},
        {"cancelled row left alone", 100, 100, 0, 0, 0, "N", "X", "X"},
        {"cancelled unpaid row left alone", 0, 100, 0, 0, 0, "S", "X", "X"},
    };
    for (const Case& c : cases) {
        const int id = addReceivable(c.document, day(20),
                                     {{"VL_RECEBIMENTO", c.received},
                                      {"VL_DESCONTO", c.discount},
                                      {"VL_MULTA", c.fine},
                                      {"VL_JUROS", c.interest},
                                      {"TP_PRIORIDADE", QString::fromLatin1(c.priority)},
                                      {"TP_SITUACAO", QString::fromLatin1(c.before)}});
        EXPECT_EQ(stored(id, "TP_SITUACAO").toString(), QString::fromLatin1(c.after)) << c.name;
    }
}

TEST_F(ReceivableRulesTest, AnEditedReceivableIsDecidedAgain)
{
    const int id = addReceivable(100, day(20));
    EXPECT_EQ(stored(id, "TP_SITUACAO").toString(), QStringLiteral("A"));
    ASSERT_TRUE(receivables().edit());
    set(receivables(), {{"VL_RECEBIMENTO", 100.0}, {"DT_RECEBIMENTO", day(15)}});
    ASSERT_TRUE(receivables().post());
    EXPECT_EQ(stored(id, "TP_SITUACAO").toString(), QStringLiteral("B"));
}

TEST_F(ReceivableRulesTest, TheCreditDateDefaultsToTheReceiptDate)
{
    const int plain = addReceivable(10, day(20), {{"DT_RECEBIMENTO", day(16)}});
    const int credited = addReceivable(10, day(20), {{"DT_RECEBIMENTO", day(16)}, {"DT_CREDITO", day(18)}});
    EXPECT_EQ(stored(plain, "DT_CREDITO").toDateTime(), day(16));
    EXPECT_EQ(stored(credited, "DT_CREDITO").toDateTime(), day(18));
}

TEST_F(ReceivableRulesTest, AReceivableWithoutAnEntryIsItsOwnEntry)
{
    const int alone = addReceivable(10, day(20));
    const int zero = addReceivable(10, day(20), {{"ID_LANCAMENTO", 0}});
    const int ofSale = addReceivable(10, day(20), {{"ID_LANCAMENTO", 77}});
    EXPECT_EQ(stored(alone, "ID_LANCAMENTO").toInt(), alone);
    EXPECT_EQ(stored(zero, "ID_LANCAMENTO").toInt(), zero);
    EXPECT_EQ(stored(ofSale, "ID_LANCAMENTO").toInt(), 77);
}

TEST_F(ReceivableRulesTest, EveryPostIsStamped)
{
    sistema->CurrentUserId = 5;
    const int id = addReceivable(10, day(20));
    EXPECT_EQ(stored(id, "ID_USUARIO").toInt(), 5);
    EXPECT_EQ(stored(id, "DT_ATUALIZACAO").toDateTime(), clock.now());
}

// ---- The payable that waits on a receivable ----

class WaitingPayableTest : public ReceivableRulesTest {
protected:
    void SetUp() override
    {
        ReceivableRulesTest::SetUp();
        receivable = addReceivable(100, day(20));
        ASSERT_TRUE(insert(QStringLiteral("CTR_PAGAMENTOS"), {{"ID_PAGAMENTO", 500},
                                                              {"TP_PAGAMENTO", QStringLiteral("R")},
                                                              {"TP_SITUACAO", QStringLiteral("A")},
                                                              {"ID_RECEBIMENTO", receivable},
                                                              {"VL_DOCUMENTO", 80.0},
                                                              {"VL_PAGAMENTO", 0.0}}));
    }

    void receive(double amount)
    {
        ASSERT_TRUE(receivables().locate(QStringLiteral("ID_RECEBIMENTO"), receivable));
        ASSERT_TRUE(receivables().edit());
        set(receivables(), {{"VL_RECEBIMENTO", amount}, {"DT_RECEBIMENTO", day(17)}});
    }

    QVariant payable(const char* name) { return column("CTR_PAGAMENTOS", "ID_PAGAMENTO", 500, name); }

    int receivable = 0;
};

TEST_F(WaitingPayableTest, IsPaidWhenTheReceivableIsSettled)
{
    ASSERT_TRUE(controller->tblPagamentos.open());
    receive(100);
    ASSERT_TRUE(receivables().post());
    EXPECT_EQ(payable("DT_PAGAMENTO").toDateTime(), day(17));
    EXPECT_DOUBLE_EQ(payable("VL_PAGAMENTO").toDouble(), 80.0);
    EXPECT_EQ(payable("TP_SITUACAO").toString(), QStringLiteral("B"));
    EXPECT_TRUE(dialogs.shown().empty());
}

TEST_F(WaitingPayableTest, StaysOpenWhileTheReceivableIsOpenOrThePayablesAreNotOpen)
{
    ASSERT_TRUE(controller->tblPagamentos.open());
    receive(60);
    ASSERT_TRUE(receivables().post());
    EXPECT_DOUBLE_EQ(payable("VL_PAGAMENTO").toDouble(), 0.0);

    controller->tblPagamentos.close();
    receive(100);
    ASSERT_TRUE(receivables().post());
    EXPECT_DOUBLE_EQ(payable("VL_PAGAMENTO").toDouble(), 0.0);
    EXPECT_EQ(payable("TP_SITUACAO").toString(), QStringLiteral("A"));
}

TEST_F(WaitingPayableTest, APayableThatCannotBeSavedStopsTheReceivable)
{
    ASSERT_TRUE(sql(QStringLiteral("ALTER TABLE CTR_PAGAMENTOS ADD CONSTRAINT CK_TESTE_PAGAMENTO CHECK (VL_PAGAMENTO < 50)")));
    ASSERT_TRUE(controller->tblPagamentos.open());
    receive(100);
    EXPECT_FALSE(receivables().post());
    EXPECT_FALSE(dialogs.shown().empty()); // the engine's refusal, through the error handler
    EXPECT_EQ(receivables().state(), Dataset::State::Edit);
    EXPECT_TRUE(stored(receivable, "VL_RECEBIMENTO").isNull());
    EXPECT_EQ(stored(receivable, "TP_SITUACAO").toString(), QStringLiteral("A"));
    EXPECT_DOUBLE_EQ(payable("VL_PAGAMENTO").toDouble(), 0.0);
    EXPECT_EQ(controller->tblPagamentos.state(), Dataset::State::Browse);
}

// ---- Calculated fields ----

TEST_F(ReceivableRulesTest, ADueDateOnAWeekendIsPaidOnMondayWithoutCharges)
{
    configure({{"PR_JUROS", 1.0}, {"PR_MULTA", 2.0}});
    const int saturday = addReceivable(100, day(12), {{"VL_BOLETO_DESCONTO_FIXO", 4.0}});
    const int sunday = addReceivable(100, day(13), {{"VL_BOLETO_DESCONTO_FIXO", 4.0}});
    struct Case {
        int id;
        int readOn;
        int days;
        double interest, fine, discount, due;
    } cases[] = {
        {saturday, 14, 0, 0, 0, 4, 96},   // Monday after
        {saturday, 15, 1, 1, 2, 0, 103},  // Tuesday: one day, the whole fine
        {saturday, 13, 0, 0, 0, 4, 96},   // Sunday before the Monday
        {sunday, 14, 0, 0, 0, 4, 96},
        {sunday, 16, 2, 2, 2, 0, 104},
        {saturday, 12, 0, 0, 0, 4, 96},   // the due date itself
    };
    for (const Case& c : cases) {
        readOn(c.readOn, c.id);
        const std::string at = "receivable " + std::to_string(c.id) + " read on " + std::to_string(c.readOn);
        EXPECT_EQ(receivables().field(QStringLiteral("NR_DIAS_ATRASO")).asInteger(), c.days) << at;
        EXPECT_DOUBLE_EQ(calculated("VL_JUROS_ATUAL"), c.interest) << at;
        EXPECT_DOUBLE_EQ(calculated("VL_MULTA_ATUAL"), c.fine) << at;
        EXPECT_DOUBLE_EQ(calculated("VL_DESCONTO_ATUAL"), c.discount) << at;
        EXPECT_DOUBLE_EQ(calculated("VL_DEVIDO"), c.due) << at;
    }
}

TEST_F(ReceivableRulesTest, OverdueChargesAreRoundedToCentsHalfUp)
{
    configure({{"PR_JUROS", 0.03}, {"PR_MULTA", 2.0}});
    const int id = addReceivable(150, day(4)); // a Friday
    readOn(15, id);
    EXPECT_EQ(receivables().field(QStringLiteral("NR_DIAS_ATRASO")).asInteger(), 11);
    EXPECT_DOUBLE_EQ(calculated("VL_JUROS_ATUAL"), 0.50); // 0,495
    EXPECT_DOUBLE_EQ(calculated("VL_MULTA_ATUAL"), 3.00);
    EXPECT_DOUBLE_EQ(calculated("VL_DESCONTO_ATUAL"), 0.00);
    EXPECT_DOUBLE_EQ(calculated("VL_DEVIDO"), 153.50);
}

TEST_F(ReceivableRulesTest, TheTaxIsTwoPercentOfTheDocument)
{
    const int id = addReceivable(150.55, day(20));
    readOn(15, id);
    EXPECT_DOUBLE_EQ(calculated("PR_IMPOSTO"), 2.0);
    EXPECT_DOUBLE_EQ(calculated("VL_IMPOSTO"), 3.011);
}

TEST_F(ReceivableRulesTest, TheAmountReceivedIsWrittenInWords)
{
    const int paid = addReceivable(21.45, day(20), {{"VL_RECEBIMENTO", 21.45}});
    const int refund = addReceivable(-12.3, day(20), {{"VL_RECEBIMENTO", -12.3}});
    readOn(15, paid);
    EXPECT_EQ(receivables().field(QStringLiteral("TX_EXTENSO")).asString(),
              QStringLiteral("(vinte e um Reais e quarenta e cinco centavos)"));
    ASSERT_TRUE(receivables().locate(QStringLiteral("ID_RECEBIMENTO"), refund));
    EXPECT_EQ(receivables().field(QStringLiteral("TX_EXTENSO")).asString(),
              QStringLiteral("(doze Reais e trinta centavos negativo)"));
    // Typing the amount shows its words at once.
    ASSERT_TRUE(receivables().edit());
    set(receivables(), {{"VL_RECEBIMENTO", 100.0}});
    EXPECT_EQ(receivables().field(QStringLiteral("TX_EXTENSO")).asString(), QStringLiteral("(cem Reais )"));
}

} // namespace
} // namespace pdv::test
