// "Edit Waypoints..." in the real main window: what the fields propose, OK replacing the list,
// clearing the target and saving the database, Cancel leaving everything as it was.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QTreeView>
#include <QTreeWidget>

#include <functional>
#include <string>

#include "platform/paths.h"
#include "shell/commands.h"
#include "shell/mainframe.h"
#include "shell/waypointcontroller.h"
#include "support/nmeatext.h"
#include "support/seams.h"
#include "waypoints/editwaypointsdlg.h"
#include "waypoints/waypointdb.h"

namespace {

using nmeatest::Sentence;

// Runs the command; act gets the editor while it is open. An editor act leaves open is cancelled
// after a few seconds, so that a failing test cannot hang.
void RunEditor(CMainFrame& frame, const std::function<void(QDialog&)>& act)
{
    // Set once the editor has been found. A failed ASSERT inside the timer's function leaves only
    // that function, so the outer code needs this flag to notice.
    bool seen = false;
    // Queued before the command runs, because the command does not return while the modal editor
    // is open; the timer fires in the editor's own event loop.
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<CEditWaypointsDlg*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        seen = true;
        // Becomes null when the dialog is destroyed. The delayed check below may run long after
        // that and must not touch a dead dialog.
        QPointer<QDialog> guard(dialog);
        act(*dialog);
        // Holds the guard by value, since this timer can outlive both the function around it and
        // RunEditor itself.
        QTimer::singleShot(5000, [guard] {
            if (guard && guard->isVisible()) {
                ADD_FAILURE() << "the editor was left open";
                guard->reject();
            }
        });
    });
    // Returns only after the editor has closed, so act has run by then and whatever it captured by
    // reference is still alive.
    EXPECT_TRUE(frame.RunCommand(cmd::EditWaypoints));
    EXPECT_TRUE(seen);
}

// Finds the field by its object name, which has to exist in the dialog: the result is used without
// a check.
QString Field(QDialog& dialog, const char* name) { return dialog.findChild<QLineEdit*>(name)->text(); }
void Click(QDialog& dialog, const char* name) { dialog.findChild<QPushButton*>(name)->click(); }

// Makes the head of the list the target through Select Waypoint.
void TargetTheHead(CMainFrame& frame)
{
    // As in RunEditor, the answer is queued first and given from inside the modal dialog's event
    // loop.
    QTimer::singleShot(0, [] {
        QWidget* dialog = QApplication::activeModalWidget();
        ASSERT_NE(dialog, nullptr);
        auto* list = dialog->findChild<QTreeWidget*>("waypointList");
        list->setCurrentItem(list->topLevelItem(0));
        dialog->findChild<QPushButton*>("ok")->click();
    });
    frame.RunCommand(cmd::SelectWaypoint);
}

// A file that cannot be opened reads as empty, so a caller comparing contents should first make
// sure that it got some bytes.
QByteArray FileBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

TEST(EditWaypointsCommand, ProposesTheMapCursorElseTheFixElseZero)
{
    CMainFrame frame;
    // Fixes the format to degrees and minutes, on which the texts expected below depend.
    frame.RunCommand(cmd::CoordDDMM);
    // Neither map nor fix: 0/0 in the user's format.
    RunEditor(frame, [](QDialog& d) {
        EXPECT_EQ(Field(d, "latitude"), "0000.0000");
        EXPECT_EQ(Field(d, "longitude"), "0000.0000");
        EXPECT_EQ(Field(d, "name"), "NewWayPoint");
        d.reject();
    });

    frame.OnLine(Sentence("GPGGA,123519,4807.038,N,01131.002,W,1,08,0.9,545.4,M,46.9,M,,"));
    RunEditor(frame, [](QDialog& d) {
        EXPECT_EQ(Field(d, "latitude"), "4807.0380");
        // The field shows the longitude without a sign or the sentence's leading zero; the
        // hemisphere is in the box beside it.
        EXPECT_EQ(Field(d, "longitude"), "1131.0020");
        EXPECT_EQ(d.findChild<QComboBox*>("eastWest")->currentText(), "West");
        d.reject();
    });

    // The map answers only while it has a calibrated map on show; then its cursor wins.
    bool mapShown = true;
    // The source is asked anew each time the editor opens. It captures mapShown by reference, so
    // changing the variable is enough to switch the map off later.
    frame.Waypoints().SetMapCursorSource([&mapShown](CPosition& position) {
        if (!mapShown) return false;
        // Longitude comes first: the latitude is -33.75, which is 33 degrees 45 minutes south,
        // hence 3345.0000 and South below.
        position = CPosition(-70.5, -33.75, 0.0);
        return true;
    });
    RunEditor(frame, [](QDialog& d) {
        EXPECT_EQ(Field(d, "latitude"), "3345.0000");
        EXPECT_EQ(d.findChild<QComboBox*>("northSouth")->currentText(), "South");
        d.reject();
    });
    mapShown = false;
    RunEditor(frame, [](QDialog& d) {
        // With the map silent, the fix received earlier is proposed again; the map's answer has
        // not replaced it.
        EXPECT_EQ(Field(d, "latitude"), "4807.0380");
        d.reject();
    });

    // A fix lost: back to 0/0.
    frame.OnLine(Sentence("GPGGA,123520,4807.038,N,01131.002,W,0,00,,,M,,M,,"));
    // The last sentence still carried coordinates, but with fix quality 0, so they must not be
    // proposed.
    RunEditor(frame, [](QDialog& d) {
        EXPECT_EQ(Field(d, "latitude"), "0000.0000");
        d.reject();
    });
}

TEST(EditWaypointsCommand, CancelAfterChangesLeavesDatabaseAndTargetAlone)
{
    CMainFrame frame;
    CWaypointController& waypoints = frame.Waypoints();
    // Writes the database first, so that there is a file whose bytes can be compared after Cancel.
    ASSERT_TRUE(waypoints.Save());
    const QString database = platform::DataFile(kWaypointsFileName);
    const QByteArray before = FileBytes(database);
    ASSERT_FALSE(before.isEmpty());
    const std::size_t count = waypoints.Store().List().size();
    TargetTheHead(frame);
    const CWaypoint* target = waypoints.Store().Target();
    ASSERT_NE(target, nullptr);

    RunEditor(frame, [](QDialog& d) {
        Click(d, "add");
        Click(d, "add");
        auto* list = d.findChild<QTreeView*>("waypointList");
        // Two additions and one removal leave the editor one entry longer than the store, so the
        // size check below would notice if the edits got through.
        list->setCurrentIndex(list->model()->index(3, 0));
        Click(d, "remove");
        Click(d, "cancel");
    });
    EXPECT_EQ(waypoints.Store().List().size(), count);
    // Compares addresses, not names: the target must be the very same object, which a list rebuilt
    // with equal entries would not give.
    EXPECT_EQ(waypoints.Store().Target(), target);
    EXPECT_EQ(FileBytes(database), before);
    EXPECT_TRUE(Seams().messages.empty());
}

// Told of the editor's OK as the map's overlay is.
class CObserver : public IWaypointObserver {
public:
    // Counts the calls instead of setting a flag, so that a second notice for one OK fails the
    // test too.
    void WaypointsChanged() override { ++changes; }
    void TargetChanged() override { ++targets; }
    int changes = 0;
    int targets = 0;
};

TEST(EditWaypointsCommand, OkReplacesTheListClearsTheTargetAndSaves)
{
    CMainFrame frame;
    CWaypointController& waypoints = frame.Waypoints();
    // A copy, because OK replaces the store's list and a reference would then show the new one.
    const CWaypointList capitals = waypoints.Store().List();
    TargetTheHead(frame);
    ASSERT_NE(waypoints.Store().Target(), nullptr);
    CObserver observer;
    waypoints.Store().AddObserver(&observer);

    RunEditor(frame, [](QDialog& d) {
        auto* name = d.findChild<QLineEdit*>("name");
        // Selects the proposed text so that typing replaces it instead of adding to it.
        name->selectAll();
        QTest::keyClicks(name, "Harbour");
        auto* latitude = d.findChild<QLineEdit*>("latitude");
        latitude->selectAll();
        QTest::keyClicks(latitude, "54.5");
        Click(d, "add");
        Click(d, "ok");
    });
    // The observer is a local object and is destroyed before the frame, so the store has to let go
    // of it first.
    waypoints.Store().RemoveObserver(&observer);

    ASSERT_EQ(waypoints.Store().List().size(), capitals.size() + 1);
    EXPECT_EQ(waypoints.Store().List().front().m_strName, "Harbour");
    // The target is cleared although its waypoint is still in the list, since OK replaces the list
    // as a whole.
    EXPECT_EQ(waypoints.Store().Target(), nullptr);
    EXPECT_EQ(observer.targets, 1);
    EXPECT_EQ(observer.changes, 1);
    EXPECT_TRUE(Seams().messages.empty()) << Seams().MessageTexts().join('|').toStdString();

    // The saved file reads back in the same order.
    CWaypointList saved;
    ASSERT_TRUE(ReadWaypointFile(platform::DataFile(kWaypointsFileName), saved, nullptr));
    ASSERT_EQ(saved.size(), capitals.size() + 1);
    EXPECT_EQ(saved.front().m_strName, "Harbour");
    // The latitude was typed as plain decimal degrees and has to survive both the editor and the
    // file unchanged.
    EXPECT_DOUBLE_EQ(saved.front().m_position.m_dLatitude, 54.5);
    // The test never touched the radius, so this is the value the editor proposes for a new
    // waypoint.
    EXPECT_DOUBLE_EQ(saved.front().m_dRadius, 1.5);
    // Skips the new entry at the head; the rest must be the earlier list in its old order.
    auto it = std::next(saved.begin());
    for (const CWaypoint& capital : capitals) {
        EXPECT_EQ(it->m_strName, capital.m_strName);
        ++it;
    }
}

TEST(EditWaypointsCommand, OkWithAnEmptyListSavesAnEmptyDatabase)
{
    CMainFrame frame;
    RunEditor(frame, [](QDialog& d) {
        auto* list = d.findChild<QTreeView*>("waypointList");
        // Remove works on the current row, so one is chosen here. The loop below relies on each
        // removal leaving another row current, and the guard in RunEditor starts only after act
        // has returned.
        list->setCurrentIndex(list->model()->index(0, 0));
        while (list->model()->rowCount() > 0) Click(d, "remove");
        Click(d, "ok");
    });
    EXPECT_TRUE(frame.Waypoints().Store().List().empty());
    // The count 0 alone.
    EXPECT_EQ(FileBytes(platform::DataFile(kWaypointsFileName)).size(), 2);
}

} // namespace
