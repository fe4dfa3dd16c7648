// The dashboard in the real main window: the Units items, the tool buttons, "Reset Gauges" and
// lines from the intake reaching the instruments.
#include <gtest/gtest.h>

#include <QAction>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include "instruments/dashboard.h"
#include "pages/datalogview.h"
#include "shell/childview.h"
#include "shell/commandbar.h"
#include "shell/commands.h"
#include "shell/gpssheet.h"
#include "shell/linkcontroller.h"
#include "shell/mainframe.h"
#include "support/nmeatext.h"
#include "support/seams.h"

namespace {

using nmeatest::Sentence;

// Refreshes the command states before reading them, so the answer reflects the page and link as
// they are now. The id must have an action on the command bar, because the pointer is used at
// once.
bool Enabled(CMainFrame& frame, int id)
{
    frame.UpdateCommands();
    return frame.CommandBar().Action(id)->isEnabled();
}

// Reads the check mark after the same refresh, so a test can change a setting and ask straight
// away.
bool Checked(CMainFrame& frame, int id)
{
    frame.UpdateCommands();
    return frame.CommandBar().Action(id)->isChecked();
}

// The target distance is set once and never again, so each later distance text has to be worked
// out from the metres the compass has kept.
TEST(DashboardRoutes, UnitsSetTheInstrumentsAndTheirCheckMarks)
{
    CMainFrame frame;
    CDashboard& page = frame.View().Dashboard();
    EXPECT_TRUE(Checked(frame, cmd::UnitsMetric));
    EXPECT_FALSE(Checked(frame, cmd::UnitsImperial));
    // A target 3218.6 m away; the compass changes its unit with the menu, not at the next fix.
    page.SetHeading(90.0, 45.0, 3218.6);
    EXPECT_EQ(page.Compass().DistanceString(), "3.2 km");

    ASSERT_TRUE(frame.RunCommand(cmd::UnitsImperial));
    EXPECT_EQ(page.Speedo().UnitLabel(), "mph");
    EXPECT_EQ(page.Altimeter().UnitLabel(), "feet");
    EXPECT_EQ(page.Mileage().UnitLabel(), "miles");
    // 3218.6 m / 1609.344 is just under 2, which rounds to 2.0 miles.
    EXPECT_EQ(page.Compass().DistanceString(), "2.0 mi");
    EXPECT_FALSE(Checked(frame, cmd::UnitsMetric));
    EXPECT_TRUE(Checked(frame, cmd::UnitsImperial));
    EXPECT_FALSE(Checked(frame, cmd::UnitsNautic));

    // The altimeter has no nautic unit: it stays in feet, and "Nautic" is checked all the same.
    ASSERT_TRUE(frame.RunCommand(cmd::UnitsNautic));
    // The same 3218.6 m / 1852 gives 1.74, shown with one decimal as 1.7.
    EXPECT_EQ(page.Compass().DistanceString(), "1.7 nm");
    EXPECT_EQ(page.Speedo().Units(), US_NAUTIC);
    EXPECT_EQ(page.Mileage().Units(), US_NAUTIC);
    EXPECT_EQ(page.Altimeter().Units(), US_IMPERIAL);
    EXPECT_EQ(page.Altimeter().UnitLabel(), "feet");
    EXPECT_FALSE(Checked(frame, cmd::UnitsImperial));
    EXPECT_TRUE(Checked(frame, cmd::UnitsNautic));

    // Going back starts from mixed units, the altimeter in feet and the others nautic, so this
    // also shows that the altimeter leaves its substitute unit.
    ASSERT_TRUE(frame.RunCommand(cmd::UnitsMetric));
    EXPECT_EQ(page.Altimeter().UnitLabel(), "mtr");
    EXPECT_TRUE(Checked(frame, cmd::UnitsMetric));
    EXPECT_FALSE(Checked(frame, cmd::UnitsNautic));
}

TEST(DashboardRoutes, NightButtonTogglesOnTheDashboardAndTheListPage)
{
    CMainFrame frame;
    CDashboard& page = frame.View().Dashboard();
    CGPSSheet& sheet = frame.View().Sheet();
    // What the button does depends on the current page, so the test first makes sure that it
    // starts on the dashboard.
    ASSERT_EQ(sheet.currentWidget(), &frame.View().DashboardPage());

    ASSERT_TRUE(frame.RunCommand(cmd::NightOrMap));
    EXPECT_TRUE(page.IsNightMode());
    EXPECT_TRUE(page.Compass().IsNightMode());
    EXPECT_TRUE(page.Clock().IsNightMode());

    // The List page switches the same night mode as the dashboard: the second press, made here,
    // turns off what the first turned on.
    sheet.setCurrentWidget(&frame.View().ListPage());
    ASSERT_TRUE(frame.RunCommand(cmd::NightOrMap));
    EXPECT_FALSE(page.IsNightMode());
    EXPECT_FALSE(page.SatView().IsNightMode());

    // The Data page has no night mode (the Map page uses the button for "Select Map...").
    sheet.setCurrentWidget(&frame.View().DataLog());
    EXPECT_FALSE(Enabled(frame, cmd::NightOrMap));
    // A disabled command is refused with false and changes nothing, which the unchanged night mode
    // below confirms.
    EXPECT_FALSE(frame.RunCommand(cmd::NightOrMap));
    EXPECT_FALSE(page.IsNightMode());
}

TEST(DashboardRoutes, ZoomButtonsFollowTheFullPage)
{
    CMainFrame frame;
    CDashboard& page = frame.View().Dashboard();
    EXPECT_TRUE(Enabled(frame, cmd::ZoomIn));
    EXPECT_FALSE(Enabled(frame, cmd::ZoomOut));

    ASSERT_TRUE(frame.RunCommand(cmd::ZoomIn));
    EXPECT_TRUE(page.IsExclusive());
    // The instrument must fill the full-page well exactly; the exclusive flag alone would not show
    // that it was laid out again.
    EXPECT_EQ(page.BigInstrument().geometry(), CDashboard::WellRect(CDashboard::kFullPage));
    EXPECT_FALSE(Enabled(frame, cmd::ZoomIn));
    EXPECT_TRUE(Enabled(frame, cmd::ZoomOut));

    // A tap on the full-page instrument brings the wells back; the buttons follow at once.
    emit page.BigInstrument().Tapped(0, &page.BigInstrument());
    EXPECT_FALSE(page.IsExclusive());
    // The actions are read directly here. Enabled() would refresh them first and so hide a tap
    // that failed to update the buttons.
    EXPECT_TRUE(frame.CommandBar().Action(cmd::ZoomIn)->isEnabled());
    EXPECT_FALSE(frame.CommandBar().Action(cmd::ZoomOut)->isEnabled());

    // Zooms in again to try the other way back, the Zoom Out command instead of a tap.
    frame.RunCommand(cmd::ZoomIn);
    ASSERT_TRUE(frame.RunCommand(cmd::ZoomOut));
    EXPECT_FALSE(page.IsExclusive());

    frame.View().Sheet().setCurrentWidget(&frame.View().DataLog());
    EXPECT_FALSE(Enabled(frame, cmd::ZoomIn));
    EXPECT_FALSE(Enabled(frame, cmd::ZoomOut));
    EXPECT_FALSE(frame.RunCommand(cmd::ZoomIn));
    EXPECT_FALSE(page.IsExclusive());
}

TEST(DashboardRoutes, ResetGaugesIsDisabledWhileReplaying)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("slow.nmea");
    {
        // The file object lives only in this block, so it is closed and its bytes are written out
        // before the replay opens the path.
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // Sentences without a fix, and GGA carries no speed, so nothing in the replay can move the
        // speedometer off the value set below.
        for (int i = 0; i < 20; ++i) file.write(Sentence("GPGGA,123519,,,,,0,00,,,M,,M,,").c_str());
    }
    CMainFrame frame;
    CDashboard& page = frame.View().Dashboard();
    // A reading other than 0, so that a reset can be told from no reset.
    page.SetSpeed(80.0);
    EXPECT_TRUE(Enabled(frame, cmd::ResetGauges));

    frame.RunCommand(cmd::Replay100);
    ASSERT_TRUE(frame.ReceiverLink().StartReplay(path));
    EXPECT_FALSE(Enabled(frame, cmd::ResetGauges));
    EXPECT_FALSE(frame.RunCommand(cmd::ResetGauges));
    EXPECT_EQ(page.Speedo().Value(), 80.0);

    // Closing the link ends the replay, and the command is available again without a restart or a
    // change of page.
    frame.ReceiverLink().ClosePort();
    EXPECT_TRUE(Enabled(frame, cmd::ResetGauges));
    ASSERT_TRUE(frame.RunCommand(cmd::ResetGauges));
    EXPECT_EQ(page.Speedo().Value(), 0.0);
}

TEST(DashboardRoutes, LinesReachTheInstruments)
{
    CMainFrame frame;
    CDashboard& page = frame.View().Dashboard();
    frame.OnLine(Sentence("GPGGA,123519,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,"));
    EXPECT_DOUBLE_EQ(page.Altimeter().Value(), 545.4);
    // The clock's value is in seconds since midnight: 12:35:19 is 755 minutes and 19 seconds, or
    // 45319.
    EXPECT_DOUBLE_EQ(page.Clock().Value(), (12 * 60 + 35) * 60 + 19);

    frame.OnLine(Sentence("GPRMC,123519,A,4807.038,N,01131.000,E,022.4,084.4,230394,003.1,W"));
    EXPECT_NEAR(page.Speedo().Value(), frame.Parser().m_rmc.m_dSpeedKmh, 1e-9);
    // 22.4 knots * 1.852 is about 41.5 km/h. This bound keeps the comparison above from passing
    // with 0 on both sides.
    EXPECT_GT(page.Speedo().Value(), 41.0);
    EXPECT_DOUBLE_EQ(page.Compass().Value(), 84.4);

    frame.OnLine(Sentence("GPGSV,1,1,02,04,45,120,40,07,10,300,20"));
    // The satellite view refers to the parser itself, not to a copy, so the addresses must match.
    EXPECT_EQ(page.SatView().Satellites(), &frame.Parser());

    // Unit changes apply to what comes next as well.
    frame.RunCommand(cmd::UnitsImperial);
    frame.OnLine(Sentence("GPGGA,123520,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,"));
    // 545.4 m * 3.28084 is about 1789.37 feet; the tolerance leaves room for a slightly different
    // conversion factor.
    EXPECT_NEAR(page.Altimeter().Value(), 545.4 * 3.28084, 0.01);
}

} // namespace
