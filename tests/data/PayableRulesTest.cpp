#include "FinanceFixture.h"

namespace pdv::test {
namespace {

class PayableRulesTest : public FinanceFixture {
protected:
    Dataset& payables() { return controller->tblPagamentos; }
};

TEST_F(PayableRulesTest, ANewPayableIsAnOpenEntryOfTheFinanceModule)
{
    ASSERT_TRUE(payables().open());
    ASSERT_TRUE(payables().append());
    EXPECT_EQ(payables().field(QStringLiteral("ID_PAGAMENTO")).asInteger(), 1);
    EXPECT_EQ(payables().field(QStringLiteral("TP_PAGAMENTO")).asString(), QStringLiteral("R"));
    EXPECT_EQ(payables().field(QStringLiteral("TP_SITUACAO")).asString(), QStringLiteral("A"));
    EXPECT_EQ(payables().field(QStringLiteral("TP_LANCAMENTO")).asString(), QStringLiteral("CTR"));
    EXPECT_EQ(payables().field(QStringLiteral("DT_LANCAMENTO")).asDateTime(), day(15));
    for (const char* flag :
         {"TP_CONFERIDO", "TP_APROVADO", "TP_CONTABILIZAR", "TP_CUSTO", "TP_LIBERADO", "TP_COBRANCA", "TP_NOTAFISCAL"})
        EXPECT_EQ(payables().field(QString::fromLatin1(flag)).asString(), QStringLiteral("N")) << flag;
}

TEST_F(PayableRulesTest, APayableIsSettledOnceSomethingWasPaid)
{
    struct Case {
        const char* name;
        QVariant paid;
        const char* before;
        const char* after;
    } cases[] = {
        {"expense paid", 35.9, "A", "B"},
        {"expense posted with nothing paid", 0.0, "A", "A"},
        {"nothing paid, no amount", QVariant(), "A", "A"},
        {"payment taken back", 0.0, "B", "A"},
        {"negative amount", -5.0, "A", "A"},
        {"cancelled stays cancelled", 35.9, "X", "X"},
    };
    for (const Case& c : cases) {
        const int id = append(payables(), "ID_PAGAMENTO",
                              {{"VL_DOCUMENTO", 35.9},
                               {"VL_PAGAMENTO", c.paid},
                               {"TP_SITUACAO", QString::fromLatin1(c.before)}});
        EXPECT_EQ(column("CTR_PAGAMENTOS", "ID_PAGAMENTO", id, "TP_SITUACAO").toString(), QString::fromLatin1(c.after))
            << c.name;
    }
}

TEST_F(PayableRulesTest, TheAmountPaidIsWrittenInWords)
{
    append(payables(), "ID_PAGAMENTO", {{"VL_DOCUMENTO", 250.0}, {"VL_PAGAMENTO", 250.0}});
    EXPECT_EQ(payables().field(QStringLiteral("TX_EXTENSO")).asString(),
              QStringLiteral("(duzentos e cinqüenta Reais )"));
    ASSERT_TRUE(payables().refresh());
    EXPECT_EQ(payables().field(QStringLiteral("TX_EXTENSO")).asString(),
              QStringLiteral("(duzentos e cinqüenta Reais )"));
}

} // namespace
} // namespace pdv::test
