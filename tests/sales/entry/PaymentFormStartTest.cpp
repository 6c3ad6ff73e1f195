#include "SaleScreenFixture.h"

#include "sales/movVendasPdv.h"

#include <QComboBox>
#include <QCoreApplication>

namespace pdv::test {
namespace {

// The payment step starts on the shop's default payment form (TP_PADRAO
// "S") when the sale has none yet, so that a cash sale needs no choice; a
// form the cashier already took, a default the screen's mode does not
// offer, or no default at all leave the step as it was.
class PaymentFormStartTest : public SaleScreenFixture {
protected:
    void SetUp() override
    {
        SaleScreenFixture::SetUp();
        // Card (default in some shops) has no fiscal code: a counter sale
        // only offers it.
        ASSERT_TRUE(insert(QStringLiteral("CTR_FORMASRECEBIMENTO"),
                           {{"ID_FORMARECEBIMENTO", 2}, {"TX_DESCRICAO", QStringLiteral("CARTAO LOJA")},
                            {"TP_SITUACAO", QStringLiteral("A")}, {"CD_FORMARECEBIMENTO", QStringLiteral("")}}));
        addProduct(QStringLiteral("123"), QStringLiteral("7891000000123"), 20.0);
    }
    void TearDown() override
    {
        screen.reset();
        SaleScreenFixture::TearDown();
    }

    static void settle()
    {
        for (int i = 0; i < 3; ++i)
            QCoreApplication::processEvents();
    }

    std::unique_ptr<movVendasPdv> screen;
};

TEST_F(PaymentFormStartTest, F7StartsOnTheDefaultFormOnlyWhenTheSaleHasNone)
{
    const struct {
        const char* name;
        int defaultForm;       // 0: none marked
        bool fiscalMode;       // F11 before F7
        QVariant chosenBefore; // the sale's form before F7
        QVariant expected;     // the sale's form after F7
    } cases[] = {
        {"cash marked as default", 1, false, QVariant(), 1},
        {"card marked, counter sale", 2, false, QVariant(), 2},
        {"card marked, fiscal sale does not offer it", 2, true, QVariant(), QVariant()},
        {"no default", 0, false, QVariant(), QVariant()},
        {"the cashier's choice stays", 1, false, 2, 2},
    };
    bool first = true;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        screen.reset();
        ASSERT_TRUE(sql(QStringLiteral("UPDATE CTR_FORMASRECEBIMENTO SET TP_PADRAO = 'N'")));
        if (c.defaultForm) {
            ASSERT_TRUE(sql(QStringLiteral("UPDATE CTR_FORMASRECEBIMENTO SET TP_PADRAO = 'S' WHERE ID_FORMARECEBIMENTO = ?"),
                            {c.defaultForm}));
        }
        if (first)
            openLists();
        else
            ASSERT_TRUE(controller->tblFormasRecebimento.refresh());
        first = false;
        newSale();
        // Something to pay: the payment panel opens only then.
        ASSERT_EQ(scan(QStringLiteral("123")).outcome, SaleItemEntry::Outcome::Added);
        if (!c.chosenBefore.isNull()) {
            ASSERT_TRUE(sale().edit());
            sale().field(QStringLiteral("ID_FORMARECEBIMENTO")).setValue(c.chosenBefore);
            ASSERT_TRUE(sale().post());
        }
        screen = std::make_unique<movVendasPdv>(modules);
        screen->certificadoValido = [] { return true; };
        screen->show();
        screen->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(screen.get()));
        settle();
        if (c.fiscalMode) {
            QTest::keyClick(screen->focusWidget(), Qt::Key_F11);
            settle();
        }
        QTest::keyClick(screen->focusWidget(), Qt::Key_F7);
        settle();
        ASSERT_EQ(screen->focusWidget(), screen->cbxFormaRecebimento());
        EXPECT_EQ(sale().value(QStringLiteral("ID_FORMARECEBIMENTO")), c.expected);
        EXPECT_EQ(screen->cbxFormaRecebimento()->currentData(), c.expected);
    }
}

} // namespace
} // namespace pdv::test
