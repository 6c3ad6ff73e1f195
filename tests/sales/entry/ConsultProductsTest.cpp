/*
 * Picks a product in the search window and checks that its code lands in the code box and that
 * Return there, then in the quantity box, puts the item on the sale. A lambda in runModal stands
 * in for the modal loop. The keys depend on real keyboard focus, so the window has to be active
 * before they are sent.
 */
#include "SaleScreenFixture.h"

#include "sales/movVendasPdv.h"
#include "stock/cadProdutosPdv.h"

#include <QAction>
#include <QCoreApplication>
#include <QLineEdit>

namespace pdv::test {
namespace {

class ConsultProductsTest : public SaleScreenFixture {
protected:
    void TearDown() override
    {
        screen.reset();
        SaleScreenFixture::TearDown();
    }

    static void settle()
    {
        // Several rounds, because handling one event can post further ones.
        for (int i = 0; i < 3; ++i)
            QCoreApplication::processEvents();
    }

    std::unique_ptr<movVendasPdv> screen;
};

TEST_F(ConsultProductsTest, TheChosenProductGoesToTheCodeBoxAndIsRungUpWhenTheBoxIsLeft)
{
    addProduct(QStringLiteral("123"), QStringLiteral("7891000000123"), 200.0);
    const int hammer = addProduct(QStringLiteral("456"), QStringLiteral("7891000000456"), 35.0,
                                  {{"TX_DESCRICAO", QStringLiteral("MARTELO DE BORRACHA")}});
    openSale();
    screen = std::make_unique<movVendasPdv>(modules);
    screen->certificadoValido = [] { return true; };
    screen->show();
    screen->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(screen.get()));
    settle();

    // Cancelling runs first, so the box is still empty when it is checked.
    for (const bool choose : {false, true}) {
        SCOPED_TRACE(choose ? "chosen" : "cancelled");
        screen->runModal = [&](QDialog& window) {
            auto& search = dynamic_cast<cadProdutosPdv&>(window);
            search.Procurar(QStringLiteral("borracha"));
            choose ? search.Escolher() : search.reject();
            return search.result();
        };
        screen->action("mnuConsultarProdutos")->trigger();
        settle();
        EXPECT_EQ(screen->edtProduto()->text(), choose ? QStringLiteral("456") : QString());
    }
    ASSERT_TRUE(screen->edtProduto()->hasFocus());
    QTest::keyClick(screen->edtProduto(), Qt::Key_Return); // code first: on to the quantity
    settle();
    QTest::keyClick(screen->edtQuantidade(), Qt::Key_Return);
    settle();
    ASSERT_EQ(items().recordCount(), 1);
    // The box shows the code 456, but the item stores the product's key, which addProduct
    // returned.
    EXPECT_EQ(itemValue(1, "ID_PRODUTO").toInt(), hammer);
}

} // namespace
} // namespace pdv::test
