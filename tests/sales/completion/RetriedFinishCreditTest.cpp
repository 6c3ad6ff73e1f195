#include "SaleFixture.h"

#include "sales/SaleCompletion.h"

#include "data/dtmController.h"
#include "data/dtmStore.h"

namespace pdv::test {
namespace {

constexpr int CreditCustomer = 30;

// A store-credit sale whose NFC-e failed is changed on the screen and
// finished again: the customer's credit carries the final value once,
// whatever the first finish took.
class RetriedFinishCreditTest : public SaleFixture {
protected:
    void SetUp() override
    {
        SaleFixture::SetUp();
        addCustomer(CreditCustomer, QStringLiteral("BEATRIZ COSTA"), QVariant());
        ASSERT_TRUE(sql(QStringLiteral("UPDATE CTR_CLIENTES SET TP_CADASTRO = 'F', TP_SITUACAO = 'A', VL_LIMITE = 1000, "
                                       "VL_DISPONIVEL = 500, TX_SENHA = '1234' WHERE ID_CLIENTE = ?"),
                        {CreditCustomer}));
        ASSERT_TRUE(controller->tblClientes.refresh());
    }

    std::unique_ptr<SaleCompletion> completion(SaleScreenMode mode)
    {
        auto c = std::make_unique<SaleCompletion>(modules, mode);
        c->askCustomerPassword = []() -> std::optional<QString> { return QStringLiteral("1234"); };
        c->printReceipt = [] { return true; };
        return c;
    }

    // Shirts of 60,00 less the returned ones, paid in one receivable due
    // next month.
    void setSale(int sale, double shirts, double returned)
    {
        const double total = 60.0 * (shirts - returned);
        ASSERT_TRUE(sql(QStringLiteral("DELETE FROM STR_VENDAS_PRODUTOS WHERE ID_VENDA = ?"), {sale}));
        ASSERT_TRUE(sql(QStringLiteral("DELETE FROM CTR_RECEBIMENTOS WHERE ID_LANCAMENTO = ?"), {sale}));
        addItem(sale, shirt, shirts, 60, 0, 60.0 * shirts);
        if (returned > 0)
            addItem(sale, shirt, -returned, 60, 0, -60.0 * returned);
        if (total > 0)
            addReceivable(sale, Card, QDate(2026, 4, 9), total);
        ASSERT_TRUE(sql(QStringLiteral("UPDATE STR_VENDAS SET VL_SUBTOTAL = ?, VL_TOTAL = ? WHERE ID_VENDA = ?"),
                        {60.0 * shirts, total, sale}));
        openSale(sale);
    }

    double credit()
    {
        return stored(QStringLiteral("CTR_CLIENTES"), QStringLiteral("VL_DISPONIVEL"), QStringLiteral("ID_CLIENTE"),
                      CreditCustomer)
            .toDouble();
    }
};

TEST_F(RetriedFinishCreditTest, TheCreditCarriesTheFinalValueOnce)
{
    struct Case {
        const char* name;
        double shirtsBefore, shirtsAfter, returnedAfter;
        double creditAfter;
    };
    const Case cases[] = {
        {"same total", 2, 2, 0, 380.0},
        {"an item added", 2, 3, 0, 320.0},
        {"an item taken off", 3, 2, 0, 380.0},
        {"more returned than bought: nothing taken", 2, 1, 2, 500.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(sql(QStringLiteral("UPDATE CTR_CLIENTES SET VL_DISPONIVEL = 500 WHERE ID_CLIENTE = ?"), {CreditCustomer}));
        const int sale = addSale(QStringLiteral("00050"), {{"ID_CLIENTE", CreditCustomer}});
        setSale(sale, c.shirtsBefore, 0);

        // The NFC-e is not available here: the first finish stops with the
        // credit taken for the first total.
        EXPECT_EQ(completion(SaleScreenMode::Fiscal)->Finalize(), SaleCompletion::Result::FiscalFailed);
        EXPECT_DOUBLE_EQ(credit(), 500.0 - 60.0 * c.shirtsBefore);

        setSale(sale, c.shirtsAfter, c.returnedAfter);
        EXPECT_EQ(completion(SaleScreenMode::Counter)->Finalize(), SaleCompletion::Result::Finished);
        EXPECT_DOUBLE_EQ(credit(), c.creditAfter);
        EXPECT_EQ(storedSale(sale, "TP_SITUACAO").toString(), QStringLiteral("E"));

        // Finished again from the sales management: nothing more is taken.
        openSale(sale);
        EXPECT_EQ(completion(SaleScreenMode::Counter)->Finalize(), SaleCompletion::Result::Finished);
        EXPECT_DOUBLE_EQ(credit(), c.creditAfter);
    }
}

} // namespace
} // namespace pdv::test
