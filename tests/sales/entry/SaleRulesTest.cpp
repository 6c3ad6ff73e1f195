/*
 * Checks the rules around a sale rather than its items: the mode the screen opens in or switches
 * to, what a change of customer brings with it, the credit line, the control code and the closing.
 * The mode test works on plain values; the others use the fixture's store, where rows are inserted
 * first, the lists opened next and a sale appended last. The customer and control code rules hand
 * their messages back in a result, and the tests also check that no dialog text was recorded on
 * the way.
 */
#include "SaleScreenFixture.h"

#include "sales/SaleClosing.h"
#include "sales/SaleControlCode.h"
#include "sales/SaleCustomer.h"
#include "sales/SaleScreenMode.h"

namespace pdv::test {
namespace {

TEST(SaleScreenModeTest, OpeningAndSwitchingFollowThePointOfSaleAndTheCertificate)
{
    using M = SaleScreenMode;
    // Code C opens the fiscal mode only with a certificate and falls back to the counter without
    // one. Code B stays at the counter even when there is a certificate.
    EXPECT_EQ(OpeningSaleScreenMode(QStringLiteral("C"), true), M::Fiscal);
    EXPECT_EQ(OpeningSaleScreenMode(QStringLiteral("C"), false), M::Counter);
    EXPECT_EQ(OpeningSaleScreenMode(QStringLiteral("B"), true), M::Counter);

    // The counter and fiscal flags say which modes the switch may go to. With the flag of the
    // other mode off, the screen stays where it is, as in the second and fifth rows.
    struct Case {
        M from;
        bool counter;
        bool fiscal;
        bool certificate;
        M to;
        int certificateAsked;
    } cases[] = {
        {M::Fiscal, true, false, false, M::Counter, 0},
        {M::Fiscal, false, true, true, M::Fiscal, 0},
        {M::Counter, false, true, true, M::Fiscal, 1},
        {M::Counter, true, true, false, M::Counter, 1},
        {M::Counter, true, false, true, M::Counter, 0},
    };
    for (const Case& c : cases) {
        int asked = 0;
        // The certificate is passed as a function so that its calls can be counted. It may be
        // asked only when going from counter to fiscal is otherwise possible: the fourth row asks
        // once, gets false and stays at the counter.
        const auto certificate = [&] { ++asked; return c.certificate; };
        EXPECT_EQ(SwitchedSaleScreenMode(c.from, c.counter, c.fiscal, certificate), c.to);
        EXPECT_EQ(asked, c.certificateAsked);
    }
    // These are the same letters that OpeningSaleScreenMode reads, so a change to one side has to
    // be made in the other.
    EXPECT_EQ(SaleScreenModeCode(M::Counter), QStringLiteral("B"));
    EXPECT_EQ(SaleScreenModeCode(M::Fiscal), QStringLiteral("C"));
    EXPECT_EQ(SaleScreenModeText(M::Counter), QStringLiteral("Em Digitação"));
    EXPECT_EQ(SaleScreenModeText(M::Fiscal), QStringLiteral("Emitir Cupom"));
}

class SaleRulesTest : public SaleScreenFixture {
protected:
    // Writes the row straight to the table, so it has to run before openLists or openSale. A null
    // table means a customer without a price table of his own.
    void addCustomerRow(int id, const char* state, const QVariant& table, const QVariant& notes = QVariant(),
                        double limit = 0, double available = 0)
    {
        // A failing ASSERT_TRUE returns from this helper only; the calling test is marked as
        // failed but runs on.
        ASSERT_TRUE(insert(QStringLiteral("CTR_CLIENTES"), {{"ID_CLIENTE", id},
                                                            {"TX_NOME", QStringLiteral("CLIENTE %1").arg(id)},
                                                            {"TP_SITUACAO", QString::fromLatin1(state)},
                                                            {"TP_TABELA", table},
                                                            {"TL_OBSERVACOES_2", notes},
                                                            {"VL_LIMITE", limit},
                                                            {"VL_DISPONIVEL", available}}));
    }
    // Leaves the sale in edit, not posted, as it is while the user is still in the box. A null id
    // clears the customer.
    void chooseCustomer(const QVariant& id)
    {
        ASSERT_TRUE(sale().edit());
        sale().field(QStringLiteral("ID_CLIENTE")).setValue(id);
    }
};

TEST_F(SaleRulesTest, ChangingTheCustomerSetsThePriceTableAndChecksTheCustomer)
{
    using Box = SaleCustomer::PriceTableBox;
    addCustomerRow(20, "A", QStringLiteral("B"));
    addCustomerRow(21, "A", QVariant());
    addCustomerRow(22, "B", QStringLiteral("C"));
    addCustomerRow(23, "I", QStringLiteral("C"));
    addCustomerRow(24, "A", QVariant(), QStringLiteral("Paga sempre em dia"));
    // Only the blocked customer 22 is taken off the sale again, yet his table C stays. The
    // inactive 23 is kept with a warning, though the focus goes back for him too. WalkIn is the
    // point of sale's own customer, and he disables the price table box.
    struct Case {
        int customer;
        Box box;
        const char* table;
        bool focus;
        QVariant customerAfter;
        const char* message;
    } cases[] = {
        {20, Box::Enabled, "B", false, 20, ""},
        {21, Box::Enabled, "A", false, 21, ""}, // no table of its own: the default
        {WalkIn, Box::Disabled, "A", false, WalkIn, ""},
        {22, Box::Enabled, "C", true, QVariant(), "Não é possível realizar uma venda para um CLIENTE BLOQUEADO."},
        {23, Box::Enabled, "C", true, 23, "Atenção: Cliente INATIVO, solicite atualização do cadastro."},
        {24, Box::Enabled, "A", false, 24, "OBSERVAÇÕES COMERCIAIS E FINANCEIRAS:\n\nPaga sempre em dia"},
    };
    openLists();
    SaleCustomer rules(modules);
    for (const Case& c : cases) {
        // No case expects table F, so whatever table is found afterwards was written by Leave.
        newSale(QStringLiteral("F"));
        // Remember has to come before the choice, because Leave acts on the difference between the
        // two.
        rules.Remember();
        chooseCustomer(c.customer);
        dialogs.clear();
        const auto result = rules.Leave();
        EXPECT_EQ(result.priceTable, c.box) << c.customer;
        EXPECT_EQ(result.focusCustomer, c.focus) << c.customer;
        EXPECT_EQ(sale().field(QStringLiteral("TP_TABELA")).asString(), QString::fromLatin1(c.table)) << c.customer;
        EXPECT_EQ(sale().value(QStringLiteral("ID_CLIENTE")), c.customerAfter) << c.customer;
        EXPECT_EQ(result.messages.join(QString()), QString::fromUtf8(c.message)) << c.customer;
        EXPECT_TRUE(dialogs.texts().isEmpty()) << c.customer;
        // Leave also ends the edit that chooseCustomer began.
        EXPECT_EQ(sale().state(), Dataset::State::Browse);
    }

    // Leaving the box again on the same customer repeats nothing.
    newSale(QStringLiteral("F"));
    // Here the choice comes before Remember, so Leave sees no change: customer 23 gives no second
    // warning and the sale keeps F instead of taking his C.
    chooseCustomer(23);
    rules.Remember();
    dialogs.clear();
    const auto again = rules.Leave();
    EXPECT_EQ(again.priceTable, Box::Unchanged);
    EXPECT_TRUE(again.messages.isEmpty());
    EXPECT_EQ(sale().field(QStringLiteral("TP_TABELA")).asString(), QStringLiteral("F"));
}

TEST_F(SaleRulesTest, TheCreditLineShowsTheAvailableLimit)
{
    addCustomerRow(30, "A", QVariant(), QVariant(), 1000, 1234.5);
    addCustomerRow(31, "A", QVariant(), QVariant(), 1000, -20);
    addCustomerRow(32, "A", QVariant(), QVariant(), 0, 50);
    // The text shows the available amount, not the limit: customer 30 has a limit of 1000 and
    // shows 1.234,50. With a limit of 0 the line stays visible but empty, even with 50 available,
    // and without a customer it is hidden.
    struct Case {
        QVariant customer;
        bool visible;
        const char* text;
        bool negative;
    } cases[] = {
        {30, true, "Limite Disponível: 1.234,50", false},
        {31, true, "Limite Disponível: -20,00", true},
        {32, true, "", false},
        {QVariant(), false, "", false},
    };
    openSale();
    SaleCustomer rules(modules);
    for (const Case& c : cases) {
        chooseCustomer(c.customer);
        const auto line = rules.creditLine();
        EXPECT_EQ(line.visible, c.visible);
        EXPECT_EQ(line.text, QString::fromUtf8(c.text));
        EXPECT_EQ(line.negative, c.negative);
    }
}

TEST_F(SaleRulesTest, AControlCodeBelongsToOneSale)
{
    openSale();
    const int first = sale().value(QStringLiteral("ID_VENDA")).toInt();
    // The apostrophes would end a quoted SQL text early, so the lookup has to compare the whole
    // code as one value.
    const QString code = QStringLiteral("PED-1' OR '1'='1");
    sale().edit();
    sale().field(QStringLiteral("CD_PEDIDO_CLIENTE")).setString(code);
    ASSERT_TRUE(sale().post());
    newSale();
    const int second = sale().value(QStringLiteral("ID_VENDA")).toInt();

    Connection& db = sistema->connection();
    // The sale's own id is left out of the search, so the first sale may keep its code while the
    // second is refused it. An empty code is free for any number of sales.
    EXPECT_TRUE(SaleControlCode::IsFree(db, code, first));
    EXPECT_TRUE(SaleControlCode::IsFree(db, QStringLiteral("PED-2"), second));
    EXPECT_TRUE(SaleControlCode::IsFree(db, QString(), second));
    EXPECT_TRUE(SaleControlCode::IsFree(db, QString(), second).messages.isEmpty());
    const SaleRuleResult taken = SaleControlCode::IsFree(db, code, second);
    EXPECT_FALSE(taken);
    EXPECT_EQ(taken.messages, QStringList{QStringLiteral("O CONTROLE ") + code + QStringLiteral(" JÁ FOI LANÇADO")});
    EXPECT_TRUE(dialogs.texts().isEmpty());
}

TEST_F(SaleRulesTest, ClosingDeletesOnlyASaleWithNothingInIt)
{
    addProduct(QStringLiteral("123"), QString(), 10.0);
    openLists();
    auto saleCount = [this] { return count(QStringLiteral("SELECT COUNT(*) FROM STR_VENDAS")); };

    newSale();
    EXPECT_EQ(saleCount(), 1);
    EXPECT_EQ(SaleClosing::Close(*store), SaleClosing::Result::Deleted);
    EXPECT_EQ(saleCount(), 0);

    newSale();
    scan(QStringLiteral("123"));
    sale().edit();
    // Left unposted, so the text read from the table below shows that Close writes a pending edit
    // before it keeps the sale.
    sale().field(QStringLiteral("TL_OBSERVACOES")).setString(QStringLiteral("entregar amanhã"));
    EXPECT_EQ(SaleClosing::Close(*store), SaleClosing::Result::Kept);
    EXPECT_EQ(saleCount(), 1);
    EXPECT_EQ(stored(QStringLiteral("STR_VENDAS"), QStringLiteral("TL_OBSERVACOES"), QStringLiteral("ID_VENDA"),
                     sale().value(QStringLiteral("ID_VENDA")))
                  .toString(),
              QStringLiteral("entregar amanhã"));

    // A sale never written leaves nothing behind.
    ASSERT_TRUE(sale().append());
    // Deleted is also the answer when there was no row to delete; the count of 1 is the sale kept
    // above.
    EXPECT_EQ(SaleClosing::Close(*store), SaleClosing::Result::Deleted);
    EXPECT_EQ(saleCount(), 1);
}

} // namespace
} // namespace pdv::test
