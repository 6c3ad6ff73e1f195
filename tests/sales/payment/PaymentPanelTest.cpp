/*
 * Runs SalePayment on a real sale and checks its effects: rounding and cheque copying across
 * receivables, the question before a deletion, the tendered amount with its change, and the
 * payment forms on offer. Tests with several cases loop over a table on one shared sale, so each
 * round first resets what the last one left behind, be it receivables, dialogs or the sale's
 * amounts. The rounding and cheque loops also park the cursor on a known receivable and expect the
 * same key to be current afterwards.
 */
#include "PaymentFixture.h"

namespace pdv::test {
namespace {

class PaymentPanelTest : public PaymentFixture {
protected:
    // The rows are deleted by SQL, behind the dataset's back. Without the refresh it could still
    // show the old receivables and the next case would be mixed with them.
    void resetReceivables()
    {
        ASSERT_TRUE(sql(QStringLiteral("DELETE FROM CTR_RECEBIMENTOS")));
        ASSERT_TRUE(receivables().refresh());
    }
    QVariant current(const char* field) { return receivables().value(QString::fromLatin1(field)); }
};

// Each receivable after the first due drops its cents, and the first takes what is missing to the
// total. In the second case 25.15, 24.65 and 24.65 become 25, 24 and 24, together 73, so the first
// goes from 25.55 to 100 - 73 = 27. In the typed-over case the first is 90 - 30 - 40 = 20.
TEST_F(PaymentPanelTest, RoundingCutsTheCentsOfAllButTheFirst)
{
    struct Case {
        double total;
        std::vector<double> values; // in due-date order
        std::vector<double> rounded;
    } cases[] = {
        {100.0, {33.34, 33.33, 33.33}, {34.0, 33.0, 33.0}},
        {100.0, {25.55, 25.15, 24.65, 24.65}, {27.0, 25.0, 24.0, 24.0}},
        {100.0, {100.0}, {100.0}},
        {50.0, {10.0, 40.0}, {10.0, 40.0}},
        // Receivables that were typed over: the first makes up the total.
        {90.0, {20.5, 30.75, 40.99}, {20.0, 30.0, 40.0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.total << " in " << c.values.size());
        resetReceivables();
        setSale("VL_TOTAL", c.total);
        // Appended out of order: the rule follows the due dates.
        for (size_t i = c.values.size(); i-- > 0;)
            addReceivable(c.values[i], SaleDate.addDays(30 * static_cast<int>(i)));
        // Position 1 exists in each case, even the one with a single receivable. The key is noted
        // rather than the position, since it identifies the row wherever the cursor has been.
        ASSERT_TRUE(receivables().moveTo(1));
        const QVariant key = current("ID_RECEBIMENTO");

        SalePayment(modules).ArredondarValores();
        // Exact comparison of doubles works here because the expected amounts are whole numbers,
        // which a double holds exactly.
        EXPECT_EQ(storedValues(), c.rounded);
        EXPECT_EQ(current("ID_RECEBIMENTO"), key) << "the current receivable is kept";
        EXPECT_EQ(receivables().state(), Dataset::State::Browse);
    }
}

// The instalment due after 0 days is expected to be settled already, with situation "B". The other
// two round down to 33 each, so the first becomes 100 - 66 = 34, and its received amount has to
// move with it; otherwise a settled row would show a received amount that differs from its own
// value.
TEST_F(PaymentPanelTest, ASettledInstalmentKeepsItsReceivedAmountInStep)
{
    useInstalmentTerm({0, 30, 60});
    ASSERT_TRUE(SalePayment(modules).LancarRecebimentos());
    SalePayment(modules).ArredondarValores();
    const std::vector<Stored> rows = stored();
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_DOUBLE_EQ(rows[0].value, 34.0);
    EXPECT_DOUBLE_EQ(rows[0].received, 34.0);
    EXPECT_EQ(rows[0].situation, QStringLiteral("B"));
}

// Numbers are padded to six digits and rise by one per receivable in due-date order: "99" gives
// 000099, 000100, 000101. Text that is not a whole number, such as "12A", counts as 0, and then
// the first cheque's own number is rewritten to 000000 too.
TEST_F(PaymentPanelTest, CopyingChequesNumbersThemFromTheFirst)
{
    struct Case {
        const char* first;
        QStringList numbers;
    } cases[] = {
        {"000123", {QStringLiteral("000123"), QStringLiteral("000124"), QStringLiteral("000125")}},
        {"99", {QStringLiteral("000099"), QStringLiteral("000100"), QStringLiteral("000101")}},
        {"12A", {QStringLiteral("000000"), QStringLiteral("000001"), QStringLiteral("000002")}},
        {"", {QStringLiteral("000000"), QStringLiteral("000001"), QStringLiteral("000002")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.first);
        resetReceivables();
        for (int i = 2; i >= 0; --i)
            addReceivable(33.33, SaleDate.addDays(30 * i));
        // The first in due-date order is the last appended.
        ASSERT_TRUE(receivables().locate(QStringLiteral("DT_VENCIMENTO"), SaleDate.startOfDay()));
        ASSERT_TRUE(receivables().edit());
        const std::pair<const char*, QString> cheque[] = {
            {"TX_BANCO", QStringLiteral("001")},       {"TX_AGENCIA", QStringLiteral("1234")},
            {"TX_CONTA", QStringLiteral("56789-0")},   {"TX_CHEQUE", QString::fromLatin1(c.first)},
            {"TX_EMITENTE", QStringLiteral("MARIA")}, {"TX_DOCUMENTO", QStringLiteral("12345678909")},
        };
        for (const auto& [field, text] : cheque)
            receivables().field(QString::fromLatin1(field)).setString(text);
        ASSERT_TRUE(receivables().post());
        // Position 2 is the middle receivable whether the rows are listed by due date or as
        // appended. The cursor is therefore off the filled-in cheque, and CopiarCheques has to
        // find the first by due date and then come back.
        ASSERT_TRUE(receivables().moveTo(2));
        const QVariant key = current("ID_RECEBIMENTO");

        SalePayment(modules).CopiarCheques();
        const std::vector<Stored> rows = stored();
        ASSERT_EQ(rows.size(), 3u);
        for (size_t i = 0; i < rows.size(); ++i) {
            EXPECT_EQ(rows[i].cheque.value(QStringLiteral("TX_CHEQUE")).toString(), c.numbers[static_cast<int>(i)]);
            for (const auto& [field, text] : cheque) {
                // The cheque number differs per row and is checked above; the other fields must be
                // the same on all three rows, the source included.
                if (QLatin1String(field) != QLatin1String("TX_CHEQUE")) {
                    EXPECT_EQ(rows[i].cheque.value(QString::fromLatin1(field)).toString(), text) << field << " " << i;
                }
            }
        }
        EXPECT_EQ(current("ID_RECEBIMENTO"), key);
    }
}

// Only the returned flag and the question are checked; the test adds no receivable and looks at
// none afterwards.
TEST_F(PaymentPanelTest, DeletingAReceivableAsksFirst)
{
    const struct {
        Dialogs::Answer answer;
        bool deletes;
    } cases[] = {{Dialogs::Answer::Yes, true}, {Dialogs::Answer::No, false}};
    for (const auto& c : cases) {
        // Drops the texts of the round before, or the second round would find the question twice.
        // The answer is set before the call because the dialog is answered while it runs.
        dialogs.clear();
        dialogs.answer(c.answer);
        EXPECT_EQ(SalePayment(modules).ConfirmReceivableDeletion(), c.deletes);
        EXPECT_EQ(dialogs.texts(), QStringList{QStringLiteral("Deseja apagar este recebimento?")});
    }
}

TEST_F(PaymentPanelTest, TheAmountTenderedGivesTheChange)
{
    struct Case {
        double total;
        QVariant typed; // null: the preset is kept
        bool leaves;
        double change;
        QStringList messages;
    } cases[] = {
        {100.0, QVariant(), true, 0.0, {}},
        {100.0, 100.0, true, 0.0, {}},
        {100.0, 150.0, true, 50.0, {}},
        {87.35, 100.0, true, 12.65, {}},
        {100.0, 99.99, false, 0.0, {QStringLiteral("VALOR MENOR QUE O TOTAL")}},
        // Compared in cents: a fraction of a cent below is not "less".
        {100.0, 99.999, true, 0.0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.total << " / " << c.typed.toDouble());
        dialogs.clear();
        setSale("VL_TOTAL", c.total);
        // Clears the change of the round before, so that it cannot pass for the result of this
        // one.
        setSale("VL_TROCO", 0.0);
        SalePayment payment(modules);
        EXPECT_TRUE(payment.TenderedEditable());
        // Nothing in the loop clears VL_RECEBIDO, so the preset has to replace the amount of the
        // round before: after 150.0 was typed, the next round expects 87.35.
        payment.EnterTendered();
        EXPECT_DOUBLE_EQ(sales().value(QStringLiteral("VL_RECEBIDO")).toDouble(), c.total) << "preset";
        if (!c.typed.isNull())
            setSale("VL_RECEBIDO", c.typed);
        const SaleRuleResult left = payment.LeaveTendered();
        EXPECT_EQ(left.ok, c.leaves);
        EXPECT_DOUBLE_EQ(sales().value(QStringLiteral("VL_TROCO")).toDouble(), c.change);
        EXPECT_EQ(left.messages, c.messages);
        EXPECT_TRUE(dialogs.texts().isEmpty());
    }
}

TEST_F(PaymentPanelTest, WithoutAPositiveTotalNothingIsTendered)
{
    for (double total : {0.0, -20.0}) {
        setSale("VL_TOTAL", total);
        // Both amounts start non-zero, so the zeros expected below show that EnterTendered really
        // cleared them.
        setSale("VL_RECEBIDO", 50.0);
        setSale("VL_TROCO", 5.0);
        SalePayment payment(modules);
        EXPECT_FALSE(payment.TenderedEditable());
        payment.EnterTendered();
        EXPECT_DOUBLE_EQ(sales().value(QStringLiteral("VL_RECEBIDO")).toDouble(), 0.0);
        EXPECT_DOUBLE_EQ(sales().value(QStringLiteral("VL_TROCO")).toDouble(), 0.0);
        EXPECT_TRUE(payment.LeaveTendered());
        EXPECT_TRUE(dialogs.texts().isEmpty());
    }
}

TEST_F(PaymentPanelTest, ThePaymentFormsOfferedFollowTheIssuingMode)
{
    EXPECT_EQ(SalePayment::PaymentFormsFilter(SaleScreenMode::Counter), QStringLiteral("TP_SITUACAO = 'A'"));
    EXPECT_EQ(SalePayment::PaymentFormsFilter(SaleScreenMode::Fiscal),
              QStringLiteral("TP_SITUACAO = 'A' AND CD_FORMARECEBIMENTO <> ''"));

    // Counter mode needs only an active form; fiscal mode also needs a code. A NULL code drops out
    // because comparing NULL with <> is not true in SQL, and a code of blanks alone is expected to
    // drop out as well.
    struct Form {
        int id;
        const char* situation;
        QVariant code;
        bool counter;
        bool fiscal;
    } forms[] = {
        {CashForm, "A", QStringLiteral("01"), true, true},
        {StoreCreditForm, "A", QStringLiteral("05"), true, true},
        {10, "A", QVariant(), true, false},
        {11, "A", QStringLiteral(""), true, false},
        {12, "A", QStringLiteral("  "), true, false},
        {13, "I", QStringLiteral("03"), false, false},
        {14, "I", QVariant(), false, false},
    };
    // The fixture has already inserted these two forms, so only the others are added.
    for (const Form& f : forms)
        if (f.id != CashForm && f.id != StoreCreditForm)
            addPaymentForm(f.id, QStringLiteral("FORMA %1").arg(f.id), QString::fromLatin1(f.situation), f.code);

    Dataset& list = controller->tblFormasRecebimento;
    // SetUp opened the list before these forms were inserted.
    ASSERT_TRUE(list.refresh());
    for (SaleScreenMode mode : {SaleScreenMode::Counter, SaleScreenMode::Fiscal}) {
        SCOPED_TRACE(SaleScreenModeCode(mode).toStdString());
        SalePayment::ApplyPaymentFormsFilter(list, mode);
        // The same rule as the engine's: the filter text gives the same rows.
        const auto engine = sistema->connection().select(
            QStringLiteral("SELECT ID_FORMARECEBIMENTO FROM CTR_FORMASRECEBIMENTO WHERE %1")
                .arg(SalePayment::PaymentFormsFilter(mode)));
        ASSERT_TRUE(engine.has_value());
        // The count catches a row too many that the table above does not name; the lookups then
        // check each form by itself.
        EXPECT_EQ(list.recordCount(), engine->rows.size());
        for (const Form& f : forms) {
            const bool offered = mode == SaleScreenMode::Counter ? f.counter : f.fiscal;
            // The lookup asks for the key by the key itself, so a null result means that the
            // filter does not let that form through.
            EXPECT_EQ(!list.lookup(QStringLiteral("ID_FORMARECEBIMENTO"), {f.id}, QStringLiteral("ID_FORMARECEBIMENTO"))
                           .isNull(),
                      offered)
                << f.id;
        }
    }
}

} // namespace
} // namespace pdv::test
