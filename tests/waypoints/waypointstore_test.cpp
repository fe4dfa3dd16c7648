// The waypoint store: the target is always an element of the list or nothing, and observers hear
// of every change in an order that lets them drop their references first.
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include <string>
#include <vector>

#include "support/seams.h"
#include "waypoints/exchangefiles.h"
#include "waypoints/waypointstore.h"

namespace {

using exchangetest::Waypoint;

// TargetChanged asks the store during the call, so the event records what an observer would see at
// that moment: the store has to change its target before it tells of it. The store pointer must be
// set before the first such event.
struct Recorder : IWaypointObserver {
    const CWaypointStore* store = nullptr;
    std::vector<std::string> events;
    void WaypointsChanged() override { events.push_back("waypoints"); }
    void TargetChanged() override { events.push_back(store->Target() ? "target" : "no target"); }
};

class WaypointStore : public ::testing::Test {
protected:
    WaypointStore() : store(dir.path())
    {
        recorder.store = &store;
        store.AddObserver(&recorder);
        store.Replace(CWaypointList{Waypoint("A", 1, 1), Waypoint("B", 2, 2)});
        // The events of the set-up are dropped, so a test sees its own alone.
        recorder.events.clear();
    }
    // Uses the same path on each call and overwrites it. The file closes on return, so the import
    // that takes the path as its argument finds the whole text.
    QString WriteGpx(const QByteArray& body)
    {
        QString path = dir.filePath("in.gpx");
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("<?xml version=\"1.0\"?><gpx version=\"1.0\" creator=\"t\">" + body + "</gpx>");
        return path;
    }

    // Declared before the store, which takes its path: members are built in this order and
    // destroyed in reverse, so the folder outlives the store.
    QTemporaryDir dir;
    CWaypointStore store;
    Recorder recorder;
};

TEST_F(WaypointStore, TheTargetIsAnElementOfTheListOrNothing)
{
    // The target is known by address, not by value, which is why an equal copy is refused further
    // down.
    const CWaypoint* b = &store.List().back();
    EXPECT_TRUE(store.SetTarget(b));
    EXPECT_EQ(store.Target(), b);
    // Not in the list (a copy of an element, a waypoint of elsewhere): refused, the target stays.
    const CWaypoint copy = *b;
    EXPECT_FALSE(store.SetTarget(&copy));
    EXPECT_EQ(store.Target(), b);
    // The same target again is no change.
    EXPECT_TRUE(store.SetTarget(b));
    EXPECT_TRUE(store.SetTarget(nullptr));
    EXPECT_EQ(store.Target(), nullptr);
    EXPECT_EQ(recorder.events, (std::vector<std::string>{"target", "no target"}));
}

TEST_F(WaypointStore, ReplacingClearsTheTargetBeforeTheListGoes)
{
    store.SetTarget(&store.List().front());
    recorder.events.clear();
    store.Replace(CWaypointList{Waypoint("C", 3, 3)});
    EXPECT_EQ(store.Target(), nullptr);
    ASSERT_EQ(store.List().size(), 1u);
    // The order is the point here: observers hear of the lost target first and can let go of it
    // before they are told of the new list.
    EXPECT_EQ(recorder.events, (std::vector<std::string>{"no target", "waypoints"}));

    // Without a target only the list is told of.
    recorder.events.clear();
    store.Replace({});
    EXPECT_EQ(recorder.events, std::vector<std::string>{"waypoints"});
}

TEST_F(WaypointStore, AnImportAddsAtTheHeadAndKeepsTheTarget)
{
    const CWaypoint* b = &store.List().back();
    store.SetTarget(b);
    recorder.events.clear();

    // The file's waypoints go to the head one by one, X and then Y, so Y ends up in front of X, A
    // and B. The target is compared as a pointer: an import must not move the elements already
    // there.
    const CImportResult result = store.Import(
        WriteGpx(R"(<wpt lat="5" lon="6"><name>X</name></wpt><wpt lat="7" lon="8"><name>Y</name></wpt>)"),
        WaypointFileType::GPX);
    EXPECT_EQ(result.count, 2);
    ASSERT_EQ(store.List().size(), 4u);
    EXPECT_EQ(store.List().front().m_strName, "Y");
    EXPECT_EQ(store.Target(), b);
    EXPECT_EQ(recorder.events, std::vector<std::string>{"waypoints"});

    // A file that adds nothing changes nothing.
    recorder.events.clear();
    EXPECT_EQ(store.Import(WriteGpx("<broken"), WaypointFileType::GPX).count, 0);
    EXPECT_EQ(store.List().size(), 4u);
    EXPECT_TRUE(recorder.events.empty());
}

TEST_F(WaypointStore, SavedWaypointsLoadAgain)
{
    QString error;
    ASSERT_TRUE(store.Save(&error)) << error.toStdString();
    EXPECT_TRUE(QFile::exists(dir.filePath("Waypoints.wdb")));

    // A second store on the same folder shares nothing with the first but the file. The target is
    // not part of that file, so it starts as none.
    CWaypointStore again(dir.path());
    const CLoadResult result = again.Load();
    EXPECT_TRUE(result.ok);
    EXPECT_TRUE(result.message.isEmpty());
    ASSERT_EQ(again.List().size(), 2u);
    EXPECT_EQ(again.List().front().m_strName, "A");
    EXPECT_EQ(again.Target(), nullptr);
}

TEST_F(WaypointStore, AFirstStartFindsTheCapitals)
{
    QTemporaryDir fresh;
    CWaypointStore first(fresh.path());
    const CLoadResult result = first.Load();
    EXPECT_TRUE(result.ok);
    EXPECT_GT(first.List().size(), 150u);
    // Read where they are installed: nothing is copied into the user's folder.
    EXPECT_EQ(result.source, ShippedWorldpoints());
    EXPECT_FALSE(QFile::exists(fresh.filePath("Worldpoints.wdb")));
    EXPECT_FALSE(QFile::exists(fresh.filePath("Waypoints.wdb")));
}

// The observer takes itself off inside the call, so the store must bear a change to its observers
// while it goes through them. The second Replace shows that the removal held and that the recorder
// still hears both.
TEST_F(WaypointStore, AnObserverMayLeaveWhileItIsTold)
{
    struct Leaver : IWaypointObserver {
        CWaypointStore* store = nullptr;
        int told = 0;
        void WaypointsChanged() override
        {
            ++told;
            store->RemoveObserver(this);
        }
    } leaver;
    leaver.store = &store;
    store.AddObserver(&leaver);
    store.Replace({});
    store.Replace({});
    EXPECT_EQ(leaver.told, 1);
    EXPECT_EQ(recorder.events, (std::vector<std::string>{"waypoints", "waypoints"}));
}

} // namespace
