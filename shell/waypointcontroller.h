// Waypoints as the window offers them: the database loaded at start, the Nav menu (import,
// export, the choice of the target), navigation to the target and the arrival message.
#pragma once

#include <QObject>
#include <QString>

#include <atomic>
#include <functional>
#include <memory>
#include <thread>

#include "geo/coordformat.h"
#include "geo/units.h"
#include "waypoints/navigation.h"
#include "waypoints/waypointstore.h"

class CCommandRouter;
class CNMEAParser;
class QWidget;

namespace platform {
class IFileChooser;
}

class CWaypointController : public QObject, public IArrivalSink {
    Q_OBJECT
public:
    // window owns the dialogs and messages; format is the coordinate format the main window
    // keeps, webAddress the product address an export names. Every reference must outlive the
    // controller.
    CWaypointController(QWidget* window, const CNMEAParser& parser, const QString& dataDir,
                        platform::IFileChooser& chooser, const CoordFormat& format, const QString& webAddress);

    // "Import LOC...", "Import GPX...", "Export...", "Select Waypoint...", "Edit Waypoints...".
    void RegisterCommands(CCommandRouter& router);

    // Stops a running import (its file is read no further) and waits for it.
    ~CWaypointController() override;

    // At start: the database, or the shipped capitals; what went wrong is said in a box.
    void Load();
    // Writes the database (safely); says so when it cannot.
    bool Save();

    // Reads and saves away from the window, so that no file can freeze the instruments; the
    // waypoints join the list on this thread, then the messages follow. While one runs, the
    // import commands are disabled and a direct call is refused with a message.
    void Import(WaypointFileType type);
    bool Importing() const { return m_importThread.joinable(); }
    void Export();
    void SelectTarget();
    // "Edit Waypoints...": the editor on a copy of the list, proposing the map's cursor, else the
    // fix, else 0/0. OK replaces the list (the target is cleared, the observers are told) and
    // saves it. Refused with a message while an import runs, whose waypoints OK would drop.
    void EditWaypoints();
    // Answers true with the position under the map's cursor while a calibrated map is current
    // and the Map page is shown; false otherwise (none set: no map to ask).
    void SetMapCursorSource(std::function<bool(CPosition&)> source) { m_mapCursorSource = std::move(source); }
    // The unit Select Waypoint shows distances in (the mileage counter's), asked each time.
    void SetDistanceUnitsSource(std::function<UnitSystem()> source) { m_unitsSource = std::move(source); }

    CWaypointStore& Store() { return m_store; }
    CNavigation& Navigation() { return m_navigation; }

    // "Waypoint reached" with the target's name, position and description.
    void OnArrival(const CWaypoint& target) override;

signals:
    // An import's waypoints were added (or it failed) and its messages were shown.
    void ImportFinished();

private:
    struct CImportDone;
    void FinishImport(const std::shared_ptr<CImportDone>& done);
    void ShowError(const QString& text);

    QWidget* m_pWindow;
    const CNMEAParser& m_parser;
    platform::IFileChooser& m_chooser;
    const CoordFormat& m_format;
    const QString& m_strWebAddress;
    CWaypointStore m_store;
    CNavigation m_navigation;
    std::thread m_importThread;
    std::atomic<bool> m_bCancelImport{false};
    std::function<bool(CPosition&)> m_mapCursorSource;
    std::function<UnitSystem()> m_unitsSource;
};
