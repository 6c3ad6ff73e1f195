/*
 * Drives the cheque window by keyboard, mouse and direct calls on the second of two stored
 * receivables. It checks both the dataset that the window edits and the row in the database. With
 * a receivable present, opening puts it in edit and confirming posts it, while the ways of leaving
 * without confirming must return the dataset to browse with the old values. The row is read by the
 * key noted in SetUp, so the check does not depend on where the cursor stands.
 */
#include "PaymentFixture.h"

#include "sales/frmInformacoesCheque.h"

#include <QDateEdit>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

namespace pdv::test {
namespace {

class frmInformacoesChequeTest : public PaymentFixture {
protected:
    void SetUp() override
    {
        PaymentFixture::SetUp();
        addReceivable(33.34, SaleDate);
        addReceivable(33.33, SaleDate.addDays(30));
        // Makes the second receivable current. The two amounts differ by one cent and the due
        // dates by 30 days, so a window opened on the wrong row shows it.
        ASSERT_TRUE(receivables().moveTo(2));
        key = receivables().value(QStringLiteral("ID_RECEBIMENTO"));
    }

    // Returns the raw QVariant, so a test can tell NULL from zero or empty text, which Stored
    // cannot. The column name goes into the text because only values can be bound.
    QVariant storedColumn(const char* column)
    {
        return value(QStringLiteral("SELECT %1 FROM CTR_RECEBIMENTOS WHERE ID_RECEBIMENTO = ?").arg(QLatin1String(column)),
                     {key});
    }

    // Sends key events instead of calling setText, so the box reacts as it does to a user: setText
    // skips a validator and does not emit textEdited. Deleting first empties the box even when the
    // new text is empty.
    static void retype(QLineEdit* box, const QString& text)
    {
        box->setFocus();
        box->selectAll();
        QTest::keyClick(box, Qt::Key_Delete);
        QTest::keyClicks(box, text);
    }

    QVariant key;
};

TEST_F(frmInformacoesChequeTest, OpensOnTheCurrentReceivableInEditWithTheBankFocused)
{
    frmInformacoesCheque window(modules);
    window.show();
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Informações do Cheque"));
    EXPECT_EQ(window.grpCheque()->title(), QStringLiteral(" Cheque "));
    EXPECT_EQ(receivables().state(), Dataset::State::Edit);
    EXPECT_EQ(window.focusWidget(), window.edtBanco());
    EXPECT_EQ(window.edtValor()->text(), QStringLiteral("33,33"));
    EXPECT_EQ(window.edtVencimento()->displayFormat(), QStringLiteral("dd/MM/yyyy"));
    EXPECT_EQ(window.edtVencimento()->date(), SaleDate.addDays(30));

    // Tab order of the group, then the buttons.
    const QList<QWidget*> order = {window.edtBanco(),      window.edtAgencia(),   window.edtConta(),
                                   window.edtCheque(),     window.edtValor(),     window.edtEmitente(),
                                   window.edtDocumento(),  window.edtVencimento(), window.edtObservacao(),
                                   window.btnConfirmar(), window.btnCancelar()};
    // The focus chain also holds widgets that take no focus, such as labels, so each step runs on
    // until it reaches one that does. The order is checked by position, so one misplaced box fails
    // at its own index.
    QWidget* w = window.edtBanco();
    for (int i = 1; i < order.size(); ++i) {
        // Follow the tab chain, skipping the date editor's inner line edit.
        do
            w = w->nextInFocusChain();
        while (w->focusPolicy() == Qt::NoFocus || w->parentWidget() == window.edtVencimento());
        EXPECT_EQ(w, order[i]) << i;
    }
}

TEST_F(frmInformacoesChequeTest, ConfirmingStoresTheChequeAndTheNewValue)
{
    frmInformacoesCheque window(modules);
    window.show();
    // The value is typed with a point although the window shows amounts with a comma, so "40.5"
    // has to be read as 40.5.
    const std::pair<QLineEdit*, QString> typed[] = {
        {window.edtBanco(), QStringLiteral("237")},         {window.edtAgencia(), QStringLiteral("0123")},
        {window.edtConta(), QStringLiteral("44556-7")},     {window.edtCheque(), QStringLiteral("000321")},
        {window.edtValor(), QStringLiteral("40.5")},        {window.edtEmitente(), QStringLiteral("JOSE DA SILVA")},
        {window.edtDocumento(), QStringLiteral("12345678909")}, {window.edtObservacao(), QStringLiteral("PRE-DATADO")},
    };
    for (const auto& [box, text] : typed)
        retype(box, text);
    // The date box is no QLineEdit, which is what retype needs, so the date is set directly.
    window.edtVencimento()->setDate(QDate(2027, 2, 1));
    QTest::mouseClick(window.btnConfirmar(), Qt::LeftButton);

    EXPECT_FALSE(window.isVisible());
    EXPECT_EQ(window.result(), QDialog::Accepted);
    EXPECT_EQ(receivables().state(), Dataset::State::Browse);
    // No box is filled for ID_USUARIO, yet it is expected to be 1: storing the cheque also records
    // the user.
    const std::pair<const char*, QVariant> expected[] = {
        {"TX_BANCO", QStringLiteral("237")},          {"TX_AGENCIA", QStringLiteral("0123")},
        {"TX_CONTA", QStringLiteral("44556-7")},      {"TX_CHEQUE", QStringLiteral("000321")},
        {"VL_DOCUMENTO", 40.5},                       {"TX_EMITENTE", QStringLiteral("JOSE DA SILVA")},
        {"TX_DOCUMENTO", QStringLiteral("12345678909")}, {"TX_CHEQUE_OBSERVACAO", QStringLiteral("PRE-DATADO")},
        {"DT_VENCIMENTO", QDate(2027, 2, 1).startOfDay()}, {"ID_USUARIO", 1},
    };
    for (const auto& [column, v] : expected)
        EXPECT_EQ(storedColumn(column), v) << column;
}

// Each round opens a new window on the same receivable, so it also shows that the round before
// left the row free to be edited again. Bank and value are both typed over, one starting as NULL
// and the other as 33.33, and both must come back.
TEST_F(frmInformacoesChequeTest, CancellingLeavesTheReceivableAsItWas)
{
    struct Case {
        const char* how;
        std::function<void(frmInformacoesCheque&)> close;
    } cases[] = {
        {"Cancelar", [](frmInformacoesCheque& w) { QTest::mouseClick(w.btnCancelar(), Qt::LeftButton); }},
        {"Escape",
         [](frmInformacoesCheque& w) {
             // A box has the keyboard focus only in an active window, so the test waits for
             // activation before it sends Escape. If that wait fails, only the lambda ends, and
             // the visibility check after it fails too.
             w.activateWindow();
             ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
             w.edtBanco()->setFocus();
             QTest::keyClick(w.edtBanco(), Qt::Key_Escape);
         }},
        {"close", [](frmInformacoesCheque& w) { w.close(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        frmInformacoesCheque window(modules);
        window.show();
        retype(window.edtBanco(), QStringLiteral("341"));
        retype(window.edtValor(), QStringLiteral("10,00"));
        c.close(window);
        EXPECT_FALSE(window.isVisible());
        EXPECT_EQ(receivables().state(), Dataset::State::Browse);
        // The dataset and the database are checked separately, since one could be restored while
        // the other kept the typed text.
        EXPECT_TRUE(receivables().value(QStringLiteral("TX_BANCO")).isNull());
        EXPECT_DOUBLE_EQ(receivables().value(QStringLiteral("VL_DOCUMENTO")).toDouble(), 33.33);
        EXPECT_TRUE(storedColumn("TX_BANCO").isNull());
        EXPECT_DOUBLE_EQ(storedColumn("VL_DOCUMENTO").toDouble(), 33.33);
    }
}

// The box takes the "x", so the check happens on confirming: the message appears, Confirmar
// returns false and the receivable stays in edit for the user to correct the value.
TEST_F(frmInformacoesChequeTest, AValueThatIsNoNumberKeepsTheWindowOpen)
{
    frmInformacoesCheque window(modules);
    window.show();
    retype(window.edtValor(), QStringLiteral("4x"));
    EXPECT_FALSE(window.Confirmar());
    EXPECT_TRUE(window.isVisible());
    EXPECT_EQ(dialogs.texts(), QStringList{QStringLiteral("Informe um valor válido para o cheque.")});
    EXPECT_EQ(receivables().state(), Dataset::State::Edit);
    // Ends the edit that the refused confirmation left open, before the stored value is read.
    window.Cancelar();
    EXPECT_DOUBLE_EQ(storedColumn("VL_DOCUMENTO").toDouble(), 33.33);
}

// Confirming without typing must not turn NULL columns into empty text. The value still passes
// through its box as "33,33" and has to come back as 33.33.
TEST_F(frmInformacoesChequeTest, UntouchedBoxesLeaveEmptyColumnsNull)
{
    frmInformacoesCheque window(modules);
    window.show();
    EXPECT_TRUE(window.Confirmar());
    for (const char* column : {"TX_BANCO", "TX_CHEQUE", "TX_CHEQUE_OBSERVACAO"})
        EXPECT_TRUE(storedColumn(column).isNull()) << column;
    EXPECT_EQ(storedColumn("DT_VENCIMENTO").toDate(), SaleDate.addDays(30));
    EXPECT_DOUBLE_EQ(storedColumn("VL_DOCUMENTO").toDouble(), 33.33);
}

// With no current row the window opens disabled. Confirmar returns false here as it does for a bad
// value, but it closes the window, since there is nothing to correct. The final count shows that
// no receivable was created along the way.
TEST_F(frmInformacoesChequeTest, WithoutAReceivableThereIsNothingToEdit)
{
    ASSERT_TRUE(sql(QStringLiteral("DELETE FROM CTR_RECEBIMENTOS")));
    ASSERT_TRUE(receivables().refresh());
    frmInformacoesCheque window(modules);
    window.show();
    EXPECT_FALSE(window.grpCheque()->isEnabled());
    EXPECT_FALSE(window.btnConfirmar()->isEnabled());
    EXPECT_FALSE(window.Confirmar());
    EXPECT_FALSE(window.isVisible());
    EXPECT_EQ(receivables().state(), Dataset::State::Browse);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM CTR_RECEBIMENTOS")), 0);
}

} // namespace
} // namespace pdv::test
