/*
 * Runs the finishing of a sale against a real test database and checks what it leaves in the sale,
 * its items, its receivables and the customer. A test writes rows with the fixture helpers, loads
 * them with openSale, then calls Finalize on an object built by completion(), whose password and
 * print hooks are replaced by counters. The results are read back with SQL rather than from the
 * datasets, so a value that was changed in memory but not stored makes the test fail. Refusals and
 * stopped finishes are followed by checks that nothing was half done, or that a second finish
 * completes the work without charging the customer again.
 */
#include "SaleFixture.h"

#include "sales/SaleCompletion.h"

#include "data/dtmController.h"
#include "data/dtmStore.h"

#include "platform/settings/Paths.h"

namespace pdv::test {
namespace {

// The customer with a password and a credit balance. It differs from DefaultCustomer, so a sale
// reaches the customer checks tested here when a test sets ID_CLIENTE to this id.
constexpr int CreditCustomer = 30;

class SaleCompletionTest : public SaleFixture {
protected:
    void SetUp() override
    {
        // Must run first: it sets up the store data and opens tblClientes, which the lines below
        // rely on.
        SaleFixture::SetUp();
        addCustomer(CreditCustomer, QStringLiteral("BEATRIZ COSTA"), QVariant());
        ASSERT_TRUE(sql(QStringLiteral("UPDATE CTR_CLIENTES SET TP_CADASTRO = 'F', TP_SITUACAO = 'A', VL_LIMITE = 1000, "
                                       "VL_DISPONIVEL = 500, TX_SENHA = '1234' WHERE ID_CLIENTE = ?"),
                        {CreditCustomer}));
        // tblClientes was opened before this customer was inserted and updated, so without the
        // refresh the dataset would still hold the earlier rows.
        ASSERT_TRUE(controller->tblClientes.refresh());
    }

    // Builds a new object per call, so calling it twice in a test stands for two separate attempts
    // on the same sale. The hooks capture the fixture, which outlives the object, and the counters
    // therefore add up over the attempts of one test.
    std::unique_ptr<SaleCompletion> completion(SaleScreenMode mode = SaleScreenMode::Counter)
    {
        auto c = std::make_unique<SaleCompletion>(modules, mode);
        // Returns the member at the time of the call, so a test can change `password` after
        // building the object. An empty optional stands for a cashier who cancels; the default
        // matches the TX_SENHA stored in SetUp.
        c->askCustomerPassword = [this]() -> std::optional<QString> {
            ++passwordsAsked;
            return password;
        };
        c->printReceipt = [this] {
            ++receiptsPrinted;
            return true;
        };
        return c;
    }

    // 60,00 and 40,00 with a 10 % sale discount: 90,00 in two receivables,
    // one paid at the counter today and one due in a month.
    int saleOf90(Columns columns = {})
    {
        // The code is 00042 for any sale made here, while addSale gives a new ID_VENDA, so loops
        // can call this repeatedly and still expect the debit codes 00042-A and 00042-B.
        const int sale = addSale(QStringLiteral("00042"), {{"VL_SUBTOTAL", 100.0},
                                                          {"PR_DESCONTO", 10.0},
                                                          {"VL_DESCONTO", 10.0},
                                                          {"VL_TOTAL", 90.0}});
        // Applied after the insert, so a value given here replaces the default of addSale, such as
        // ID_CLIENTE. EXPECT is used because a function that returns a value cannot contain
        // ASSERT.
        for (const auto& [name, v] : columns)
            EXPECT_TRUE(sql(QStringLiteral("UPDATE STR_VENDAS SET %1 = ? WHERE ID_VENDA = ?").arg(QString::fromLatin1(name)),
                            {v, sale}));
        addItem(sale, shirt, 1, 60, 0, 60);
        // 16 pens at 2,50 make the 40,00. With the shirt's 60,00 the items add up to the subtotal
        // of 100,00.
        addItem(sale, pen, 16, 2.5, 0, 40);
        addReceivable(sale, Cash, QDate(2026, 3, 9), 45.0);
        // A different form from the first receivable, which lets a test change this row alone by
        // its ID_FORMA_DEBITO.
        addReceivable(sale, Card, QDate(2026, 4, 9), 45.0);
        return sale;
    }

    // Reads the stored balance, not the one in tblClientes, so it also shows a deduction that the
    // open dataset has not read.
    double credit() { return stored(QStringLiteral("CTR_CLIENTES"), QStringLiteral("VL_DISPONIVEL"), QStringLiteral("ID_CLIENTE"), CreditCustomer).toDouble(); }

    // Rows come in order of due date, so index 0 is the receivable due today and index 1 the later
    // one. The columns are code, status, payment date and paid value. A failed query gives an
    // empty list, which the size checks of the callers catch.
    QList<QVariantList> receivables(int sale)
    {
        const auto rows = sistema->connection().select(
            QStringLiteral("SELECT CD_DEBITO, TP_SITUACAO, DT_RECEBIMENTO, VL_RECEBIMENTO FROM CTR_RECEBIMENTOS "
                           "WHERE ID_LANCAMENTO = ? ORDER BY DT_VENCIMENTO"),
            {sale});
        return rows ? rows->rows : QList<QVariantList>{};
    }

    // Each item's part of the sale after the sale discount, in the order the items were added,
    // since addItem hands out rising ids. A NULL share reads as 0.0.
    QList<double> itemShares(int sale)
    {
        QList<double> shares;
        const auto rows = sistema->connection().select(
            QStringLiteral("SELECT VL_VENDA FROM STR_VENDAS_PRODUTOS WHERE ID_VENDA = ? ORDER BY ID_ITEM"), {sale});
        for (const QVariantList& row : rows->rows)
            shares << row.value(0).toDouble();
        return shares;
    }

    std::optional<QString> password = QStringLiteral("1234");
    int passwordsAsked = 0;
    int receiptsPrinted = 0;
};

TEST_F(SaleCompletionTest, ACounterSaleIsFinishedWithItsReceivablesItemsAndCustomer)
{
    const int sale = saleOf90({{"ID_CLIENTE", CreditCustomer}, {"ID_VENDEDOR", 7}});
    openSale(sale);
    // With "P" the finish asks before printing, so the answer has to be queued before Finalize
    // runs.
    sistema->ReceiptPrinter.printing = QStringLiteral("P");
    dialogs.answer(Dialogs::Answer::Yes);

    EXPECT_EQ(completion()->Finalize(), SaleCompletion::Result::Finished);

    // Comparing the whole list also proves that no other dialog appeared.
    EXPECT_EQ(dialogs.texts(), QStringList{SaleCompletion::PrintQuestion});
    EXPECT_EQ(receiptsPrinted, 1);
    EXPECT_EQ(storedSale(sale, "TP_SITUACAO").toString(), QStringLiteral("E"));
    EXPECT_EQ(storedSale(sale, "TP_VENDA").toString(), QStringLiteral("B"));
    EXPECT_DOUBLE_EQ(storedSale(sale, "VL_VENDA").toDouble(), 90.0);
    EXPECT_EQ(store->SaleOrigin, QStringLiteral("B"));
    // The 10 % discount is spread over the items in proportion: 60 * 90 / 100 = 54 and 40 * 90 /
    // 100 = 36, which together give the 90,00 of VL_VENDA.
    EXPECT_EQ(itemShares(sale), (QList<double>{54.0, 36.0}));

    const QList<QVariantList> rows = receivables(sale);
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows[0][0].toString(), QStringLiteral("00042-A"));
    EXPECT_EQ(rows[0][1].toString(), QStringLiteral("B"));
    // Due on the day the test clock is set to, so this receivable is settled by the finish itself,
    // with the date and full value filled in. The one due in April stays open, with no payment
    // date.
    EXPECT_EQ(rows[0][2].toDate(), QDate(2026, 3, 9));
    EXPECT_DOUBLE_EQ(rows[0][3].toDouble(), 45.0);
    EXPECT_EQ(rows[1][0].toString(), QStringLiteral("00042-B"));
    EXPECT_EQ(rows[1][1].toString(), QStringLiteral("A"));
    EXPECT_TRUE(rows[1][2].isNull());

    // 500,00 available less the 90,00 of the sale. The whole total is taken, including the half
    // already paid at the counter.
    EXPECT_DOUBLE_EQ(credit(), 410.0);
    const QString customer = QStringLiteral("CTR_CLIENTES");
    // The customer row receives the salesperson of the sale and the date of the purchase.
    EXPECT_EQ(stored(customer, QStringLiteral("ID_VENDEDOR"), QStringLiteral("ID_CLIENTE"), CreditCustomer).toInt(), 7);
    EXPECT_EQ(stored(customer, QStringLiteral("DT_COMPRA"), QStringLiteral("ID_CLIENTE"), CreditCustomer).toDate(),
              QDate(2026, 3, 9));
}

TEST_F(SaleCompletionTest, DebitCodes)
{
    // The arguments are the sale's code, the position counted from 1, and the number of
    // receivables. A single one gets no suffix; otherwise position 2 gives B, 26 gives Z, and 27
    // goes on with two letters, AA.
    EXPECT_EQ(SaleCompletion::DebitCode(QStringLiteral("00042"), 1, 1), QStringLiteral("00042"));
    EXPECT_EQ(SaleCompletion::DebitCode(QStringLiteral("00042"), 2, 3), QStringLiteral("00042-B"));
    EXPECT_EQ(SaleCompletion::DebitCode(QStringLiteral("00042"), 26, 30), QStringLiteral("00042-Z"));
    EXPECT_EQ(SaleCompletion::DebitCode(QStringLiteral("00042"), 27, 30), QStringLiteral("00042-AA"));

    // One receivable takes the sale's code; a code typed by the cashier stays.
    const int one = addSale(QStringLiteral("00050"), {{"VL_SUBTOTAL", 50.0}, {"VL_TOTAL", 50.0}});
    addItem(one, shirt, 1, 50, 0, 50);
    addReceivable(one, Card, QDate(2026, 4, 9), 50.0);
    openSale(one);
    ASSERT_EQ(completion()->Finalize(), SaleCompletion::Result::Finished);
    EXPECT_EQ(receivables(one).value(0).value(0).toString(), QStringLiteral("00050"));

    const int typed = addSale(QStringLiteral("00051"), {{"VL_SUBTOTAL", 50.0}, {"VL_TOTAL", 50.0}});
    addItem(typed, shirt, 1, 50, 0, 50);
    // The typed code still uses up position 1, so the next receivable becomes 00051-B and not
    // 00051-A.
    addReceivable(typed, Card, QDate(2026, 4, 9), 25.0, QStringLiteral("CHQ 123"));
    addReceivable(typed, Card, QDate(2026, 5, 9), 25.0);
    openSale(typed);
    ASSERT_EQ(completion()->Finalize(), SaleCompletion::Result::Finished);
    const QList<QVariantList> rows = receivables(typed);
    EXPECT_EQ(rows.value(0).value(0).toString(), QStringLiteral("CHQ 123"));
    EXPECT_EQ(rows.value(1).value(0).toString(), QStringLiteral("00051-B"));
}

TEST_F(SaleCompletionTest, ANegativeSaleNeedsNoReceivablesAndStoresZero)
{
    // The returned goods exceed what was bought: 0,00 less 60,00 of returns gives -60,00. No
    // receivable is added, and the finish must accept that.
    const int sale = addSale(QStringLiteral("00060"), {{"VL_SUBTOTAL", 0.0}, {"VL_DEVOLUCAO", 60.0}, {"VL_TOTAL", -60.0}});
    addItem(sale, shirt, -1, 60, 0, -60);
    openSale(sale);
    EXPECT_EQ(completion()->Finalize(), SaleCompletion::Result::Finished);
    EXPECT_TRUE(dialogs.texts().isEmpty());
    EXPECT_DOUBLE_EQ(storedSale(sale, "VL_VENDA").toDouble(), 0.0);
    // A NULL also converts to 0.0, so the comparison above would pass on a sale whose value was
    // not written; this line tells the two apart.
    EXPECT_FALSE(storedSale(sale, "VL_VENDA").isNull());
    EXPECT_EQ(itemShares(sale), QList<double>{0.0});
    EXPECT_EQ(storedSale(sale, "TP_SITUACAO").toString(), QStringLiteral("E"));
}

TEST_F(SaleCompletionTest, EachRefusalLeavesSaleReceivablesAndCustomerAsTheyWere)
{
    // `change` gets the id of a sale that is already stored and spoils one condition before the
    // sale is opened. `focus` keeps its default in the rows that name no field to return to.
    struct Case {
        const char* what;
        Columns sale;
        std::function<void(int sale)> change;
        QString message;
        SaleCompletion::Focus focus = SaleCompletion::Focus::None;
    };
    // The refresh makes the new setting visible to the finish, which works with the open dataset;
    // the same holds for customerColumn below.
    const auto pointOfSale = [this](const char* column) {
        ASSERT_TRUE(sql(QStringLiteral("UPDATE STR_PONTOSVENDA SET %1 = 'S'").arg(QLatin1String(column))));
        ASSERT_TRUE(store->tblPontosVenda.refresh());
    };
    const auto customerColumn = [this](const char* column, const QVariant& v) {
        ASSERT_TRUE(sql(QStringLiteral("UPDATE CTR_CLIENTES SET %1 = ? WHERE ID_CLIENTE = ?").arg(QLatin1String(column)),
                        {v, CreditCustomer}));
        ASSERT_TRUE(controller->tblClientes.refresh());
    };
    // Every row breaks one rule on an otherwise valid sale. Two amounts sit just past their
    // boundary: a limit of 89,99 against a total of 90,00, and receivables of 45,00 + 44,99 =
    // 89,99 against the same total.
    const Case cases[] = {
        {"no items", {}, [this](int s) { sql(QStringLiteral("DELETE FROM STR_VENDAS_PRODUTOS WHERE ID_VENDA = ?"), {s}); },
         SaleCompletion::NoItemsMessage},
        {"manager", {}, [&](int) { pointOfSale("TP_GERENTE"); }, SaleCompletion::SelectManagerMessage,
         SaleCompletion::Focus::Manager},
        {"salesperson", {}, [&](int) { pointOfSale("TP_VENDEDOR"); }, SaleCompletion::SelectSalespersonMessage,
         SaleCompletion::Focus::Salesperson},
        {"inactive customer", {{"ID_CLIENTE", CreditCustomer}}, [&](int) { customerColumn("TP_SITUACAO", QStringLiteral("I")); },
         SaleCompletion::InactiveCustomerMessage},
        {"over the limit", {{"ID_CLIENTE", CreditCustomer}}, [&](int) { customerColumn("VL_LIMITE", 89.99); },
         SaleCompletion::OverLimitMessage},
        {"wrong password", {{"ID_CLIENTE", CreditCustomer}}, [this](int) { password = QStringLiteral("1235"); },
         SaleCompletion::WrongPasswordMessage},
        {"form for registered customers", {},
         [this](int s) { sql(QStringLiteral("UPDATE CTR_RECEBIMENTOS SET ID_FORMA_DEBITO = ? WHERE ID_LANCAMENTO = ?"), {Booklet, s}); },
         SaleCompletion::RegisteredCustomerMessage(QStringLiteral("CREDIÁRIO"))},
        {"no receivables", {{"ID_CLIENTE", CreditCustomer}},
         [this](int s) { sql(QStringLiteral("DELETE FROM CTR_RECEBIMENTOS WHERE ID_LANCAMENTO = ?"), {s}); },
         SaleCompletion::NoReceivablesMessage},
        {"receivables off by a cent", {{"ID_CLIENTE", CreditCustomer}},
         [this](int s) {
             sql(QStringLiteral("UPDATE CTR_RECEBIMENTOS SET VL_DOCUMENTO = 44.99 WHERE ID_LANCAMENTO = ? AND ID_FORMA_DEBITO = ?"),
                 {s, Card});
         },
         SaleCompletion::ReceivablesTotalMessage},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The rows change shared settings, the customer and the password, so these are put back
        // before each pass. Otherwise a refusal caused by an earlier row could hide the one under
        // test.
        ASSERT_TRUE(sql(QStringLiteral("UPDATE STR_PONTOSVENDA SET TP_GERENTE = 'N', TP_VENDEDOR = 'N'")));
        ASSERT_TRUE(store->tblPontosVenda.refresh());
        ASSERT_TRUE(sql(QStringLiteral("UPDATE CTR_CLIENTES SET TP_SITUACAO = 'A', VL_LIMITE = 1000 WHERE ID_CLIENTE = ?"),
                        {CreditCustomer}));
        ASSERT_TRUE(controller->tblClientes.refresh());
        password = QStringLiteral("1234");
        dialogs.clear();

        const int sale = saleOf90(c.sale);
        // Must come before openSale, because the dataset keeps the values it read when it was
        // opened.
        c.change(sale);
        openSale(sale);
        // Kept in a variable because the refusal text, its kind and the focus are asked of the
        // same object after Finalize returns.
        auto finish = completion();
        EXPECT_EQ(finish->Finalize(), SaleCompletion::Result::Refused);
        // The text comes back for the screen to show; the rule shows nothing.
        EXPECT_EQ(finish->refusal(), c.message);
        EXPECT_EQ(finish->refusalKind(), Dialogs::Kind::Plain);
        EXPECT_TRUE(dialogs.texts().isEmpty()) << dialogs.texts().join(u'|').toStdString();
        EXPECT_EQ(finish->focusAfterRefusal(), c.focus);

        EXPECT_EQ(storedSale(sale, "TP_SITUACAO").toString(), QStringLiteral("A"));
        EXPECT_TRUE(storedSale(sale, "VL_VENDA").isNull());
        EXPECT_TRUE(storedSale(sale, "TP_VENDA").isNull());
        EXPECT_DOUBLE_EQ(credit(), 500.0);
        // With the rows of the sale deleted, as in the "no receivables" and "no items" cases, the
        // matching loop has nothing to check.
        for (const QVariantList& row : receivables(sale)) {
            EXPECT_TRUE(row[0].isNull());
            EXPECT_EQ(row[1].toString(), QStringLiteral("A"));
        }
        for (double share : itemShares(sale))
            EXPECT_EQ(share, 0.0);
    }
}

TEST_F(SaleCompletionTest, CancellingThePasswordStopsSilently)
{
    const int sale = saleOf90({{"ID_CLIENTE", CreditCustomer}});
    openSale(sale);
    // An empty optional is a cancelled prompt, unlike a wrong password: the result is Cancelled,
    // with no text for the screen to show.
    password.reset();
    auto finish = completion();
    EXPECT_EQ(finish->Finalize(), SaleCompletion::Result::Cancelled);
    EXPECT_TRUE(finish->refusal().isEmpty());
    EXPECT_TRUE(dialogs.texts().isEmpty());
    EXPECT_DOUBLE_EQ(credit(), 500.0);
    EXPECT_EQ(storedSale(sale, "TP_SITUACAO").toString(), QStringLiteral("A"));
}

TEST_F(SaleCompletionTest, AFinishStoppedAfterAnyStepIsCompletedLaterWithoutTakingTheCreditTwice)
{
    // Stops the finish after the given step, as if the program had ended there, then finishes the
    // same sale again with a new object. Whatever the first attempt already stored must be
    // recognised and not done twice.
    for (int step : {1, 4, 5, 6, 8, 9, 10, 11, 12}) {
        SCOPED_TRACE(step);
        // The previous pass left 410,00, so the balance goes back to 500,00 to make the expected
        // value the same for each step.
        ASSERT_TRUE(sql(QStringLiteral("UPDATE CTR_CLIENTES SET VL_DISPONIVEL = 500 WHERE ID_CLIENTE = ?"), {CreditCustomer}));
        ASSERT_TRUE(controller->tblClientes.refresh());
        const int sale = saleOf90({{"ID_CLIENTE", CreditCustomer}});
        openSale(sale);
        auto killed = completion();
        // Returning false ends the finish after that step, and Finalize then reports Refused.
        killed->continueAfterStep = [step](int done) { return done != step; };
        EXPECT_EQ(killed->Finalize(), SaleCompletion::Result::Refused);
        // Even after step 12 the sale is not yet marked "E", so it can still be told from a
        // finished one and completed later.
        EXPECT_NE(storedSale(sale, "TP_SITUACAO").toString(), QStringLiteral("E"));

        // A new run of the program reads the sale and the customer again.
        ASSERT_TRUE(controller->tblClientes.refresh());
        openSale(sale);
        EXPECT_EQ(completion()->Finalize(), SaleCompletion::Result::Finished);
        EXPECT_EQ(storedSale(sale, "TP_SITUACAO").toString(), QStringLiteral("E"));
        // A second deduction would leave 500 - 90 - 90 = 320.
        EXPECT_DOUBLE_EQ(credit(), 410.0);
        EXPECT_EQ(itemShares(sale), (QList<double>{54.0, 36.0}));
        const QList<QVariantList> rows = receivables(sale);
        ASSERT_EQ(rows.size(), 2);
        EXPECT_EQ(rows[0][0].toString(), QStringLiteral("00042-A"));
        EXPECT_EQ(rows[1][0].toString(), QStringLiteral("00042-B"));
    }
}

TEST_F(SaleCompletionTest, AFailedNfceKeepsItsNumberAndAFinishAsCounterSaleTakesTheCreditOnce)
{
    const int sale = saleOf90({{"ID_CLIENTE", CreditCustomer}});
    openSale(sale);
    // No startNfce hook is set, and that is what makes the finish report the NFC-e as unavailable.
    auto unavailable = completion(SaleScreenMode::Fiscal);
    EXPECT_EQ(unavailable->Finalize(), SaleCompletion::Result::FiscalFailed);
    EXPECT_EQ(unavailable->refusal(), SaleCompletion::NfceUnavailableMessage);
    EXPECT_EQ(unavailable->refusalKind(), Dialogs::Kind::Warning);
    EXPECT_TRUE(dialogs.texts().isEmpty());
    // The sale type and the NFC-e number are stored before the issue is attempted, so they survive
    // the failure and the next attempt uses the same number.
    EXPECT_EQ(storedSale(sale, "TP_VENDA").toString(), QStringLiteral("C"));
    const QString number = storedSale(sale, "CD_NFCE").toString();
    EXPECT_FALSE(number.isEmpty());
    EXPECT_EQ(storedSale(sale, "TP_SITUACAO").toString(), QStringLiteral("A"));
    EXPECT_EQ(store->tblVendas.state(), Dataset::State::Edit);
    // The credit was already taken by this failed attempt. The same 410,00 at the end of the test
    // shows that the later attempts left it alone.
    EXPECT_DOUBLE_EQ(credit(), 410.0);

    // Tried again, refused by the fiscal checks: the refusal is the
    // validation's own text, in a plain box, and the number stays.
    auto refused = completion(SaleScreenMode::Fiscal);
    // A text returned by startNfce is a refusal; an empty string means that the job has taken over
    // the sale.
    refused->startNfce = [] { return QStringLiteral("Nota de venda sem o CFOP"); };
    EXPECT_EQ(refused->Finalize(), SaleCompletion::Result::FiscalFailed);
    EXPECT_EQ(refused->refusal(), QStringLiteral("Nota de venda sem o CFOP"));
    EXPECT_EQ(refused->refusalKind(), Dialogs::Kind::Plain);
    EXPECT_EQ(storedSale(sale, "CD_NFCE").toString(), number);
    EXPECT_EQ(store->tblVendas.state(), Dataset::State::Edit);

    // Tried again as NFC-e, handed to the job, which issues it: same
    // number, credit untouched.
    auto fiscal = completion(SaleScreenMode::Fiscal);
    int issued = 0;
    fiscal->startNfce = [&] {
        ++issued;
        return QString();
    };
    // Issuing is not the end: the sale stays unfinished until FinishFiscal is called with the
    // job's answer, on the same object.
    EXPECT_EQ(fiscal->Finalize(), SaleCompletion::Result::Issuing);
    EXPECT_EQ(issued, 1);
    EXPECT_NE(storedSale(sale, "TP_SITUACAO").toString(), QStringLiteral("E"));
    EXPECT_EQ(fiscal->FinishFiscal(true), SaleCompletion::Result::Finished);
    EXPECT_EQ(storedSale(sale, "CD_NFCE").toString(), number);
    EXPECT_EQ(store->SaleOrigin, QStringLiteral("C"));
    EXPECT_EQ(receiptsPrinted, 0); // "SegundaVia" is "N" by default
    EXPECT_DOUBLE_EQ(credit(), 410.0);
    EXPECT_EQ(passwordsAsked, 3);  // each finish asks again
}

} // namespace
} // namespace pdv::test

namespace pdv::test {
namespace {

// Adds nothing to the fixture; it gives these tests a suite name of their own.
class SaleFinishModesTest : public SaleCompletionTest {};

TEST_F(SaleFinishModesTest, TheCounterReceiptFollowsThePrintChoice)
{
    // "P" asks and follows the answer, "D" prints without asking and "N" does not print. The
    // missing answers also state that no question is expected.
    struct Case {
        const char* printing;
        std::optional<Dialogs::Answer> answer;
        int printed;
    } cases[] = {{"P", Dialogs::Answer::Yes, 1}, {"P", Dialogs::Answer::No, 0}, {"D", std::nullopt, 1}, {"N", std::nullopt, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.printing);
        dialogs.clear();
        // The fixture lives through the whole loop, so the count has to start again for each row.
        receiptsPrinted = 0;
        sistema->ReceiptPrinter.printing = QLatin1String(c.printing);
        if (c.answer)
            dialogs.answer(*c.answer);
        openSale(saleOf90());
        EXPECT_EQ(completion()->Finalize(), SaleCompletion::Result::Finished);
        EXPECT_EQ(dialogs.texts(), c.answer ? QStringList{SaleCompletion::PrintQuestion} : QStringList{});
        EXPECT_EQ(receiptsPrinted, c.printed);
    }
}

TEST_F(SaleFinishModesTest, TheSecondCopyOfAnNfceFollowsTheSettingAndItsFailureKeepsTheScreenOpen)
{
    // `printed` counts calls of the print hook, so the row where printing fails still expects 1.
    // When the job itself failed, the hook must not be called at all.
    struct Case {
        const char* ini;
        bool issued;  // what the fiscal job answered
        bool printWorks;
        int printed;
        SaleCompletion::Result result;
    } cases[] = {
        {"", true, true, 0, SaleCompletion::Result::Finished},
        {"[ImpressoraNFCe]\r\nSegundaVia=S\r\n", true, true, 1, SaleCompletion::Result::Finished},
        {"[ImpressoraNFCe]\r\nSegundaVia=S\r\n", true, false, 1, SaleCompletion::Result::FiscalFailed},
        {"[ImpressoraNFCe]\r\nSegundaVia=S\r\n", false, true, 0, SaleCompletion::Result::FiscalFailed},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ini);
        QFile ini(Paths::ProgramIniPath());
        // Truncate removes the setting of the previous row; the empty first row thus tests the
        // default, which prints no second copy.
        ASSERT_TRUE(ini.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ini.write(c.ini);
        ini.close();
        const int sale = saleOf90();
        openSale(sale);
        auto finish = completion(SaleScreenMode::Fiscal);
        finish->startNfce = [] { return QString(); };
        int printed = 0;
        // Replaces the hook set by completion(), so the count goes to the local variable and the
        // result can be made to fail.
        finish->printReceipt = [&] {
            ++printed;
            return c.printWorks;
        };
        ASSERT_EQ(finish->Finalize(), SaleCompletion::Result::Issuing);
        // Nothing may print until the job has answered, since the copy depends on the document
        // having been issued.
        EXPECT_EQ(printed, 0);
        EXPECT_EQ(finish->FinishFiscal(c.issued), c.result);
        EXPECT_EQ(printed, c.printed);
        // A failure shows nothing more than the job did: no refusal text.
        EXPECT_TRUE(finish->refusal().isEmpty());
        // The sale stays in edit exactly when the result is FiscalFailed, which lets the open
        // screen go on with it.
        EXPECT_EQ(store->tblVendas.state() == Dataset::State::Edit,
                  c.result == SaleCompletion::Result::FiscalFailed);
        EXPECT_EQ(storedSale(sale, "TP_VENDA").toString(), QStringLiteral("C"));
        EXPECT_FALSE(storedSale(sale, "CD_NFCE").toString().isEmpty());
    }
}

} // namespace
} // namespace pdv::test
