/*
 * Follows the products of service orders into a sale and out again. The orders and their products
 * are inserted first, then a sale is started and billed into. One test reads the list the window
 * offers, one calls the billing directly, and the last goes through the sale screen's menu action
 * to check that the totals follow the items. The sale id written on an order's product marks it as
 * billed, and a later billing goes by it.
 */
#include "OrderBillingFixture.h"

#include "sales/ServiceOrderBilling.h"
#include "sales/movVendasOrdens.h"
#include "sales/movVendasPdv.h"

#include <QAction>
#include <QPushButton>
#include <QTableView>

namespace pdv::test {
namespace {

class ServiceOrderBillingTest : public OrderBillingFixture {
protected:
    void SetUp() override
    {
        OrderBillingFixture::SetUp();
        lamp = addProduct(QStringLiteral("10"), QStringLiteral("7890000000010"), 50.0);
        cable = addProduct(QStringLiteral("11"), QStringLiteral("7890000000011"), 30.0);
        screw = addProduct(QStringLiteral("12"), QStringLiteral("7890000000012"), 2.0);
    }

    void TearDown() override
    {
        // The screen works on the fixture's modules, so it has to go before the base class takes
        // them down; left to the destructor, it would outlive them.
        screen.reset();
        OrderBillingFixture::TearDown();
    }

    QVariant billedBy(int item)
    {
        return stored(QStringLiteral("SRV_ORDENS_PRODUTOS"), QStringLiteral("ID_VENDA"), QStringLiteral("ID_ITEM"), item);
    }

    ServiceOrderBilling billing{modules};
    std::unique_ptr<movVendasPdv> screen;
    int lamp = 0, cable = 0, screw = 0;
};

TEST_F(ServiceOrderBillingTest, TheWindowOffersTheCustomersIssuedOrdersWithProductsToBill)
{
    // Order 1 alone passes: order 2 is not issued, order 3 belongs to another customer and order 4
    // has no products left to bill.
    addServiceOrder(1, Customer, "E", "P", 100);
    addServiceOrder(2, Customer, "A", "A", 100);
    addServiceOrder(3, OtherCustomer, "E", "A", 100);
    addServiceOrder(4, Customer, "E", "T", 100);
    startSale();
    movVendasOrdens window(modules, Customer);
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Notas de Vendas - Ordens de Serviço"));
    ASSERT_EQ(window.grdDocumentos()->model()->rowCount(), 1);
    EXPECT_EQ(window.grdDocumentos()->model()->index(0, 1).data().toString(), QStringLiteral("00001"));
    EXPECT_EQ(window.grdDocumentos()->model()->index(0, 3).data().toString(), QStringLiteral("Faturado Parcial"));
}

TEST_F(ServiceOrderBillingTest, ASecondBillingTakesOnlyTheProductsLeftOpen)
{
    setting("NR_LINHAS_VENDA", 1);
    addServiceOrder(1, Customer, "E", "A", 110);
    addServiceProduct(101, 1, lamp, 1, 50);
    addServiceProduct(102, 1, cable, 2, 30);
    addServiceProduct(103, 1, screw, 1, 2, 999); // billed by another sale
    startSale();
    // Bill is given no order; it works on the current row of tblOrdens, so the order has to be
    // located first.
    ASSERT_TRUE(service->tblOrdens.locate(QStringLiteral("ID_ORDEMSERVICO"), 1));

    SaleRuleResult first = billing.Bill();
    // Reaching the line limit is not a failure: the result is ok, the message tells of the stop,
    // and the lamp billed so far stays in the sale.
    EXPECT_TRUE(first.ok);
    EXPECT_EQ(first.messages, QStringList{QStringLiteral("O NÚMERO DE ÍTENS ALCANÇOU A QUANTIDADE DE LINHAS DA NOTA FISCAL.")});
    EXPECT_EQ(storedItemColumn("ID_PRODUTO"), QVariantList{lamp});

    setting("NR_LINHAS_VENDA", 0);
    // A limit of 0 means no limit. The lamp already carries this sale's id and the screw that of
    // sale 999, so only the cable is left, 2 x 30 = 60.
    const SaleRuleResult second = billing.Bill();
    EXPECT_TRUE(second.ok);
    EXPECT_TRUE(second.messages.isEmpty());
    EXPECT_EQ(storedItemColumn("ID_PRODUTO"), (QVariantList{lamp, cable}));
    EXPECT_EQ(storedItemColumn("ID_ORDEMSERVICO"), (QVariantList{1, 1}));
    EXPECT_EQ(storedItemColumn("VL_TOTAL"), (QVariantList{50.0, 60.0}));
    EXPECT_EQ(billedBy(101).toInt(), saleId());
    EXPECT_EQ(billedBy(102).toInt(), saleId());
    EXPECT_EQ(billedBy(103).toInt(), 999);
    // The service module keeps its own situations.
    EXPECT_EQ(stored(QStringLiteral("SRV_ORDENS"), QStringLiteral("TP_SITUACAO_PRODUTOS"), QStringLiteral("ID_ORDEMSERVICO"), 1),
              QVariant(QStringLiteral("A")));
}

TEST_F(ServiceOrderBillingTest, TheSaleIsChargedWhatItsItemsAddUpToWhenTheWindowCloses)
{
    // The order's own product total (500) is what the billing copies into
    // the sale; what the sale holds is something else at every step.
    addServiceOrder(1, Customer, "E", "A", 500);
    addServiceProduct(101, 1, lamp, 1, 50);
    addServiceProduct(102, 1, cable, 2, 30);
    addServiceProduct(103, 1, screw, 5, 2);
    startSale();
    screen = std::make_unique<movVendasPdv>(modules);
    screen->certificadoValido = [] { return true; };
    // This screw comes from a scan and belongs to no order, so it has to survive the removal at
    // the end.
    ASSERT_EQ(scan(QStringLiteral("12")).outcome, SaleItemEntry::Outcome::Added); // a sale that already had an item

    enum class Press { Bill, Remove };
    // The limit of 3 counts the scanned screw, so only the lamp and the cable fit: 2 + 50 + 60 =
    // 112. The second billing adds the order's five screws for 122, and removing the order leaves
    // the 2,00 of the scan.
    struct Step {
        const char* what;
        int lineLimit;
        Press press;
        int items;
        double total;
        QStringList shown;
    } steps[] = {
        {"stopped at the line limit", 3, Press::Bill, 3, 2 + 50 + 60,
         {QStringLiteral("O NÚMERO DE ÍTENS ALCANÇOU A QUANTIDADE DE LINHAS DA NOTA FISCAL.")}},
        {"the second billing of the order billed in part", 0, Press::Bill, 4, 2 + 50 + 60 + 10, {}},
        {"the order removed", 0, Press::Remove, 1, 2, {}},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        setting("NR_LINHAS_VENDA", step.lineLimit);
        dialogs.clear();
        // Stands in for showing the window: it presses one button and closes. It answers Rejected,
        // so the screen has to bring the totals up to date whatever the window returns.
        screen->runModal = [&](QDialog& window) {
            auto& orders = dynamic_cast<movVendasOrdens&>(window);
            (step.press == Press::Bill ? orders.btnFaturar() : orders.btnRemover())->click();
            return int(QDialog::Rejected);
        };
        screen->action("mnuFaturarOrdens")->trigger();
        EXPECT_EQ(dialogs.texts(), step.shown);
        EXPECT_EQ(storedItems(), step.items);
        EXPECT_DOUBLE_EQ(storedItemsTotal(), step.total);
        EXPECT_DOUBLE_EQ(saleValue("VL_SUBTOTAL"), step.total);
        EXPECT_DOUBLE_EQ(saleValue("VL_TOTAL"), step.total);
        EXPECT_DOUBLE_EQ(stored(QStringLiteral("STR_VENDAS"), QStringLiteral("VL_TOTAL"), QStringLiteral("ID_VENDA"), saleId()).toDouble(),
                         step.total);
    }
}

} // namespace
} // namespace pdv::test
