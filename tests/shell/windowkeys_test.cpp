// The window's keyboard, pressed as a user would on the shown window.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>
#include <QMenu>
#include <QTest>
#include <QTimer>

#include "instruments/dashboard.h"
#include "shell/childview.h"
#include "shell/commandbar.h"
#include "shell/gpssheet.h"
#include "shell/mainframe.h"
#include "support/testdata.h"

namespace {

// Shown and active, so that the window's keys reach it.
void ShowActive(CMainFrame& frame)
{
    frame.show();
    // QTest sends keys to a widget whether or not it is active, but shortcuts are matched against
    // the active window, so the tests wait for activation before the first key.
    QApplication::setActiveWindow(&frame);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&frame));
}

TEST(WindowKeys, ControlKeysSwitchPagesAndWrapAround)
{
    CMainFrame frame;
    ShowActive(frame);
    CGPSSheet& sheet = frame.View().Sheet();
    // The steps below rely on this count: with four pages the last index is 3, and that is where
    // Ctrl+Tab has to wrap.
    ASSERT_EQ(sheet.count(), 4);
    struct Step {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        int page;
    };
    // Pages count from zero, so Ctrl+3 expects index 2. Each step starts on the page the one
    // before it left: Ctrl+Tab goes from 2 to 3, then to 0, and Ctrl+Shift+Tab goes back from 0 to
    // 3.
    const Step steps[] = {
        {Qt::Key_3, Qt::ControlModifier, 2},
        {Qt::Key_Tab, Qt::ControlModifier, 3},
        {Qt::Key_Tab, Qt::ControlModifier, 0}, // past the last
        {Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier, 3},
        {Qt::Key_1, Qt::ControlModifier, 0},
        {Qt::Key_4, Qt::ControlModifier, 3},
        {Qt::Key_2, Qt::ControlModifier, 1},
    };
    for (const Step& step : steps) {
        QTest::keyClick(&frame, step.key, step.modifiers);
        EXPECT_EQ(sheet.currentIndex(), step.page)
            << QKeySequence(step.key | step.modifiers).toString().toStdString();
    }
}

TEST(WindowKeys, AltLettersOpenTheirMenus)
{
    CMainFrame frame;
    ShowActive(frame);
    const std::pair<Qt::Key, const char*> menus[] = {
        {Qt::Key_G, "GPS"}, {Qt::Key_L, "Log"}, {Qt::Key_N, "Nav"}, {Qt::Key_T, "Tools"}};
    for (auto [key, caption] : menus) {
        // Stays null when the key opens no popup, which then fails the comparison with the menu.
        QWidget* opened = nullptr;
        // The menu runs its own loop: looked at and closed from inside it.
        QTimer::singleShot(0, [&opened] {
            opened = QApplication::activePopupWidget();
            if (opened) opened->close();
        });
        QTest::keyClick(&frame, key, Qt::AltModifier);
        // If no menu loop ran the timer, it fires here, while the variable it refers to still
        // exists.
        QApplication::processEvents();
        ShowActive(frame); // the closed menu gives the keys back
        EXPECT_EQ(opened, frame.CommandBar().Menu(caption)) << caption;
    }
}

TEST(WindowKeys, PlusAndMinusZoomF11SwitchesFullScreenControlQQuits)
{
    CMainFrame frame;
    ShowActive(frame);
    frame.View().Sheet().setCurrentIndex(0); // the Dashboard: zoom is its full-page instrument
    CDashboard& dashboard = frame.View().Dashboard();
    ASSERT_FALSE(dashboard.IsExclusive());
    QTest::keyClick(&frame, Qt::Key_Plus);
    EXPECT_TRUE(dashboard.IsExclusive());
    QTest::keyClick(&frame, Qt::Key_Minus);
    EXPECT_FALSE(dashboard.IsExclusive());
    // Minus has just left the full-page state, so only this key can bring it back.
    QTest::keyClick(&frame, Qt::Key_Equal); // "+" without Shift
    EXPECT_TRUE(dashboard.IsExclusive());

    QTest::keyClick(&frame, Qt::Key_F11);
    EXPECT_TRUE(frame.isFullScreen());
    QTest::keyClick(&frame, Qt::Key_F11);
    EXPECT_FALSE(frame.isFullScreen());

    // Pressed last because it hides the window; the frame itself lives until the test returns, so
    // it can still be asked.
    QTest::keyClick(&frame, Qt::Key_Q, Qt::ControlModifier);
    EXPECT_FALSE(frame.isVisible());
}

TEST(WindowKeys, TheHelpPageListsThem)
{
    QFile help(QString::fromStdString((testdata::SourceDir() / "resources/help/Tervion.htm").string()));
    ASSERT_TRUE(help.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(help.readAll());
    // Each key must stand whole in one kbd element: Ctrl and Q tagged separately would not match.
    for (const char* key : {"Ctrl+Q", "Ctrl+Tab", "Ctrl+1", "Ctrl+4", "Alt+G", "Alt+L", "Alt+N", "Alt+T", "F11"})
        EXPECT_TRUE(text.contains(QStringLiteral("<kbd>%1</kbd>").arg(QLatin1String(key)))) << key;
}

} // namespace
