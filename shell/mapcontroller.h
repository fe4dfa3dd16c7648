// The map as the window offers it: the Map page fed by the intake and the waypoint store, the
// catalogue read at start, the toolbar's zoom and map buttons while the Map page is shown, and
// "Hot Connect", which starts the receiver from the position under the map's cursor.
#pragma once

#include <QObject>

class CChildView;
class CCommandRouter;
class CLinkController;
class CMapView;
class CSentenceIntake;
class CWaypointStore;

namespace platform {
class IFileChooser;
}

class CMapController : public QObject {
    Q_OBJECT
public:
    // Every reference must outlive the controller; the page is connected to the intake, the
    // store and the chooser here. Disconnect() before the page goes.
    CMapController(CChildView& view, CSentenceIntake& intake, CLinkController& link, CWaypointStore& store,
                   platform::IFileChooser& chooser);

    // Takes the zoom and map buttons over while the Map page is shown (register after the
    // dashboard, whose buttons they are otherwise), and adds "Hot Connect".
    void RegisterCommands(CCommandRouter& router);

    // At start: the catalogue (MapInfo.tdb, else the shipped world map) and its first map.
    void Load();
    // The page is going: nothing feeds it any more.
    void Disconnect();

    CMapView& Map();
    bool MapShown() const;
    // "Hot Connect": opens the port when it is closed or replaying, then sends the receiver the
    // position under the map's cursor.
    void HotConnect();

signals:
    // Something the toolbar shows changed (the map's image, its calibration).
    void StateChanged();

private:
    CChildView& m_view;
    CSentenceIntake& m_intake;
    CLinkController& m_link;
    CWaypointStore& m_store;
    bool m_bWasReplaying = false;
};
