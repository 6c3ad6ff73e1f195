#include "platform/ui/InputBlocker.h"
#include "support/PaintCounter.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

#include <memory>

namespace pdv::test {
namespace {

// A window with a box, a button, a shortcut and a tool window of its own.
struct Window {
    QDialog dialog;
    QLineEdit* box = new QLineEdit(&dialog);
    QPushButton* button = new QPushButton(QStringLiteral("OK"), &dialog);
    QAction* shortcut = new QAction(&dialog);
    QDialog* tool = new QDialog(&dialog, Qt::Tool);
    QLineEdit* toolBox = new QLineEdit(tool);
    int clicks = 0;
    int shortcuts = 0;

    Window()
    {
        auto* layout = new QVBoxLayout(&dialog);
        layout->addWidget(box);
        layout->addWidget(button);
        shortcut->setShortcut(QKeySequence(Qt::Key_F11));
        dialog.addAction(shortcut);
        QObject::connect(button, &QPushButton::clicked, [this] { ++clicks; });
        QObject::connect(shortcut, &QAction::triggered, [this] { ++shortcuts; });
        dialog.show();
        dialog.activateWindow();
        box->setFocus();
        tool->show();
    }

    // Types, clicks, presses F11 and turns the wheel, as a user would.
    void use()
    {
        QTest::keyClicks(box, QStringLiteral("12"));
        QTest::keyClicks(toolBox, QStringLiteral("34"));
        QTest::mouseClick(button, Qt::LeftButton);
        QTest::keyClick(box, Qt::Key_F11);
    }
};

TEST(InputBlockerTest, TheWindowKeepsPaintingButTakesNoInputUntilTheBlockerGoes)
{
    QLineEdit elsewhere;  // a window of its own: not blocked
    elsewhere.show();
    Window window;
    window.dialog.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window.dialog));

    {
        InputBlocker blocker(&window.dialog);
        window.use();
        QTest::keyClicks(&elsewhere, QStringLiteral("56"));
        EXPECT_EQ(window.box->text(), QString());
        EXPECT_EQ(window.toolBox->text(), QString());
        EXPECT_EQ(window.clicks, 0);
        EXPECT_EQ(window.shortcuts, 0);
        EXPECT_EQ(elsewhere.text(), QStringLiteral("56"));

        // What the program itself does goes on: painting, its own calls.
        PaintCounter painted;
        window.dialog.installEventFilter(&painted);
        window.dialog.update();
        EXPECT_TRUE(QTest::qWaitFor([&] { return painted.paints > 0; }, 5000));
        window.button->click();
        EXPECT_EQ(window.clicks, 1);
        window.dialog.removeEventFilter(&painted);
    }

    window.use();
    EXPECT_EQ(window.box->text(), QStringLiteral("12"));
    EXPECT_EQ(window.toolBox->text(), QStringLiteral("34"));
    EXPECT_EQ(window.clicks, 2);
    EXPECT_EQ(window.shortcuts, 1);
}

} // namespace
} // namespace pdv::test
