// The waypoint editor with the shipped capitals (194) and with an imported file of 10,000:
// opening it (building, the first layout and paint) and scrolling its list a page at a time.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QScrollBar>
#include <QTreeView>

#include <cmath>

#include "waypoints/editwaypointsdlg.h"

namespace {

CWaypointList Waypoints(int count)
{
    CWaypointList list;
    for (int i = 0; i < count; ++i) {
        CWaypoint w;
        w.m_strName = QStringLiteral("Waypoint %1 of an imported track").arg(i);
        // The steps fold back into range, longitude from -180 up to 180 and latitude from -80 up
        // to 80, which stays inside the band UTM covers. Waypoint 1000 lands at longitude 370 -
        // 360 - 180 = -170 and latitude 110 - 80 = 30.
        w.m_position = CPosition(std::fmod(i * 0.37, 360.0) - 180.0, std::fmod(i * 0.11, 160.0) - 80.0, 0.0);
        w.m_strDescription = QStringLiteral("cache %1").arg(i);
        list.push_back(w);
    }
    return list;
}

void BM_EditWaypointsOpen(benchmark::State& state)
{
    const CWaypointList list = Waypoints(static_cast<int>(state.range(0)));
    const CoordFormat format = state.range(1) ? CF_UTM : CF_DD_DDDDDD;
    for (auto _ : state) {
        // The dialog is built and destroyed inside the loop, so both count towards the time; the
        // waypoint list is made once outside it.
        CEditWaypointsDlg dialog(list, format);
        dialog.ShowPosition(CPosition(11.5, 48.1, 0.0));
        dialog.show();
        // repaint draws at once instead of queuing, and processEvents then works off the events
        // still pending, so the first display falls within the iteration.
        dialog.repaint();
        QApplication::processEvents();
        benchmark::DoNotOptimize(dialog.Count());
    }
}
BENCHMARK(BM_EditWaypointsOpen)
    ->ArgNames({"waypoints", "utm"})
    ->ArgsProduct({{194, 10000}, {0, 1}})
    ->Unit(benchmark::kMillisecond);

void BM_EditWaypointsScrollPage(benchmark::State& state)
{
    CEditWaypointsDlg dialog(Waypoints(static_cast<int>(state.range(0))), CF_UTM);
    dialog.show();
    QApplication::processEvents();
    auto* list = dialog.findChild<QTreeView*>("waypointList");
    QScrollBar* bar = list->verticalScrollBar();
    for (auto _ : state) {
        int next = bar->value() + bar->pageStep();
        // Wrapping to the top keeps each iteration moving the list; at the maximum, setValue would
        // change nothing.
        if (next > bar->maximum()) next = 0;
        bar->setValue(next);
        list->viewport()->repaint();
    }
}
BENCHMARK(BM_EditWaypointsScrollPage)->ArgName("waypoints")->Arg(194)->Arg(10000)->Unit(benchmark::kMicrosecond);

} // namespace
