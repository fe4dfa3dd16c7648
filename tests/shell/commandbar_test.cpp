// The command bar's link status: its two lines for every source and fix, the age of the last fix
// on the bar's own clock, and a tap that opens the GPS menu.
#include <gtest/gtest.h>

#include <QApplication>
#include <QMenu>
#include <QTest>
#include <QToolButton>

#include <chrono>

#include "shell/commandbar.h"
#include "shell/linksummary.h"
#include "support/faketime.h"

using namespace std::chrono_literals;

namespace {

CLinkSummary Summary(CLinkSummary::Source source, bool logging, bool live, int fixType, int delay = 500)
{
    CLinkSummary s;
    s.source = source;
    s.logging = logging;
    s.live = live;
    s.fixType = fixType;
    s.replayDelay = delay;
    return s;
}

TEST(LinkSummary, SourceAndFixTexts)
{
    struct Case {
        CLinkSummary summary;
        double age;
        const char* source;
        const char* fix;
    };
    const Case cases[] = {
        {Summary(CLinkSummary::None, false, false, 0), -1.0, "OFF", "no fix"},
        {Summary(CLinkSummary::Serial, true, true, 3), 1.4, "SER LOG", "3D 1s"},
        {Summary(CLinkSummary::Network, false, true, 2), 59.9, "NET", "2D 59s"},
        {Summary(CLinkSummary::Replay, false, true, 1, 1000), 60.0, "RPL x1", "fix 1m"},
        {Summary(CLinkSummary::Replay, true, true, 3, 250), 0.0, "RPL x4 LOG", "3D 0s"},
        {Summary(CLinkSummary::Replay, false, false, 3, 500), 7200.0, "RPL x2", "no fix 2h"},
        // A delay of its own from damaged settings still says something sensible.
        {Summary(CLinkSummary::Replay, false, false, 0, 0), -1.0, "RPL x1000", "no fix"},
        {Summary(CLinkSummary::Replay, false, false, 0, 5000), -1.0, "RPL x1", "no fix"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.source);
        EXPECT_EQ(LinkSourceText(c.summary), QString::fromLatin1(c.source));
        EXPECT_EQ(LinkFixText(c.summary, c.age), QString::fromLatin1(c.fix));
    }
}

TEST(CommandBar, StatusTimesTheLastFixAndATapOpensTheGpsMenu)
{
    CFakeTimeSource time;
    QWidget window;
    auto* bar = new CCommandBar(&window, time);
    CLinkSummary link = Summary(CLinkSummary::Serial, false, true, 3);
    bar->SetStatusSource([&] { return link; });
    EXPECT_EQ(bar->StatusText(), QStringLiteral("SER\n3D")) << "no fix counted yet: no age";

    link.fixCount = 1;
    bar->RefreshStatus();
    EXPECT_EQ(bar->StatusText(), QStringLiteral("SER\n3D 0s"));
    // The bar's own timer brings the age up once a second.
    time.Advance(1s);
    QApplication::processEvents();
    EXPECT_EQ(bar->StatusText(), QStringLiteral("SER\n3D 1s"));
    // The receiver goes quiet: the age of the last fix keeps growing.
    link.live = false;
    time.Advance(2s);
    QApplication::processEvents();
    EXPECT_EQ(bar->StatusText(), QStringLiteral("SER\nno fix 3s"));
    // The next fix starts the age again.
    link.live = true;
    link.fixCount = 2;
    link.logging = true;
    time.Advance(1s);
    QApplication::processEvents();
    EXPECT_EQ(bar->StatusText(), QStringLiteral("SER LOG\n3D 0s"));

    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    QMenu* gps = bar->Menu("GPS");
    ASSERT_NE(gps, nullptr);
    int shows = 0;
    QObject::connect(bar, &CCommandBar::MenuAboutToShow, [&] { ++shows; });
    QTest::mouseClick(bar->StatusButton(), Qt::LeftButton);
    EXPECT_TRUE(QTest::qWaitFor([&] { return gps->isVisible(); }, 2000));
    EXPECT_GE(shows, 1) << "the owner refreshes the items first";
    gps->hide();
}

} // namespace
namespace {

// The handheld's width holds every command of the bar, the widest status included: nothing is
// left for the tool bar's extension button to hide.
TEST(CommandBar, EveryCommandFitsTheScreenWidth)
{
    QWidget window;
    window.resize(240, 40);
    auto* bar = new CCommandBar(&window);
    CLinkSummary link = Summary(CLinkSummary::Replay, true, false, 3, 250);
    link.fixCount = 1;
    bar->SetStatusSource([&] { return link; });
    EXPECT_EQ(bar->StatusText(), QStringLiteral("RPL x4 LOG\nno fix 0s"));
    bar->setGeometry(0, 0, 240, bar->sizeHint().height());
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    QApplication::processEvents();
    for (QAction* action : bar->actions()) {
        QWidget* button = bar->widgetForAction(action);
        ASSERT_NE(button, nullptr);
        const QString name = button->objectName() + action->text();
        EXPECT_TRUE(button->isVisible()) << name.toStdString();
        EXPECT_TRUE(bar->rect().contains(button->geometry())) << name.toStdString();
    }
    EXPECT_EQ(bar->actions().size(), 9) << "four menus, the status and four tool buttons";
    const auto* extension = bar->findChild<QToolButton*>(QStringLiteral("qt_toolbar_ext_button"));
    ASSERT_NE(extension, nullptr);
    EXPECT_FALSE(extension->isVisible());
}

} // namespace
