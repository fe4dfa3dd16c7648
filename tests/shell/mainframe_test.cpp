// The real main window, offscreen: settings across starts, the menus, and lines through the intake.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <memory>

#include "base/numtext.h"
#include "pages/datalogview.h"
#include "pages/gpsdata.h"
#include "platform/registrykey.h"
#include "shell/childview.h"
#include "shell/commandbar.h"
#include "shell/commands.h"
#include "shell/framefilechooser.h"
#include "shell/gpssheet.h"
#include "shell/linkcontroller.h"
#include "shell/mainframe.h"
#include "shell/waypointcontroller.h"
#include "support/nmeatext.h"
#include "support/seams.h"

namespace {

using nmeatest::Sentence;

// Whole-window tests: a CMainFrame is built, commands and NMEA lines are put in, and the results
// are read from its menus, its pages, the registry and the seams. Settings are loaded when a frame
// starts and stored by the time it is destroyed, so the tests on them end one frame before they
// read the registry or start another. ExpectItems and StoredInt do the repeated reading. Modal
// boxes are answered by a timer set before the command that opens them.
std::string GGA(int quality)
{
    return Sentence("GPGGA,123519,4807.038,N,01131.000,E," + std::to_string(quality) + ",08,0.9,545.4,M,46.9,M,,");
}

// Sentence adds the framing around the body, including the closing "\r\n" that the monitor test
// puts back before it compares.
const std::string kRMC = Sentence("GPRMC,123519,A,4807.038,N,01131.000,E,022.4,084.4,230394,003.1,W");

struct Item {
    int id;
    bool enabled;
    bool checked;
};

// Compares just the items listed, so a test names the ones it cares about. The ASSERT leaves this
// function alone: the calling test goes on after it.
void ExpectItems(CMainFrame& frame, const std::vector<Item>& items)
{
    // Brings the actions in line with the frame's present state, without which the flags below
    // could be out of date.
    frame.UpdateCommands();
    for (const Item& item : items) {
        QAction* action = frame.CommandBar().Action(item.id);
        ASSERT_NE(action, nullptr) << item.id;
        EXPECT_EQ(action->isEnabled(), item.enabled) << action->text().toStdString();
        EXPECT_EQ(action->isChecked(), item.checked) << action->text().toStdString();
    }
}

int StoredInt(const char* name)
{
    CRegistryKey key("Software\\Tervion", false);
    // Stays -1 when nothing can be read, which tells a missing value from a stored 0.
    int value = -1;
    key.Read(name, value);
    return value;
}

TEST(MainFrame, FirstRunShowsTheDefaults)
{
    CMainFrame frame;
    ExpectItems(frame, {
                           {cmd::FixSound, true, true},
                           {cmd::AutoSync, true, false},
                           {cmd::AutoConnect, false, false}, // until the serial settings are confirmed once
                           {cmd::CoordDD, true, true},
                           {cmd::CoordDDMM, true, false},
                           {cmd::CoordUTM, true, false},
                           {cmd::SelectorStandard, true, true},
                           {cmd::Quit, true, false},
                           {cmd::About, true, false},
                       });
    EXPECT_EQ(frame.width(), CChildView::kPageWidth);
    EXPECT_EQ(frame.View().DataLog().size(), QSize(240, 268));
}

TEST(MainFrame, SettingsWrittenOnExitAreReadOnTheNextStart)
{
    {
        CMainFrame frame;
        EXPECT_TRUE(frame.RunCommand(cmd::CoordUTM));
        // The sound is on at first start, so running the command once turns it off and 0 is
        // stored.
        EXPECT_TRUE(frame.RunCommand(cmd::FixSound));
        // Set on the intake directly, without the menu command: the value saved on exit is the one
        // the intake holds.
        frame.Intake().m_bAutoSync = true;
    }
    EXPECT_EQ(StoredInt("Projection"), 4);
    EXPECT_EQ(StoredInt("PlaySound"), 0);
    EXPECT_EQ(StoredInt("AutoSync"), 1);
    // This setting and the next were not touched. Reading 0 and not -1 shows that defaults are
    // written out too.
    EXPECT_EQ(StoredInt("AutoConnect"), 0);
    EXPECT_EQ(StoredInt("AdvancedFileSelector"), 0);

    CMainFrame again;
    EXPECT_EQ(again.CoordinateFormat(), 4);
    ExpectItems(again, {{cmd::CoordUTM, true, true}, {cmd::CoordDD, true, false}, {cmd::FixSound, true, false}});
    EXPECT_TRUE(again.Intake().m_bAutoSync);
}

TEST(MainFrame, StoredValuesOutOfRangeFallBackToTheDefaults)
{
    {
        // The values are in place, and the key closed, before the frame below starts and reads
        // them.
        CRegistryKey key("Software\\Tervion", true);
        // The coordinate formats run from 1 to 4, so 9 is refused and format 1 is used.
        key.Write("Projection", 9);
        // A good value between bad ones: it must be kept, so one bad setting does not reset the
        // others.
        key.Write("PlaySound", 0);
        key.Write("OperationMode", 7);
        // A value of the wrong size is not read at all.
        key.WriteBinary("AutoSync", "\x01\x00\x00\x00\x00\x00\x00\x00", 8);
    }
    CMainFrame frame;
    EXPECT_EQ(frame.CoordinateFormat(), 1);
    EXPECT_FALSE(frame.Intake().m_bPlaySound);
    EXPECT_FALSE(frame.Intake().m_bAutoSync);
    // The stored 7 for OperationMode has given way to the default units, 1.
    EXPECT_EQ(frame.View().GPSData().Units(), 1);
}

// Every menu holds its items in order; what later versions bring is there, greyed.
TEST(MainFrame, MenusHoldEveryItemInOrder)
{
    CMainFrame frame;
    frame.UpdateCommands();
    // Separators come out as "-", so their places are compared along with the item texts. A
    // submenu appears as the text of the action that opens it.
    auto texts = [](QMenu* menu) {
        QStringList out;
        for (QAction* a : menu->actions()) out << (a->isSeparator() ? "-" : a->text());
        return out;
    };
    CCommandBar& bar = frame.CommandBar();
    EXPECT_EQ(texts(bar.Menu("GPS")),
              (QStringList{"Configure...", "All Satellite Systems", "Subtract Geoid Separation", "Program CS",
                           "-", "Auto Connect", "Disconnect", "Hot Connect", "Plain Connect"}));
    EXPECT_EQ(texts(bar.Menu("Log")), (QStringList{"Replay Speed", "Stop Replay", "Replay...", "-",
                                                   "Settings...", "Stop Logging", "Create New..."}));
    EXPECT_EQ(texts(bar.Menu("Nav")), (QStringList{"Export Waypoints...", "Import Waypoints", "-",
                                                   "Select Waypoint...", "Edit Waypoints..."}));
    EXPECT_EQ(texts(bar.Menu("Tools")),
              (QStringList{"Quit Tervion", "-", "On Fix Sound", "Auto Sync", "Sync SysClock", "Reset Gauges",
                           "File-Selector", "Units", "Coordinates"}));
    struct Sub {
        QString menu, item;
        QStringList items;
    };
    const Sub subs[] = {
        {"Log", "Replay Speed", {"400 %", "200 %", "100 %"}},
        {"Nav", "Import Waypoints", {"LOC File (*.loc)...", "GPX File (*.gpx)..."}},
        {"Tools", "File-Selector", {"Advanced", "Standard"}},
        {"Tools", "Units", {"Metric", "Imperial", "Nautic"}},
        {"Tools", "Coordinates", {"UTM", "WGS84"}},
    };
    for (const Sub& sub : subs) {
        // Starts as null for each row, so an item that is missing, or that has no submenu, stops
        // at the ASSERT below.
        QMenu* submenu = nullptr;
        for (QAction* a : bar.Menu(sub.menu)->actions())
            if (a->text() == sub.item) submenu = a->menu();
        ASSERT_NE(submenu, nullptr) << sub.item.toStdString();
        EXPECT_EQ(texts(submenu), sub.items) << sub.item.toStdString();
    }
    struct Id {
        int id;
        const char* text;
    };
    // The numbers are written out and not taken from cmd, so a command that is renumbered fails
    // here even if its text is unchanged. The coordinate formats under WGS84 are checked here and
    // not in the table above.
    const Id ids[] = {{32779, "Configure..."},
                      {32896, "All Satellite Systems"},
                      {32897, "Subtract Geoid Separation"},
                      {32894, "Program CS"},
                      {32835, "Auto Connect"},
                      {32818, "Disconnect"},
                      {32895, "Hot Connect"},
                      {32784, "Plain Connect"},
                      {32826, "400 %"},
                      {32825, "200 %"},
                      {32824, "100 %"},
                      {32822, "Stop Replay"},
                      {32819, "Replay..."},
                      {32908, "Settings..."},
                      {32793, "Stop Logging"},
                      {32792, "Create New..."},
                      {32912, "Export Waypoints..."},
                      {32910, "LOC File (*.loc)..."},
                      {32911, "GPX File (*.gpx)..."},
                      {32880, "Select Waypoint..."},
                      {32879, "Edit Waypoints..."},
                      {32802, "Quit Tervion"},
                      {32875, "On Fix Sound"},
                      {32859, "Auto Sync"},
                      {32821, "Sync SysClock"},
                      {32832, "Reset Gauges"},
                      {32902, "Advanced"},
                      {32901, "Standard"},
                      {32830, "Metric"},
                      {32831, "Imperial"},
                      {32860, "Nautic"},
                      {32890, "UTM"},
                      {32887, "DD.DDDDDD"},
                      {32888, "DDMM.MMMM"},
                      {32889, "DDMMSS.SS"}};
    for (const Id& id : ids) {
        ASSERT_NE(bar.Action(id.id), nullptr) << id.text;
        EXPECT_EQ(bar.Action(id.id)->text(), id.text);
    }
    // With no connection, replay, log or GPS time in this new frame, these have nothing to act on.
    // Their state comes from the UpdateCommands call at the top.
    for (int id : {cmd::Disconnect, cmd::StopReplay, cmd::StopLogging, cmd::SyncClock, cmd::HotConnect})
        EXPECT_FALSE(bar.Action(id)->isEnabled()) << id;
    // These are absent from the four menu lists above, but must still be reachable by id.
    for (int id : {cmd::NightOrMap, cmd::ZoomIn, cmd::ZoomOut, cmd::About})
        EXPECT_NE(bar.Action(id), nullptr) << id;
}

TEST(MainFrame, CoordinateItemsAreExclusive)
{
    CMainFrame frame;
    // The order matters: position plus one is the format number, so CoordDD is 1 and CoordUTM is
    // 4.
    const int ids[] = {cmd::CoordDD, cmd::CoordDDMM, cmd::CoordDDMMSS, cmd::CoordUTM};
    for (int chosen = 0; chosen < 4; ++chosen) {
        frame.RunCommand(ids[chosen]);
        EXPECT_EQ(frame.CoordinateFormat(), chosen + 1);
        // UpdateCommands is not called in this loop, so the check marks have to be right as soon
        // as RunCommand returns.
        for (int k = 0; k < 4; ++k) EXPECT_EQ(frame.CommandBar().Action(ids[k])->isChecked(), k == chosen);
    }
}

TEST(MainFrame, LinesReachTheMonitorOnlyWhenTheirTypeIsTicked)
{
    CMainFrame frame;
    auto* monitor = frame.View().findChild<QPlainTextEdit*>("monitor");
    ASSERT_NE(monitor, nullptr);
    const std::string proprietary = "$PSRFTXT,Version GSW3.2.2\r\n";
    frame.OnLine(GGA(1));
    // With the boxes as they start, GGA is hidden and a sentence of an unlisted type is shown, so
    // one of these two lines reaches the monitor.
    frame.OnLine(proprietary);
    frame.View().DataLog().Refresh(); // the view takes new lines on a short timer
    EXPECT_EQ(monitor->toPlainText(), "$PSRFTXT,Version GSW3.2.2\n");

    // A click flips the box: GGA becomes shown, and the other types hidden.
    frame.View().findChild<QCheckBox*>("showGGA")->click();
    frame.View().findChild<QCheckBox*>("showOthers")->click();
    frame.OnLine(GGA(1));
    frame.OnLine(proprietary);
    frame.OnLine(GGA(0));
    frame.View().DataLog().Refresh();
    QStringList lines = monitor->toPlainText().split('\n');
    // Guards the three indexes below. Text that ends in a newline also gives an empty last entry,
    // so the count may be more than 3.
    ASSERT_GE(lines.size(), 3);
    EXPECT_EQ(lines[0].toStdString() + "\r\n", GGA(0)); // newest first
    EXPECT_EQ(lines[1].toStdString() + "\r\n", GGA(1));
    // This is the line from the first round, now pushed down to third place. Had the second one
    // been let through, it would stand between the two GGA lines.
    EXPECT_EQ(lines[2], "$PSRFTXT,Version GSW3.2.2");
}

TEST(MainFrame, FixSoundsPlayOncePerChange)
{
    CMainFrame frame;
    // Two rounds with the same fix: the first goes from no fix to a fix and plays notify.wav, the
    // second changes nothing and is silent.
    frame.OnLine(GGA(1));
    frame.OnLine(kRMC);
    frame.OnLine(GGA(1));
    frame.OnLine(kRMC);
    EXPECT_EQ(Seams().sounds, QStringList{"notify.wav"});
    frame.OnLine(GGA(0));
    frame.OnLine(kRMC);
    // A second RMC after the loss must not repeat online.wav.
    frame.OnLine(kRMC);
    EXPECT_EQ(Seams().sounds, (QStringList{"notify.wav", "online.wav"}));

    frame.RunCommand(cmd::FixSound);
    // The fix returns, which would play a third sound if the command had not just switched sounds
    // off. The count stays at 2.
    frame.OnLine(GGA(1));
    frame.OnLine(kRMC);
    EXPECT_EQ(Seams().sounds.size(), 2);
}

TEST(MainFrame, QuitClosesTheWindowAndKeepsTheSettings)
{
    // Held by pointer so that the test can destroy the frame at a chosen point, before the
    // registry is read.
    auto frame = std::make_unique<CMainFrame>();
    frame->show();
    frame->RunCommand(cmd::CoordDDMMSS);
    EXPECT_TRUE(frame->RunCommand(cmd::Quit));
    // Quit closes and hides the window but does not delete it, so the frame can still be asked
    // here and is destroyed by the reset below.
    EXPECT_FALSE(frame->isVisible());
    frame.reset();
    EXPECT_EQ(StoredInt("Projection"), 3);
}

TEST(MainFrame, F1OpensTheHelpPageAtItsContents)
{
    CMainFrame frame;
    frame.show();
    QApplication::setActiveWindow(&frame);
    // The key press goes to an active window, so the test waits for that and stops here if it does
    // not come.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&frame));
    QTest::keyClick(&frame, Qt::Key_F1);
    ASSERT_EQ(Seams().urls.size(), 1u);
    EXPECT_TRUE(Seams().urls[0].isLocalFile());
    EXPECT_TRUE(Seams().urls[0].path().endsWith("/Tervion.htm"));
    // The place within the page travels as the URL fragment, apart from the file path checked
    // above.
    EXPECT_EQ(Seams().urls[0].fragment(), "Main_Contents");
}

TEST(MainFrame, AboutBoxOpensTheWebAddressAndSaysWhenItCannot)
{
    CMainFrame frame;
    QString caption;
    // Runs while the About box is open, as the box keeps RunCommand from returning. If no box is
    // up, the ASSERT leaves just this lambda.
    auto pressLink = [&caption] {
        QWidget* box = QApplication::activeModalWidget();
        ASSERT_NE(box, nullptr);
        caption = box->windowTitle();
        box->findChild<QPushButton*>("webAddress")->click();
        // Ends the modal loop. Pressing the link does not stand in for closing the box, and
        // without this RunCommand would not return.
        static_cast<QDialog*>(box)->reject();
    };
    // Must be queued before the command: once the box is open, the next statement of the test is
    // not reached until it closes.
    QTimer::singleShot(0, pressLink);
    EXPECT_TRUE(frame.RunCommand(cmd::About));
    EXPECT_EQ(caption, "About Tervion");
    ASSERT_EQ(Seams().urls.size(), 1u);
    EXPECT_EQ(Seams().urls[0].toString(), "https://tervion.org/");
    EXPECT_TRUE(Seams().messages.empty());

    // The system now refuses to open the address, so the same press has to end in a message.
    Seams().urlAnswer = false;
    QTimer::singleShot(0, pressLink);
    frame.RunCommand(cmd::About);
    ASSERT_EQ(Seams().messages.size(), 1u);
    EXPECT_EQ(Seams().messages[0].text, "No File Association.");
    EXPECT_EQ(Seams().messages[0].caption, "");
}

} // namespace

namespace {
// A new frame starts with the standard selector, so both requests must be recorded as standard
// dialogs. The first has no answer queued and is a cancel.
TEST(MainFrame, ChooseOpenFileUsesTheStandardDialog)
{
    CMainFrame frame;
    EXPECT_EQ(frame.FileChooser().ChooseOpenFile("NMEA Files (*.nmea)", "*.nmea", "Select log file..."),
              std::nullopt);
    Seams().fileAnswers.push_back(QString("/tmp/trip.nmea"));
    EXPECT_EQ(frame.FileChooser().ChooseOpenFile("NMEA Files (*.nmea)", "*.nmea", "Select log file..."),
              QString("/tmp/trip.nmea"));
    // The cancelled request is recorded as well, so the answered one is at index 1.
    ASSERT_EQ(Seams().fileDialogs.size(), 2u);
    EXPECT_EQ(Seams().fileDialogs[1].request.title, "Select log file...");
    EXPECT_FALSE(Seams().fileDialogs[1].save);
}
} // namespace
