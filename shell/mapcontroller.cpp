/*
 * Ties the Map page to the intake, the waypoint store, the file chooser and the receiver link. The
 * constructor hands the page what it works with and watches the link for the start of a replay.
 * RegisterCommands wraps routes that are already in the router, so it has to run after the
 * controllers that added them. Disconnect undoes the intake and store wiring and must run while
 * the page still exists.
 */
#include "shell/mapcontroller.h"

#include "link/intake.h"
#include "link/receivercommand.h"
#include "maps/mapview.h"
#include "shell/childview.h"
#include "shell/commandrouter.h"
#include "shell/commands.h"
#include "shell/gpssheet.h"
#include "shell/linkcontroller.h"

CMapController::CMapController(CChildView& view, CSentenceIntake& intake, CLinkController& link,
                               CWaypointStore& store, platform::IFileChooser& chooser)
    : m_view(view), m_intake(intake), m_link(link), m_store(store)
{
    CMapView& map = Map();
    map.SetFileChooser(&chooser);
    map.SetWaypointStore(&m_store);
    m_intake.SetMap(&map);
    connect(&map, &CMapView::MapChanged, this, &CMapController::StateChanged);
    // A replay starts a trip of its own: its track must not join the points collected before.
    connect(&m_link, &CLinkController::StateChanged, this, [this] {
        // StateChanged may come several times during one replay, so only the step from false to
        // true clears the track. States false, true, true, false clear once, at the second.
        const bool replaying = m_link.Connection().m_bReplaying.load();
        if (replaying && !m_bWasReplaying) Map().ClearPendingTrack();
        m_bWasReplaying = replaying;
    });
}

CMapView& CMapController::Map() { return m_view.Map(); }

bool CMapController::MapShown() const { return m_view.Sheet().currentWidget() == &m_view.MapPage(); }

void CMapController::Load() { Map().LoadCatalogue(); }

void CMapController::Disconnect()
{
    // The intake would otherwise keep a pointer to a page that the window is about to delete.
    m_intake.SetMap(nullptr);
    Map().SetWaypointStore(nullptr);
}

void CMapController::RegisterCommands(CCommandRouter& router)
{
    // While the Map page is shown the buttons are the map's; otherwise they stay what they were.
    auto takeOver = [&](int id, const std::function<void()>& run, const std::function<bool()>& enabled) {
        // The route is copied before Add puts the new one in its place. A route registered for
        // this id later would not be seen by the wrapper.
        const CCommandRouter::Route other = router.RouteOf(id);
        // run is captured by value because the parameter refers to a temporary that is gone once
        // takeOver returns.
        router.Add(id, {[this, run, other] {
                            if (MapShown())
                                run();
                            else if (other.run)
                                other.run();
                        },
                        [this, enabled, other] {
                            // Off the Map page, a former route without an enabled function counts
                            // as enabled, and one without a run function as disabled.
                            if (MapShown()) return enabled();
                            return other.run && (!other.enabled || other.enabled());
                        },
                        other.checked});
    };
    takeOver(
        cmd::NightOrMap, [this] { Map().SelectMapDialog(); }, [] { return true; });
    takeOver(
        cmd::ZoomIn, [this] { Map().ZoomIn(); }, [this] { return Map().CanZoomIn(); });
    takeOver(
        cmd::ZoomOut, [this] { Map().ZoomOut(); }, [this] { return Map().HasImage() && Map().CanZoomOut(); });

    router.Add(cmd::HotConnect, {[this] { HotConnect(); },
                                 [this] {
                                     return CanHotConnect(m_link.SerialSettings().Chipset(),
                                                          Map().CalibratedMap() != nullptr);
                                 },
                                 {}});
}

void CMapController::HotConnect()
{
    // With the port open and no replay running, OpenPort is not called at all and the command goes
    // straight out.
    CConnectionState& connection = m_link.Connection();
    // Opening the port ends a replay; a port that will not open has been reported.
    if ((connection.m_bReplaying || !connection.m_bOpen) && !m_link.OpenPort()) return;
    CPosition position;
    // Without a position under the cursor nothing is sent, though a port opened just above stays
    // open.
    if (!Map().CursorPosition(position)) return;
    SendHotConnect(position, [this](const std::string& bytes) {
        return m_link.Link().Write(QByteArray::fromStdString(bytes));
    });
}
