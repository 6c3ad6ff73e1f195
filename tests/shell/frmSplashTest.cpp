/*
 * Checks the splash window on its own: its look and version text, and the two ways it closes, by a
 * click or by its timer. The window sets the timer's interval but leaves starting it to whoever
 * shows it, so the last test starts it before exec().
 */
#include "shell/frmSplash.h"

#include "platform/settings/ProgramInfo.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QRegularExpression>
#include <QScreen>
#include <QTest>
#include <QTimer>

namespace pdv::test {
namespace {

TEST(frmSplashTest, ABlackBorderlessWindowWithTheProgramAndItsVersion)
{
    frmSplash splash;
    EXPECT_TRUE(splash.windowFlags().testFlag(Qt::FramelessWindowHint));
    EXPECT_EQ(splash.palette().color(QPalette::Window), QColor(Qt::black));
    EXPECT_EQ(splash.lblDescricao()->text(), QStringLiteral("Ponto de Venda"));
    EXPECT_EQ(splash.lblVersao()->text(), QStringLiteral("Versão ") + ProgramInfo::ProgramVersion());
    // Requires exactly four numeric parts, so a shortened version such as 2.80 would fail.
    EXPECT_TRUE(splash.lblVersao()->text().contains(QRegularExpression(QStringLiteral("^Versão \\d+\\.\\d+\\.\\d+\\.\\d+$"))));
    EXPECT_EQ(splash.tmrClose()->interval(), 10000);
    EXPECT_FALSE(splash.tmrClose()->isActive());

    splash.show();
    const QPoint centre = splash.frameGeometry().center();
    const QPoint screenCentre = splash.screen()->availableGeometry().center();
    // Allows two pixels in total over both axes, because QRect::center() rounds to whole pixels.
    EXPECT_LE((centre - screenCentre).manhattanLength(), 2);
    // Painted, not blank: the picture holds more than the black background.
    const QImage picture = splash.grab().toImage();
    bool drawn = false;
    // Samples every fourth pixel in both directions and stops at the first one that is not black.
    for (int y = 0; y < picture.height() && !drawn; y += 4)
        for (int x = 0; x < picture.width() && !drawn; x += 4)
            drawn = picture.pixelColor(x, y) != QColor(Qt::black);
    EXPECT_TRUE(drawn);
}

TEST(frmSplashTest, AClickAnywhereClosesIt)
{
    // The unary + turns the lambdas into plain function pointers, giving the list a single element
    // type. The label is tried too, because a click on a child widget must also close the window.
    for (QWidget* (*target)(frmSplash&) :
         {+[](frmSplash& s) -> QWidget* { return &s; }, +[](frmSplash& s) -> QWidget* { return s.lblDescricao(); }}) {
        frmSplash splash;
        splash.show();
        QTest::mouseClick(target(splash), Qt::LeftButton);
        EXPECT_FALSE(splash.isVisible());
    }
}

TEST(frmSplashTest, TheCloseTimerEndsTheModalShowing)
{
    frmSplash splash;
    // Shortens the 10 seconds to 1 ms. The timer can fire only once exec() runs the event loop,
    // and the closing ends exec() with Rejected.
    splash.tmrClose()->setInterval(1);
    splash.tmrClose()->start();
    EXPECT_EQ(splash.exec(), QDialog::Rejected);
    EXPECT_FALSE(splash.isVisible());
}

} // namespace
} // namespace pdv::test
