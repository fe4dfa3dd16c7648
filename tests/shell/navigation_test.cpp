// The Nav menu and the List page in the real main window: the shipped capitals, import and
// export through the file dialogs, a target reached while lines arrive through the intake.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <QTreeWidget>

#include "instruments/compass.h"
#include "instruments/dashboard.h"
#include "pages/gpsdata.h"
#include "platform/paths.h"
#include "shell/childview.h"
#include "shell/commands.h"
#include "shell/gpssheet.h"
#include "shell/mainframe.h"
#include "shell/waypointcontroller.h"
#include "support/nmeatext.h"
#include "support/seams.h"
#include "waypoints/waypointdb.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <future>
#include <thread>

namespace {

using nmeatest::Sentence;

QString WriteGpx(const QTemporaryDir& dir)
{
    QString path = dir.filePath("two.gpx");
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
               "<gpx version=\"1.1\" creator=\"test\" xmlns=\"http://www.topografix.com/GPX/1/1\">\n"
               "<wpt lat=\"48.137154\" lon=\"11.575382\"><name>Marienplatz</name><desc>Munich</desc></wpt>\n"
               "<wpt lat=\"48.1173\" lon=\"11.5167\"><name>Target</name></wpt>\n"
               "</gpx>\n");
    return path;
}

// Imports run away from the window: runs the command and waits (in the event loop) until the
// waypoints were applied and the messages shown.
bool RunImport(CMainFrame& frame, int command = cmd::ImportGPX)
{
    QSignalSpy finished(&frame.Waypoints(), &CWaypointController::ImportFinished);
    if (!frame.RunCommand(command)) return false;
    return !frame.Waypoints().Importing() || finished.wait(60000);
}

const QByteArray kTwoWaypoints = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<gpx version=\"1.1\">\n"
                                 "<wpt lat=\"1\" lon=\"2\"><name>First</name></wpt>\n"
                                 "<wpt lat=\"3\" lon=\"4\"><name>Second</name></wpt>\n</gpx>\n";

// Records on which thread the list changed.
class CThreadObserver : public IWaypointObserver {
public:
    void WaypointsChanged() override { threads.push_back(QThread::currentThread()); }
    std::vector<QThread*> threads;
};

TEST(Navigation, AFirstStartFindsTheCapitalsWithoutAnError)
{
    CMainFrame frame;
    EXPECT_TRUE(Seams().messages.empty()) << Seams().MessageTexts().join('|').toStdString();
    EXPECT_GT(frame.Waypoints().Store().List().size(), 150u);
    // Nothing is written until the user changes the list.
    EXPECT_FALSE(QFile::exists(platform::DataFile(kWaypointsFileName)));
}

TEST(Navigation, ImportAddsAtTheHeadAndSavesExportWritesTheList)
{
    QTemporaryDir dir;
    CMainFrame frame;
    const std::size_t before = frame.Waypoints().Store().List().size();
    Seams().fileAnswers.push_back(WriteGpx(dir));
    EXPECT_TRUE(RunImport(frame));
    EXPECT_EQ(Seams().MessageTexts(), QStringList{"2 waypoint(s) successfully imported."});
    ASSERT_EQ(frame.Waypoints().Store().List().size(), before + 2);
    EXPECT_EQ(frame.Waypoints().Store().List().front().m_strName, "Target"); // the last of the file at the head

    CWaypointList saved;
    ASSERT_TRUE(ReadWaypointFile(platform::DataFile(kWaypointsFileName), saved, nullptr));
    EXPECT_EQ(saved.size(), before + 2);

    Seams().messages.clear();
    Seams().fileAnswers.push_back(dir.filePath("out.gpx"));
    EXPECT_TRUE(frame.RunCommand(cmd::ExportWaypoints));
    EXPECT_EQ(Seams().fileDialogs.back().request.title, "Export waypoints to GPX file...");
    EXPECT_TRUE(Seams().fileDialogs.back().save);
    EXPECT_EQ(Seams().MessageTexts(), QStringList{QString("%1 waypoints successfully exported.").arg(before + 2)});
    EXPECT_TRUE(QFile::exists(dir.filePath("out.gpx")));

    // A bare name gets the extension that the import's filter looks for.
    Seams().messages.clear();
    Seams().fileAnswers.push_back(dir.filePath("bare"));
    EXPECT_TRUE(frame.RunCommand(cmd::ExportWaypoints));
    EXPECT_TRUE(QFile::exists(dir.filePath("bare.gpx")));
    EXPECT_FALSE(QFile::exists(dir.filePath("bare")));

    // An export that cannot be written says so.
    Seams().messages.clear();
    Seams().fileAnswers.push_back(dir.filePath("no/such/folder/out.gpx"));
    frame.RunCommand(cmd::ExportWaypoints);
    ASSERT_EQ(Seams().messages.size(), 1u);
    EXPECT_EQ(Seams().messages[0].caption, "ERROR");

    // Neither the database nor the world list is ever overwritten by an export, also not through a link.
    const QString database = platform::DataFile(kWaypointsFileName);
    const QString world = platform::DataFile(kWorldpointsFileName);
    ASSERT_TRUE(QFile::link(database, dir.filePath("link.gpx")));
    for (const QString& target : {database, world, dir.filePath("link.gpx")}) {
        Seams().messages.clear();
        Seams().fileAnswers.push_back(target);
        frame.RunCommand(cmd::ExportWaypoints);
        ASSERT_EQ(Seams().messages.size(), 1u) << target.toStdString();
        EXPECT_EQ(Seams().messages[0].caption, "ERROR");
        EXPECT_TRUE(Seams().messages[0].text.endsWith(": It is the waypoint database being exported."))
            << Seams().messages[0].text.toStdString();
    }
    CWaypointList still;
    EXPECT_TRUE(ReadWaypointFile(database, still, nullptr));
    EXPECT_EQ(still.size(), before + 2);
    // The capitals are read where they are installed; the refused export made no file in their name.
    EXPECT_FALSE(QFile::exists(world));
}

TEST(Navigation, AnImportWhoseSaveFailsKeepsTheListAndTheTarget)
{
    QTemporaryDir dir;
    CMainFrame frame;
    ASSERT_FALSE(frame.Waypoints().Store().List().empty());
    const CWaypoint* target = &frame.Waypoints().Store().List().front();
    const QString targetName = target->m_strName;
    frame.Waypoints().Store().SetTarget(target);
    const std::size_t before = frame.Waypoints().Store().List().size();

    // A folder where the database should be: the save cannot replace it.
    ASSERT_TRUE(QDir().mkpath(platform::DataFile(kWaypointsFileName)));
    Seams().fileAnswers.push_back(WriteGpx(dir));
    EXPECT_TRUE(RunImport(frame));
    EXPECT_EQ(Seams().MessageTexts(),
              (QStringList{"Unable to open\nWaypoint-Database.", "2 waypoint(s) successfully imported."}));
    ASSERT_FALSE(Seams().messages.empty());
    EXPECT_EQ(Seams().messages[0].caption, "ERROR");
    EXPECT_EQ(frame.Waypoints().Store().List().size(), before + 2);
    EXPECT_EQ(frame.Waypoints().Store().List().front().m_strName, "Target");
    // The target is the same element, still in the list.
    EXPECT_EQ(frame.Waypoints().Navigation().Target(), target);
    EXPECT_EQ(frame.Waypoints().Navigation().Target()->m_strName, targetName);
    EXPECT_TRUE(QFileInfo(platform::DataFile(kWaypointsFileName)).isDir());
}

// A file that is slow to come (here a FIFO the test feeds) is read while the window goes on; the
// waypoints join the list on the window's thread, and a second import waits its turn.
TEST(Navigation, AnImportRunsAwayFromTheWindow)
{
    QTemporaryDir dir;
    CMainFrame frame;
    CThreadObserver observer;
    frame.Waypoints().Store().AddObserver(&observer);
    const std::size_t before = frame.Waypoints().Store().List().size();
    const QString fifo = dir.filePath("slow.gpx");
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const int writer = ::open(QFile::encodeName(fifo).constData(), O_RDWR); // never waits for a reader
    ASSERT_GE(writer, 0);
    const QByteArray head = kTwoWaypoints.left(60), tail = kTwoWaypoints.mid(60);
    ASSERT_EQ(::write(writer, head.constData(), static_cast<size_t>(head.size())), head.size());

    // Ends the file when the window has shown it is alive, or (a window blocked by the import)
    // after a long while, so that a blocked build fails instead of hanging.
    std::promise<void> windowAlive;
    std::thread feeder([&, alive = windowAlive.get_future()] {
        alive.wait_for(std::chrono::seconds(20));
        // The document ends with its root element; the FIFO stays open (closed, it would drop
        // what is in it if the import has not opened it yet).
        EXPECT_EQ(::write(writer, tail.constData(), static_cast<size_t>(tail.size())), tail.size());
    });
    bool aliveWhileImporting = false;
    QTimer::singleShot(0, [&] {
        aliveWhileImporting = frame.Waypoints().Importing();
        windowAlive.set_value();
    });

    QSignalSpy finished(&frame.Waypoints(), &CWaypointController::ImportFinished);
    Seams().fileAnswers.push_back(fifo);
    EXPECT_TRUE(frame.RunCommand(cmd::ImportGPX));
    EXPECT_TRUE(frame.Waypoints().Importing());
    EXPECT_EQ(frame.Waypoints().Store().List().size(), before);
    // A second one is refused while the first runs: the command is off, a direct call says why.
    EXPECT_FALSE(frame.RunCommand(cmd::ImportLOC));
    frame.Waypoints().Import(WaypointFileType::GPX);
    EXPECT_EQ(Seams().fileDialogs.size(), 1u);
    EXPECT_TRUE(finished.wait(60000));
    feeder.join();
    ::close(writer);
    EXPECT_TRUE(aliveWhileImporting);

    EXPECT_EQ(Seams().MessageTexts(), (QStringList{"An import is still running. Wait for it to finish.",
                                                   "2 waypoint(s) successfully imported."}));
    ASSERT_EQ(frame.Waypoints().Store().List().size(), before + 2);
    EXPECT_EQ(frame.Waypoints().Store().List().front().m_strName, "Second");
    EXPECT_EQ(observer.threads, std::vector<QThread*>{QCoreApplication::instance()->thread()});
    CWaypointList saved;
    ASSERT_TRUE(ReadWaypointFile(platform::DataFile(kWaypointsFileName), saved, nullptr));
    EXPECT_EQ(saved.size(), before + 2);
    EXPECT_EQ(saved.front().m_strName, "Second");
    EXPECT_TRUE(frame.RunCommand(cmd::ImportLOC)); // on again (the dialog is cancelled)
    frame.Waypoints().Store().RemoveObserver(&observer);
}

// A FIFO without a writer reads as empty instead of holding the open; one whose writer says nothing
// does not keep the program from closing.
TEST(Navigation, AnImportNeverHoldsTheProgram)
{
    QTemporaryDir dir;
    const QString fifo = dir.filePath("silent.gpx");
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    {
        CMainFrame frame;
        Seams().fileAnswers.push_back(fifo);
        ASSERT_TRUE(RunImport(frame));
        ASSERT_EQ(Seams().messages.size(), 2u) << Seams().MessageTexts().join('|').toStdString();
        EXPECT_TRUE(Seams().messages[0].text.startsWith("failed to load file!\n\nLine 1: "))
            << Seams().messages[0].text.toStdString();
        EXPECT_EQ(Seams().messages[1].text, "0 waypoint(s) successfully imported.");
    }
    const int writer = ::open(QFile::encodeName(fifo).constData(), O_RDWR);
    ASSERT_GE(writer, 0);
    {
        CMainFrame frame;
        Seams().fileAnswers.push_back(fifo);
        ASSERT_TRUE(frame.RunCommand(cmd::ImportGPX));
        EXPECT_TRUE(frame.Waypoints().Importing());
    } // closing stops the reading
    ::close(writer);
    EXPECT_FALSE(QFile::exists(platform::DataFile(kWaypointsFileName)));
}

TEST(Navigation, AReachedTargetIsAnnouncedOnceAndTheCompassPointsToIt)
{
    QTemporaryDir dir;
    CMainFrame frame;
    Seams().fileAnswers.push_back(WriteGpx(dir));
    ASSERT_TRUE(RunImport(frame));
    Seams().messages.clear();

    // Choose the head of the list ("Target") in the dialog.
    QTimer::singleShot(0, [] {
        QWidget* dialog = QApplication::activeModalWidget();
        ASSERT_NE(dialog, nullptr);
        auto* list = dialog->findChild<QTreeWidget*>("waypointList");
        list->setCurrentItem(list->topLevelItem(0));
        dialog->findChild<QPushButton*>("ok")->click();
    });
    frame.RunCommand(cmd::SelectWaypoint);
    ASSERT_NE(frame.Waypoints().Navigation().Target(), nullptr);
    EXPECT_EQ(frame.Waypoints().Navigation().Target()->m_strName, "Target");

    // Driving towards it from the south, then over it, then away and back.
    auto fix = [&](const char* lat) {
        frame.OnLine(Sentence(std::string("GPGGA,123519,") + lat + ",N,01131.002,E,1,08,0.9,545.4,M,46.9,M,,"));
        frame.OnLine(Sentence(std::string("GPRMC,123519,A,") + lat + ",N,01131.002,E,020.0,000.0,230394,,"));
    };
    fix("4806.000");
    EXPECT_TRUE(Seams().messages.empty());
    EXPECT_NEAR(frame.View().Dashboard().Compass().Bearing(), 0.0, 1.0);
    fix("4807.038");
    fix("4807.038");
    EXPECT_EQ(Seams().messages.size(), 1u);
    fix("4806.000");
    fix("4807.038");
    EXPECT_EQ(Seams().messages.size(), 2u);
    EXPECT_TRUE(Seams().messages[0].text.startsWith("Target\n")) << Seams().messages[0].text.toStdString();
}

TEST(Navigation, TheListPageFollowsTheCoordinatesAndUnitsMenus)
{
    CMainFrame frame;
    frame.RunCommand(cmd::CoordUTM);
    EXPECT_EQ(frame.View().GPSData().CoordinateFormat(), 4);
    frame.RunCommand(cmd::UnitsNautic);
    EXPECT_EQ(frame.View().GPSData().Units(), 3);
    frame.View().Sheet().setCurrentWidget(&frame.View().ListPage());
    EXPECT_TRUE(frame.RunCommand(cmd::NightOrMap));
    EXPECT_TRUE(frame.View().GPSData().IsNightMode());
    EXPECT_TRUE(frame.View().Dashboard().IsNightMode());
}

} // namespace
