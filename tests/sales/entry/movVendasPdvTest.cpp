/*
 * Drives the sale screen with key presses and focus changes, then checks the boxes, the messages
 * and the sale rows that result. One fixture opens the screen itself over a sale it has just
 * created. The other triggers the main window's action and answers its modal call with a function
 * that adds items and ends the sale. Both extend the shared screen fixture, whose SetUp has to run
 * first and whose TearDown has to run last. Focus moves are posted, so the key steps drain the
 * event queue before anything is checked.
 */
#include "SaleScreenFixture.h"

#include "shell/frmPDV.h"
#include "fiscal/NfceService.h"
#include "widgets/CurrencyEdit.h"
#include "sales/SaleItemsGrid.h"
#include "sales/movVendasPdv.h"

#include "platform/ui/PanelStatusBar.h"

#include <QAction>
#include <QComboBox>
#include <QCoreApplication>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>

namespace pdv::test {
namespace {

// SetUp stores the product but opens no screen: each test calls openScreen() itself, which also
// creates the sale.
class movVendasPdvTest : public SaleScreenFixture {
protected:
    void SetUp() override
    {
        SaleScreenFixture::SetUp();
        // The price of 200,00 is the base of the totals below: 3 units make 600,00, and a discount
        // of 10 percent is 20,00.
        addProduct(QStringLiteral("123"), QStringLiteral("7891000000123"), 200.0);
    }

    void TearDown() override
    {
        // The screen was built from the fixture's modules, so it has to go before the base class
        // takes them down.
        screen.reset();
        SaleScreenFixture::TearDown();
    }

    // The sale is opened before the screen is built, because the screen shows the current sale
    // from the start.
    void openScreen()
    {
        openSale();
        screen = std::make_unique<movVendasPdv>(modules);
        // Set before show(), so that the fixed answer is in place when the screen opens.
        screen->certificadoValido = [] { return true; };
        screen->show();
        screen->activateWindow();
        // Qt gives the keyboard focus only to a widget of the active window. Without this wait the
        // hasFocus() checks could fail for reasons that have nothing to do with the screen.
        ASSERT_TRUE(QTest::qWaitForWindowActive(screen.get()));
        settle();
    }

    // Lets the focus moves the screen posts take place.
    static void settle()
    {
        // More than one pass, so that a move posted while an earlier event is handled also gets
        // its turn.
        for (int i = 0; i < 3; ++i)
            QCoreApplication::processEvents();
    }

    // Sends the key to the widget given, not to the one that has the focus. After a key that moves
    // the focus, pass screen->focusWidget() as the next target.
    void key(QWidget* target, Qt::Key k)
    {
        QTest::keyClick(target, k);
        settle();
    }

    // Leaves the focus in the box and does not empty it first. What the screen does when the box
    // is left runs only with the key the test sends next.
    void type(QLineEdit* box, const QString& text)
    {
        box->setFocus(Qt::OtherFocusReason);
        settle();
        QTest::keyClicks(box, text);
    }

    QString panel(int index) const { return screen->stbStatus()->panelText(index); }

    std::unique_ptr<movVendasPdv> screen;
};

TEST_F(movVendasPdvTest, OpensWithThePointOfSalesTablesModeAndEntryOrder)
{
    openScreen();
    EXPECT_EQ(panel(movVendasPdv::ModePanel), QStringLiteral("Em Digitação"));
    ASSERT_EQ(screen->cbxTabela()->count(), 2);
    EXPECT_EQ(screen->cbxTabela()->itemText(0), QStringLiteral("VAREJO"));
    EXPECT_EQ(screen->cbxTabela()->itemText(1), QStringLiteral("ATACADO"));
    EXPECT_EQ(screen->cbxTabela()->currentText(), QStringLiteral("VAREJO"));
    EXPECT_EQ(screen->edtQuantidade()->text(), QStringLiteral("1"));
    EXPECT_TRUE(screen->cbxCliente()->isEnabled());
    EXPECT_FALSE(screen->edtControle()->isEnabled());
    EXPECT_FALSE(screen->cbxGerente()->isEnabled());
    // isVisibleTo() tells whether the button would show along with the screen, so this checks that
    // the button itself is hidden.
    EXPECT_FALSE(screen->btnImprimirCarne()->isVisibleTo(screen.get()));
    EXPECT_EQ(screen->edtSituacao()->text(), QStringLiteral("Aguardando"));
    // Nothing to pay yet: the panel waits, the total is yellow.
    EXPECT_FALSE(screen->pnlRecebimento()->isEnabled());
    EXPECT_EQ(screen->edtValorTotal()->palette().color(QPalette::Base), QColor(238, 238, 0));
    EXPECT_TRUE(screen->action("mnuConsultarClientes")->isEnabled());
    EXPECT_TRUE(screen->action("mnuImprimirVenda")->isEnabled());
}

TEST_F(movVendasPdvTest, ACodeAndItsQuantityAreTypedAndEnteredWithEnter)
{
    openScreen();
    type(screen->edtProduto(), QStringLiteral("123"));
    key(screen->edtProduto(), Qt::Key_Return);
    // Code first: leaving the code box only moves to the quantity box.
    EXPECT_EQ(items().recordCount(), 0);
    // Stops here on failure, since the keys that follow are meant for the quantity box.
    ASSERT_TRUE(screen->edtQuantidade()->hasFocus());
    // The box starts with "1". Without the selection the 3 would be added to it instead of
    // replacing it.
    screen->edtQuantidade()->selectAll();
    QTest::keyClicks(screen->edtQuantidade(), QStringLiteral("3"));
    key(screen->edtQuantidade(), Qt::Key_Return);

    ASSERT_EQ(items().recordCount(), 1);
    EXPECT_DOUBLE_EQ(itemValue(1, "NR_QUANTIDADE").toDouble(), 3);
    EXPECT_TRUE(screen->edtProduto()->text().isEmpty());
    EXPECT_EQ(screen->edtQuantidade()->text(), QStringLiteral("1"));
    EXPECT_TRUE(screen->edtProduto()->hasFocus());
    EXPECT_EQ(screen->edtValorTotal()->text(), QStringLiteral("600,00"));
    // This box counts units, so it shows 3 although the grid has a single row.
    EXPECT_EQ(screen->edtItens()->text(), QStringLiteral("3"));
    EXPECT_TRUE(screen->pnlRecebimento()->isEnabled());
    EXPECT_EQ(screen->itemsModel()->rowCount(), 1);
}

TEST_F(movVendasPdvTest, FunctionKeysSwitchModesAndMoveTheFocus)
{
    openScreen();
    QWidget* code = screen->edtProduto();
    key(code, Qt::Key_F11);
    EXPECT_EQ(screen->mode(), SaleScreenMode::Fiscal);
    EXPECT_EQ(panel(movVendasPdv::ModePanel), QStringLiteral("Emitir Cupom"));
    // The focus may have moved with the mode, so from here on each key goes to the widget that
    // holds it now.
    key(screen->focusWidget(), Qt::Key_F11);
    EXPECT_EQ(panel(movVendasPdv::ModePanel), QStringLiteral("Em Digitação"));

    key(screen->focusWidget(), Qt::Key_F12);
    EXPECT_TRUE(SaleItemEntry::ReturnMode());
    EXPECT_EQ(panel(movVendasPdv::ReturnPanel), QStringLiteral("DEVOLUÇÃO"));
    key(screen->focusWidget(), Qt::Key_F5);
    EXPECT_TRUE(screen->cbxCliente()->hasFocus());
    key(screen->focusWidget(), Qt::Key_F6);
    EXPECT_TRUE(screen->edtProduto()->hasFocus());
    key(screen->focusWidget(), Qt::Key_End);
    EXPECT_TRUE(screen->edtValorRecebido()->hasFocus());
    // Return mode is kept by the class and not by the screen, so the test switches it off again
    // before it ends.
    key(screen->focusWidget(), Qt::Key_F12);
    EXPECT_FALSE(SaleItemEntry::ReturnMode());
}

TEST_F(movVendasPdvTest, ReturnModeSurvivesFromOneScreenToTheNext)
{
    openScreen();
    key(screen->edtProduto(), Qt::Key_F12);
    screen->close();
    newSale();
    screen = std::make_unique<movVendasPdv>(modules);
    // The second screen is never shown: its panel has to pick up the mode while the screen is
    // being built.
    EXPECT_EQ(panel(movVendasPdv::ReturnPanel), QStringLiteral("DEVOLUÇÃO"));
    EXPECT_EQ(scan(QStringLiteral("123")).outcome, SaleItemEntry::Outcome::Added);
    EXPECT_EQ(itemValue(1, "TP_PRODUTO").toString(), QStringLiteral("D"));
}

// Either box can be filled in and the other follows. 10 percent of 200,00 gives 20,00 off and a
// total of 180,00; 15,00 off 200,00 is 7.5 percent and leaves 185,00. The sum runs when Tab leaves
// the box, not while typing.
TEST_F(movVendasPdvTest, TheDiscountBoxesRunTheTotalWhenLeft)
{
    openScreen();
    scan(QStringLiteral("123"));
    type(screen->edtDesconto(), QStringLiteral("10"));
    key(screen->edtDesconto(), Qt::Key_Tab);
    EXPECT_DOUBLE_EQ(saleValue("VL_DESCONTO"), 20);
    EXPECT_EQ(screen->edtValorTotal()->text(), QStringLiteral("180,00"));

    type(screen->edtValorDesconto(), QStringLiteral("15.00"));
    EXPECT_EQ(screen->edtValorDesconto()->text(), QStringLiteral("15,00")); // "." typed as ","
    key(screen->edtValorDesconto(), Qt::Key_Tab);
    EXPECT_DOUBLE_EQ(saleValue("PR_DESCONTO"), 7.5);
    EXPECT_EQ(screen->edtValorTotal()->text(), QStringLiteral("185,00"));
}

// No item was entered, so closing the screen has to take the sale row with it.
TEST_F(movVendasPdvTest, EscapeClosesAndAnEmptySaleIsDeleted)
{
    openScreen();
    screen->edtProduto()->setFocus(Qt::OtherFocusReason);
    settle();
    key(screen->edtProduto(), Qt::Key_Escape);
    EXPECT_FALSE(screen->isVisible());
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM STR_VENDAS")), 0);
}

TEST_F(movVendasPdvTest, TheHelpShowsTheShortcutKeys)
{
    openScreen();
    screen->action("mnuTeclasAtalho")->trigger();
    // The whole text is compared, so a change to any shortcut line must be made here as well.
    EXPECT_EQ(dialogs.lastText(),
              QStringLiteral("[CTRL+C] Ficha Cliente\n\n[CTRL+P] Tabela de Preços\n\n[Home/F5] Selecionar Cliente\n\n"
                             "[F6] Lançar Produtos\n\n[F7] Lançar Recebimentos\n\n[End/F8] Finalização\n\n"
                             "[F12] Ativar/Desativar Devolução\n\n[Esc] Fechar Janela"));
}

TEST_F(movVendasPdvTest, InvoicingOrdersNeedsACustomerWithPendingOrders)
{
    openScreen();
    screen->action("mnuFaturarPedidos")->trigger();
    EXPECT_EQ(dialogs.lastText(), QStringLiteral("Antes de FATURAR OS PEDIDOS você deve SELECIONAR UM CLIENTE"));
    screen->action("mnuFaturarOrdens")->trigger();
    EXPECT_EQ(dialogs.lastText(), QStringLiteral("Antes de FATURAR AS ORDENS DE SERVIÇO você deve SELECIONAR UM CLIENTE"));
    // The customer is written straight into the sale row and not posted. That is enough for both
    // actions to get past the first refusal and stop at the second, which is about pending orders.
    sale().edit();
    sale().field(QStringLiteral("ID_CLIENTE")).setInteger(WalkIn);
    screen->action("mnuFaturarPedidos")->trigger();
    EXPECT_EQ(dialogs.lastText(), QStringLiteral("Não existem PEDIDOS PENDENTES para esse cliente"));
    screen->action("mnuFaturarOrdens")->trigger();
    EXPECT_EQ(dialogs.lastText(), QStringLiteral("Não existem ORDENS DE SERVIÇO PENDENTES para esse cliente"));
}

TEST_F(movVendasPdvTest, TheDefaultCustomerDisablesThePriceTable)
{
    openScreen();
    sale().edit();
    // Starts from table B, so that the A expected at the end can only come from choosing the
    // customer.
    sale().field(QStringLiteral("TP_TABELA")).setString(QStringLiteral("B"));
    screen->cbxCliente()->setFocus(Qt::OtherFocusReason);
    settle();
    const int walkIn = screen->cbxCliente()->findData(WalkIn);
    // findData() returns -1 when the customer is not in the list, and the first entry is not
    // accepted either.
    ASSERT_GT(walkIn, 0);
    screen->cbxCliente()->setCurrentIndex(walkIn);
    // setCurrentIndex() does not emit activated(), which Qt sends only for a choice made by the
    // user, so the test emits it.
    emit screen->cbxCliente()->activated(walkIn);
    key(screen->cbxCliente(), Qt::Key_Tab);
    EXPECT_FALSE(screen->cbxTabela()->isEnabled());
    EXPECT_EQ(sale().field(QStringLiteral("TP_TABELA")).asString(), QStringLiteral("A"));
}

// "Iniciar Venda" of the main window, with the sale screen driven here.
class StartSaleTest : public SaleScreenFixture {
protected:
    void SetUp() override
    {
        SaleScreenFixture::SetUp();
        addProduct(QStringLiteral("123"), QString(), 10.0);
        openLists();
        nfce = std::make_unique<NfceService>(modules);
        // The process id keeps the name different between test processes that run at the same
        // time.
        main = std::make_unique<frmPDV>(modules, *nfce, QStringLiteral("TfrmPDV-entry-%1").arg(QCoreApplication::applicationPid()));
        // Takes the place of the modal loop: it does the cashier's part at once and returns the
        // dialog's result, so the test never blocks on an open window.
        main->runModal = [this](QDialog& dialog) {
            auto* screen = qobject_cast<movVendasPdv*>(&dialog);
            EXPECT_NE(screen, nullptr);
            // A plain return, because ASSERT macros cannot be used in a function that returns a
            // value.
            if (!screen)
                return int(QDialog::Rejected);
            // Counts every screen and compares the number it had before. With itemsOnScreens at 2,
            // screens 0 and 1 get an item, screen 2 stays empty, and the count ends at 3.
            const bool sell = screens++ < itemsOnScreens;
            if (sell)
                EXPECT_EQ(SaleItemEntry(modules, totals).Enter(QStringLiteral("123"), QStringLiteral("1")).outcome,
                          SaleItemEntry::Outcome::Added);
            // Ends the sale on this screen, so it has to come before result() is read.
            screen->KeepWaiting();
            return screen->result();
        };
    }

    void TearDown() override
    {
        // The main window was built on the service, so it goes first.
        main.reset();
        nfce.reset();
        SaleScreenFixture::TearDown();
    }

    // Returns only after the last sale screen has ended, because runModal answers directly. The
    // counts can be checked right after it.
    void startSale() { main->findChild<QAction*>(QStringLiteral("mnuIniciarVenda"))->trigger(); }
    int sales() { return count(QStringLiteral("SELECT COUNT(*) FROM STR_VENDAS")); }
    // A column of the one sale stored.
    QVariant column(const char* name)
    {
        // Has no condition, so it is meaningful only while one sale is stored. Tests check sales()
        // first.
        const QVariant id = value(QStringLiteral("SELECT ID_VENDA FROM STR_VENDAS"));
        return stored(QStringLiteral("STR_VENDAS"), QString::fromLatin1(name), QStringLiteral("ID_VENDA"), id);
    }

    std::unique_ptr<NfceService> nfce;
    std::unique_ptr<frmPDV> main;
    int screens = 0;
    int itemsOnScreens = 0;
};

TEST_F(StartSaleTest, TheNewSaleTakesThePointOfSalesDefaults)
{
    // One item is needed: an empty sale is deleted and would leave no row to read.
    itemsOnScreens = 1;
    startSale();
    ASSERT_EQ(screens, 1);
    ASSERT_EQ(sales(), 1);
    EXPECT_EQ(column("ID_VENDEDOR").toInt(), Salesperson);
    EXPECT_EQ(column("ID_CLIENTE").toInt(), WalkIn);
    EXPECT_EQ(column("TP_TABELA").toString(), QStringLiteral("A"));
    EXPECT_EQ(column("ID_CONTA_CREDITO").toInt(), 1);
    EXPECT_EQ(column("ID_CONTA_RECEITA").toInt(), 2);
    EXPECT_EQ(column("ID_ESTOQUE").toInt(), 1);
    EXPECT_EQ(column("DT_VENDA").toDate(), QDate(2026, 12, 15));
    EXPECT_EQ(column("TP_SITUACAO").toString(), QStringLiteral("A"));
}

// The store configuration names another table and other accounts: the
// sale rung up from the main window still belongs to its point of sale.
TEST_F(StartSaleTest, ThePointOfSalesTableAndAccountsWinOverTheConfigurations)
{
    ASSERT_TRUE(sql(QStringLiteral("UPDATE STR_CONFIGURACAO SET TP_TABELA = 'C', ID_CONTA_CREDITO = 7, ID_CONTA_RECEITA = 8")));
    ASSERT_TRUE(sql(QStringLiteral("UPDATE STR_PONTOSVENDA SET TP_TABELA_PADRAO = 'B'")));
    // Gives the product a price in table B, the one the sale is expected to use.
    ASSERT_TRUE(sql(QStringLiteral("UPDATE STR_PRODUTOS SET VL_VENDA_B = 12")));
    // The table was changed by direct SQL, so the dataset has to read it again.
    ASSERT_TRUE(store->tblConfiguracao.refresh());
    itemsOnScreens = 1;
    startSale();
    ASSERT_EQ(screens, 1);
    ASSERT_EQ(sales(), 1);
    EXPECT_EQ(column("TP_TABELA").toString(), QStringLiteral("B"));
    EXPECT_EQ(column("ID_CONTA_CREDITO").toInt(), 1);
    EXPECT_EQ(column("ID_CONTA_RECEITA").toInt(), 2);
}

TEST_F(StartSaleTest, WithTheRepeatOptionTheNextSaleStartsAfterAKeptSale)
{
    struct Case {
        const char* repeat;
        int itemsOnScreens;
        int screens;
        int sales;
    } cases[] = {
        {"N", 0, 1, 0}, // an empty sale is deleted, nothing more
        {"S", 0, 1, 0}, // deleted: back to the main window
        {"N", 1, 1, 1},
        {"S", 2, 3, 2}, // two kept sales, then an empty one ends it
    };
    // The last case in steps: screens 0 and 1 each get an item, so their sales are kept and each
    // starts another. Screen 2 is empty, its sale is deleted and the chain stops: 3 screens, 2
    // sales.
    for (const Case& c : cases) {
        ASSERT_TRUE(sql(QStringLiteral("DELETE FROM STR_VENDAS_PRODUTOS")));
        ASSERT_TRUE(sql(QStringLiteral("DELETE FROM STR_VENDAS")));
        ASSERT_TRUE(sql(QStringLiteral("UPDATE STR_PONTOSVENDA SET TP_INICIAR_VENDA = ?"), {QString::fromLatin1(c.repeat)}));
        // Back to zero, because runModal decides by this count which screens get an item.
        screens = 0;
        itemsOnScreens = c.itemsOnScreens;
        startSale();
        EXPECT_EQ(screens, c.screens) << c.repeat << c.itemsOnScreens;
        EXPECT_EQ(sales(), c.sales) << c.repeat << c.itemsOnScreens;
    }
}

TEST_F(StartSaleTest, AnOldCashDateIsQuestionedAndMissingAccountsStop)
{
    ASSERT_TRUE(sql(QStringLiteral("UPDATE STR_PONTOSVENDA SET DT_CAIXA = ?"), {QDateTime(QDate(2026, 12, 14), QTime())}));
    ASSERT_TRUE(store->tblPontosVenda.refresh());
    // The answer is set beforehand, as the question comes up inside startSale(). Answering No
    // still opens the sale screen.
    dialogs.answer(Dialogs::Answer::No);
    startSale();
    EXPECT_EQ(dialogs.texts().value(0), QStringLiteral("A data do caixa difere da data atual\nDeseja abrir o caixa na data atual?"));
    EXPECT_EQ(screens, 1);

    struct Case {
        const char* column;
        const char* message;
    } cases[] = {
        {"ID_CONTA_CREDITO", "Este PDV está cadastrado sem a CONTA DE RECEBIMENTO. Não é possível prosseguir."},
        {"ID_CONTA_RECEITA", "Este PDV está cadastrado sem a CONTA DE RECEITA. Não é possível prosseguir."},
    };
    // Puts the cash date on the current test date, so the date question stays away and the account
    // message is the only text.
    ASSERT_TRUE(sql(QStringLiteral("UPDATE STR_PONTOSVENDA SET DT_CAIXA = ?"), {QDateTime(QDate(2026, 12, 15), QTime())}));
    ASSERT_TRUE(store->tblPontosVenda.refresh());
    for (const Case& c : cases) {
        // Restores both accounts first, so each case lacks only its own. An account of 0 counts as
        // missing.
        ASSERT_TRUE(sql(QStringLiteral("UPDATE STR_PONTOSVENDA SET ID_CONTA_CREDITO = 1, ID_CONTA_RECEITA = 2")));
        ASSERT_TRUE(sql(QStringLiteral("UPDATE STR_PONTOSVENDA SET %1 = 0").arg(QLatin1String(c.column))));
        screens = 0;
        dialogs.clear();
        startSale();
        EXPECT_EQ(screens, 0);
        EXPECT_EQ(dialogs.texts(), QStringList{QString::fromUtf8(c.message)});
    }
}

} // namespace
} // namespace pdv::test
