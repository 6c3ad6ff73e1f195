#include "SaleScreenFixture.h"

#include "sales/movVendasPdv.h"
#include "widgets/CurrencyEdit.h"

#include <QCoreApplication>
#include <QLineEdit>
#include <QPlainTextEdit>

#include <functional>

namespace pdv::test {
namespace {

// What the sale screen's boxes do with what cannot be kept: characters the
// database (Windows-1252) cannot store, letters in an amount. Each is
// refused with a message, the box keeps what it had, the sale row too.
class UnstorableInputTest : public SaleScreenFixture {
protected:
    void SetUp() override
    {
        SaleScreenFixture::SetUp();
        addProduct(QStringLiteral("123"), QStringLiteral("7891000000123"), 200.0);
        openSale();
        screen = std::make_unique<movVendasPdv>(modules);
        screen->certificadoValido = [] { return true; };
        screen->show();
        screen->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(screen.get()));
        settle();
        scan(QStringLiteral("123"));
        settle();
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

    // The sale row as posted.
    QVariant stored(const char* column)
    {
        Dataset& sale = store->tblVendas;
        if (sale.state() != Dataset::State::Browse)
            EXPECT_TRUE(sale.post());
        return value(QStringLiteral("SELECT %1 FROM STR_VENDAS WHERE ID_VENDA = ?").arg(QLatin1String(column)),
                     {sale.field(QStringLiteral("ID_VENDA")).asInteger()});
    }

    std::unique_ptr<movVendasPdv> screen;
};

TEST_F(UnstorableInputTest, EachBadInputIsRefusedWithItsMessageAndNothingStoredChanges)
{
    // What the cashier types first, then the bad part (pasted where the
    // keyboard cannot send it).
    const struct {
        const char* name;
        bool notes; // the observations box; otherwise the discount amount
        QString typed;
        QString bad;
        QString kept;
        QString message;
    } cases[] = {
        {"emoji in the observations", true, QStringLiteral("entregar"), QStringLiteral(" amanhã 😀"),
         QStringLiteral("entregar"),
         QStringLiteral("Este campo não aceita os caracteres 😀: eles não podem ser gravados.")},
        {"CJK in the observations", true, QStringLiteral("entregar"), QStringLiteral(" 配送"),
         QStringLiteral("entregar"),
         QStringLiteral("Este campo não aceita os caracteres 配送: eles não podem ser gravados.")},
        {"letters in the amount", false, QStringLiteral("1,00"), QStringLiteral("LOST"), QStringLiteral("1,00"),
         QStringLiteral("Informe apenas o valor: números e a vírgula dos centavos.")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        dialogs.clear();
        const QVariant notesBefore = stored("TL_OBSERVACOES");
        if (c.notes) {
            QPlainTextEdit* box = screen->edtObservacoes();
            box->clear();
            box->setFocus(Qt::OtherFocusReason);
            settle();
            QTest::keyClicks(box, c.typed);
            box->moveCursor(QTextCursor::End);
            box->insertPlainText(c.bad);
            settle();
            EXPECT_EQ(box->toPlainText(), c.kept);
            // Leaving the box stores what it kept.
            screen->edtProduto()->setFocus(Qt::OtherFocusReason);
            settle();
            EXPECT_EQ(stored("TL_OBSERVACOES").toString(), c.kept);
        } else {
            CurrencyEdit* box = screen->edtValorDesconto();
            box->setFocus(Qt::OtherFocusReason);
            settle();
            QTest::keyClicks(box, c.typed + c.bad);
            settle();
            EXPECT_EQ(box->text(), c.kept);
            EXPECT_EQ(box->value(), Currency::fromDouble(1.0));
            QTest::keyClick(box, Qt::Key_Tab);
            settle();
            EXPECT_DOUBLE_EQ(stored("VL_DESCONTO").toDouble(), 1.0);
            EXPECT_EQ(stored("TL_OBSERVACOES"), notesBefore);
        }
        EXPECT_EQ(dialogs.texts(), QStringList{c.message});
    }
}

} // namespace
} // namespace pdv::test
