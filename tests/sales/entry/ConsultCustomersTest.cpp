/*
 * Opens the customer window from the sale screen's menu and checks what each way of closing it
 * leaves on the sale, in the customer list and in the customer box. Instead of a modal loop,
 * runModal hands the window to a lambda that searches, then confirms or rejects, and returns the
 * dialog result to the screen.
 */
#include "SaleScreenFixture.h"

#include "customers/cadClientesPdv.h"
#include "sales/movVendasPdv.h"

#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QRadioButton>

namespace pdv::test {
namespace {

class ConsultCustomersTest : public SaleScreenFixture {
protected:
    void TearDown() override
    {
        // The screen is built on the fixture's modules, so it goes before the base teardown; left
        // alone, it would live until the fixture object is destroyed.
        screen.reset();
        SaleScreenFixture::TearDown();
    }

    std::unique_ptr<movVendasPdv> screen;
};

TEST_F(ConsultCustomersTest, TheCustomerConfirmedInTheWindowGoesOntoTheSaleAndTheListIsBackToActiveCustomers)
{
    addCustomer(20, QStringLiteral("ANA LIMA"), QVariant());
    addCustomer(21, QStringLiteral("BRUNO INATIVO"), QVariant());
    ASSERT_TRUE(sql(QStringLiteral("UPDATE CTR_CLIENTES SET TP_SITUACAO = 'A'")));
    // Has to follow the update above, which sets every customer to 'A'.
    ASSERT_TRUE(sql(QStringLiteral("UPDATE CTR_CLIENTES SET TP_SITUACAO = 'I' WHERE ID_CLIENTE = 21")));
    openSale();
    sale().edit();
    sale().field(QStringLiteral("ID_CLIENTE")).setInteger(WalkIn);
    ASSERT_TRUE(sale().post());
    screen = std::make_unique<movVendasPdv>(modules);
    screen->certificadoValido = [] { return true; };
    screen->show();

    // Closing comes first, while the sale still has WalkIn; after the confirmed pass it holds 20.
    for (const bool confirm : {false, true}) {
        SCOPED_TRACE(confirm ? "confirmed" : "closed");
        screen->runModal = [&](QDialog& window) {
            auto& customers = dynamic_cast<cadClientesPdv&>(window);
            // Everybody listed, any situation: the sale screen puts it back.
            customers.rbtOpcao(cadClientesPdv::Option::Nome)->click();
            customers.edtSelecionar()->setText(QStringLiteral("LIMA"));
            customers.Selecionar();
            confirm ? customers.ConfirmarParaVenda() : customers.reject();
            return customers.result();
        };
        screen->action("mnuConsultarClientes")->trigger();
        EXPECT_EQ(sale().field(QStringLiteral("ID_CLIENTE")).asInteger(), confirm ? 20 : WalkIn);
        EXPECT_EQ(controller->tblClientes.recordCount(), 2); // ANA LIMA and CONSUMIDOR, not the inactive one
        EXPECT_EQ(screen->cbxCliente()->currentData().toInt(), confirm ? 20 : WalkIn);
    }
}

} // namespace
} // namespace pdv::test
