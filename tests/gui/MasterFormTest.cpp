/*
 * Drives a small concrete mstMaster window with simulated key presses and checks which keys the
 * window acts on itself and which it leaves to the focused control. Each test builds its own
 * window on the fixture's sistema. Tests that look at focus moves or at the effect of activation
 * go through showActive first, because a window that is merely constructed has no keyboard focus
 * to move.
 */
#include "GuiFixture.h"

#include "widgets/mstMaster.h"

#include "platform/ui/FormKeyFilter.h"
#include "platform/ui/PanelStatusBar.h"
#include "platform/ui/ScreenCursor.h"

#include <QDateEdit>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTableView>
#include <QTextEdit>
#include <QVBoxLayout>

namespace pdv::test {
namespace {

// A window with one control of each kind the keyboard rules name, in tab
// order.
class frmTeclado final : public mstMaster {
public:
    // The base constructor runs before the member initialisers below, so body() must already exist
    // by then: every control takes it as its parent. The constructor's own body runs last and can
    // lay out finished controls.
    explicit frmTeclado(dtmSistema& sistema) : mstMaster(sistema, QStringLiteral("frmTeclado"))
    {
        setWindowTitle(QStringLiteral("Teclado"));
        auto* layout = new QVBoxLayout(body());
        for (QWidget* w : std::initializer_list<QWidget*>{first, second, memo, rich, grid, date, gridEditor, ok})
            layout->addWidget(w);
        model.setRowCount(2);
        model.setColumnCount(2);
        grid->setModel(&model);
        // The property is all that sets this line edit apart from first and second. Without it,
        // Enter would move the focus on as it does there.
        gridEditor->setProperty(FormKeyFilter::GridEditorProperty, true);
    }

    // Members are created in declaration order, and Qt's default tab order follows creation order.
    // The Enter test needs first, second and memo to stay neighbours, so new controls belong after
    // them.
    QLineEdit* first = new QLineEdit(body());
    QLineEdit* second = new QLineEdit(body());
    QPlainTextEdit* memo = new QPlainTextEdit(body());
    QTextEdit* rich = new QTextEdit(body());
    QTableView* grid = new QTableView(body());
    QDateEdit* date = new QDateEdit(body());
    QLineEdit* gridEditor = new QLineEdit(body());
    QPushButton* ok = new QPushButton(QStringLiteral("OK"), body());
    // Held by value, so it goes away before the base class deletes the child widgets. The grid
    // does not own its model, and Qt's views let go of a model that is destroyed first.
    QStandardItemModel model;
};

using MasterFormTest = GuiFixture;

TEST_F(MasterFormTest, CreationNamesTheWindowAndFixesItsShape)
{
    // A leftover name from another window shows that construction overwrites it.
    sistema->CurrentFormName = QStringLiteral("frmAnterior");
    frmTeclado window(*sistema);
    EXPECT_EQ(sistema->CurrentFormName, QStringLiteral("frmTeclado"));
    EXPECT_EQ(window.objectName(), QStringLiteral("frmTeclado"));
    ASSERT_NE(window.stbStatus(), nullptr);
    EXPECT_EQ(window.stbStatus()->objectName(), QStringLiteral("stbStatus"));
    EXPECT_EQ(window.stbStatus()->panelCount(), 1);
    EXPECT_FALSE(window.windowFlags() & Qt::WindowMaximizeButtonHint);
    EXPECT_FALSE(window.windowFlags() & Qt::WindowMinimizeButtonHint);
    showActive(window);
    // Equal minimum and maximum sizes are how Qt expresses a window that cannot be resized. This
    // is read after showing, once the size is settled.
    EXPECT_EQ(window.minimumSize(), window.maximumSize());
}

TEST_F(MasterFormTest, EnterMovesOnExceptInControlsThatUseIt)
{
    frmTeclado window(*sistema);
    showActive(window);

    window.first->setFocus();
    // Key_Return is the main key and Key_Enter the one on the keypad; using one for each step
    // covers both.
    QTest::keyClick(window.first, Qt::Key_Return);
    EXPECT_EQ(window.focusWidget(), window.second);
    QTest::keyClick(window.second, Qt::Key_Enter);
    EXPECT_EQ(window.focusWidget(), window.memo);

    // Memo and rich-text boxes start a new line and keep the focus.
    QTest::keyClicks(window.memo, QStringLiteral("linha 1"));
    QTest::keyClick(window.memo, Qt::Key_Return);
    QTest::keyClicks(window.memo, QStringLiteral("linha 2"));
    EXPECT_EQ(window.memo->toPlainText(), QStringLiteral("linha 1\nlinha 2"));
    EXPECT_EQ(window.focusWidget(), window.memo);
    window.rich->setFocus();
    QTest::keyClicks(window.rich, QStringLiteral("a"));
    QTest::keyClick(window.rich, Qt::Key_Return);
    EXPECT_EQ(window.rich->toPlainText(), QStringLiteral("a\n"));

    // Grids, date pickers and grid editors keep Enter and Escape.
    for (QWidget* control : std::initializer_list<QWidget*>{window.grid, window.date, window.gridEditor}) {
        // The trace tells the three passes apart by class, so a failure on gridEditor is reported
        // as QLineEdit.
        SCOPED_TRACE(control->metaObject()->className());
        control->setFocus();
        QTest::keyClick(control, Qt::Key_Return);
        EXPECT_EQ(window.focusWidget(), control);
        QTest::keyClick(control, Qt::Key_Escape);
        EXPECT_TRUE(window.isVisible());
    }
    EXPECT_TRUE(window.isVisible());
}

TEST_F(MasterFormTest, EscapeClosesTheWindow)
{
    frmTeclado window(*sistema);
    showActive(window);
    window.second->setFocus();
    QTest::keyClick(window.second, Qt::Key_Escape);
    EXPECT_FALSE(window.isVisible());
    EXPECT_EQ(window.result(), QDialog::Rejected);
}

TEST_F(MasterFormTest, EnterOnAButtonPressesIt)
{
    frmTeclado window(*sistema);
    int pressed = 0;
    QObject::connect(window.ok, &QPushButton::clicked, [&] { ++pressed; });
    showActive(window);
    window.ok->setFocus();
    QTest::keyClick(window.ok, Qt::Key_Return);
    // Exactly one click: the button reacts to Enter, and the key is not handled a second time on
    // its way through the window.
    EXPECT_EQ(pressed, 1);
    EXPECT_TRUE(window.isVisible());
}

TEST_F(MasterFormTest, KeysForAnotherWindowAreLeftAlone)
{
    // Both windows have the same class and are open together. If a window acted on keys from any
    // control, the Escape typed in other would close this one too.
    frmTeclado window(*sistema);
    frmTeclado other(*sistema);
    showActive(window);
    other.show();
    other.first->setFocus();
    // Only the window a control belongs to acts on its keys.
    QTest::keyClick(other.first, Qt::Key_Escape);
    EXPECT_TRUE(window.isVisible());
    EXPECT_FALSE(other.isVisible());
}

TEST_F(MasterFormTest, ActivationShowsTheNormalCursor)
{
    frmTeclado window(*sistema);
    // The cursor state is static, so it can be set before the window is active; showActive then
    // brings the activation that has to undo it.
    ScreenCursor::ShowHourglass();
    showActive(window);
    EXPECT_FALSE(ScreenCursor::IsHourglass());
}

TEST_F(MasterFormTest, AWindowMarkedToDeleteOnCloseIsDestroyedAfterClosing)
{
    // The window deletes itself, so it must live on the heap. QPointer turns null at that moment,
    // which makes the deletion visible here.
    QPointer<frmTeclado> window = new frmTeclado(*sistema);
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->show();
    window->first->setFocus();
    QTest::keyClick(window->first, Qt::Key_Escape);
    // Qt defers this deletion to the event loop, so the window still exists right after the key
    // press. qWaitFor keeps processing events until the pointer is null or its timeout passes.
    EXPECT_TRUE(QTest::qWaitFor([&] { return window.isNull(); }));
}

} // namespace
} // namespace pdv::test
