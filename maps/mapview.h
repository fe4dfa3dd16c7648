// The "Map" page: the current map's image at a zoom, scrolled so that the cursor stays in view,
// with the GPS track, the waypoints and their arrival circles, the marker at the cursor, a line
// of bearing or coordinates at the top, the map name at the bottom and the bearing line to the
// target.
//
// The intake feeds it positions, the fix state and the reception colour (IMapSink); the window
// tells it units, coordinate format and the waypoint store. By pen: a tap moves the cursor and
// announces a waypoint under it, a stroke measures the distance along it, tap-and-hold (or a
// right click) opens the page's menu; the arrow keys move the cursor by a quarter page.
//
// Settings under "Software\Tervion\Maps" (4-byte flags, "OperationMode" the unit system,
// "MarkerColor" three 4-byte flags red, green, blue): read when the page is built, all written
// when it goes.
#pragma once

#include <QImage>
#include <QPoint>
#include <QString>
#include <QWidget>
#include <cstdint>
#include <memory>
#include <vector>

#include "geo/coordformat.h"
#include "geo/units.h"
#include "link/consumers.h"
#include "maps/mapcatalogue.h"
#include "maps/maptrack.h"
#include "maps/positionpair.h"
#include "platform/popupmenu.h"
#include "platform/timesource.h"
#include "waypoints/waypointstore.h"

class CCanvas;
class CMapOverlay;
class CWaypoint;

namespace platform {
class IFileChooser;
}

// The commands of the page's menu.
namespace mapcmd {
inline constexpr int TrackPosition = 32842;
inline constexpr int ShowCoordinates = 32841;
inline constexpr int ShowBearing = 32883;
inline constexpr int ShowTrack = 32897;
inline constexpr int ShowWaypoints = 32884;
inline constexpr int ShowMapName = 32896;
inline constexpr int MarkerRed = 32862;
inline constexpr int MarkerGreen = 32863;
inline constexpr int MarkerBlue = 32864;
inline constexpr int Reception = 32899;
inline constexpr int Outline = 32900;
inline constexpr int GotoWaypoint = 32886;
inline constexpr int LoadTrack = 32898;
inline constexpr int References = 32854;
inline constexpr int AutoSelectMap = 32843;
inline constexpr int SelectMap = 32839;
inline constexpr int AddNewMap = 32840;
} // namespace mapcmd

class CMapView : public QWidget, public IMapSink, private IWaypointObserver {
    Q_OBJECT
public:
    static constexpr int kPageWidth = 240;
    static constexpr int kPageHeight = 268;
    // Zooming in stops here (32 screen pixels for an image pixel): far beyond, screen coordinates
    // of the image would leave the range of an integer.
    static constexpr double kMinZoom = 1.0 / 32.0;

    struct CSettings {
        bool trackPosition = false;
        bool showCoordinates = false;
        bool showBearing = false;
        bool showWaypoints = true;
        bool showMapName = true;
        bool showTrack = true;
        bool autoSelectMap = false;
        bool colorCodeReception = false;
        bool outline = true;
        bool red = true;
        bool green = true;
        bool blue = false;
        UnitSystem units = US_METRIC;
    };

    // dataDir holds the catalogue (MapInfo.tdb, else the shipped Worldmap.tdb). Reads the
    // settings; the hold of tap-and-hold is timed on time's clock.
    explicit CMapView(const QString& dataDir, QWidget* parent = nullptr,
                      platform::ITimeSource& time = platform::RealTime());
    // Writes the settings.
    ~CMapView() override;

    // --- what the window connects ---
    // The waypoints to draw and tap, and the target; nullptr for none. The store must outlive the
    // page or be replaced first.
    void SetWaypointStore(CWaypointStore* store);
    // Asks for map images and track files; it must outlive the page.
    void SetFileChooser(platform::IFileChooser* chooser) { m_pChooser = chooser; }
    // At page creation: reads the catalogue (what went wrong is said in a box) and shows its first
    // map.
    void LoadCatalogue();
    // Writes the catalogue (safely); says so when it cannot.
    bool SaveCatalogue();

    // --- IMapSink ---
    void SetPosition(const CPosition& position) override;
    // Losing the fix ends the line: the track does not join across the gap.
    void SetFixValid(bool valid) override;
    void SetReception(double usedShare) override;
    bool ColorCodeReception() const override { return m_settings.colorCodeReception; }
    void SetHeadingField(double course) override { m_dHeading = course; }
    void SetBearingField(double bearing) override { m_dBearing = bearing; }

    void SetUnits(UnitSystem units);
    void SetCoordFormat(CoordFormat format);
    // Night: the finished map multiplied by a dark red, at whatever scale it is drawn.
    void SetNightTint(bool on);
    bool NightTint() const { return m_bNightTint; }

    // --- zoom, the toolbar's buttons while the page is shown ---
    void ZoomIn();
    void ZoomOut();
    bool CanZoomIn() const { return HasImage() && m_dZoom * kZoomStep >= kMinZoom; }
    bool CanZoomOut() const;
    bool HasImage() const { return !m_image.isNull(); }

    // Loads an image as the page's map (the catalogue is not changed). A file that cannot be
    // loaded is said ("Failed to load mapfile." and why); the page then shows no image.
    bool LoadMapImage(const QString& path);
    // The image of a file, or a null image and the reason ready for the user.
    static QImage ReadMapImage(const QString& path, QString* reason);

    // --- the menu's commands ---
    std::vector<platform::PopupItem> MenuItems() const;
    void RunCommand(int id);
    void ShowContextMenu(QPoint globalPos);
    // "Select Map...", also the toolbar's map button.
    void SelectMapDialog();
    // "References...".
    void ReferencesDialog();
    // "Add New Map...".
    void AddNewMap();
    // "Load Track...": asks for a log, then LoadTrackFile.
    void LoadTrack();
    bool LoadTrackFile(const QString& path);
    void GotoWaypoint();

    // --- pen and keys (the mouse and key events come here) ---
    void PenDown(QPoint point);
    void PenMove(QPoint point);
    void PenUp(QPoint point);
    // An arrow key; other keys do nothing.
    void Key(int key);

    // --- state ---
    const CSettings& Settings() const { return m_settings; }
    CMapCatalogue& Catalogue() { return m_catalogue; }
    const CMapCatalogue& Catalogue() const { return m_catalogue; }
    // The current map when it is calibrated.
    const CMapInfo* CalibratedMap() const;
    QPoint Cursor() const { return m_cursor; }
    void SetCursor(QPoint cursor);
    // The position under the cursor, on a calibrated map (Hot Connect, a new waypoint).
    bool CursorPosition(CPosition& position) const;
    QPoint Origin() const { return m_origin; }
    double Zoom() const { return m_dZoom; }
    QSize ImageSize() const { return m_image.size(); }
    const CPositionPair& GPSPair() const { return m_gpsPair; }
    std::uint32_t MarkerColour() const { return m_nMarkerColour; }
    double Bearing() const { return m_dBearing; }
    double Heading() const { return m_dHeading; }
    UnitSystem Units() const { return m_settings.units; }
    CoordFormat CoordinateFormat() const { return m_nCoordFormat; }
    const CTrackPointList& PendingTrack() const { return m_pending; }
    void ClearPendingTrack() { m_pending.clear(); }
    const CMapOverlay* TrackOverlay() const { return m_pTrack.get(); }
    const CMapOverlay* WaypointOverlay() const { return m_pWaypoints.get(); }
    // The waypoints were edited: their layer is drawn again at the next paint.
    void MarkWaypointsDirty();
    bool Measuring() const { return m_bMeasuring; }

    // Screen and image coordinates at the current origin and zoom.
    QPoint ToScreen(QPoint pixel) const;
    QPoint ToImage(QPoint screen) const;

    // The page as it is painted, at the given device pixel ratio (0: the widget's own). Draws the
    // track that came since the last paint onto its layer, as a paint does.
    QImage Render(qreal dpr = 0.0);
    // The texts of the top line and the bottom, as the next paint writes them (empty: none).
    QString TopLineText();
    QString MapNameText() const;

signals:
    // The current map or its image changed (the toolbar's zoom and Hot Connect follow it).
    void MapChanged();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    static constexpr double kZoomStep = 0.7071067811865476; // sqrt(0.5)

    void ReadSettings();
    void WriteSettings() const;
    void MarkerFromFlags();
    void RecomputeOrigin();
    // Shows the current map's image (none when no map is current) and tells the window.
    void LoadCurrentImage();
    void InstallImage(QImage image);
    void Compose(CCanvas& canvas);
    void DrawPendingTrack();
    void DrawWaypoints();
    void DrawTopLine(CCanvas& canvas);
    void DrawMarker(CCanvas& canvas) const;
    QString BearingText(bool& haveLine, QPoint& lineEnd);
    void ShowDistance(QPoint penUp);
    void TapTest();
    const CWaypoint* Target() const { return m_pStore ? m_pStore->Target() : nullptr; }
    void ShowError(const QString& text);
    void OnHoldTimer();

    // IWaypointObserver
    void WaypointsChanged() override;
    void TargetChanged() override;

    CSettings m_settings;
    CoordFormat m_nCoordFormat = CF_DD_DDDDDD;
    CMapCatalogue m_catalogue;
    QImage m_image;
    QPoint m_cursor;
    QPoint m_origin;
    double m_dZoom = 1.0;
    CPositionPair m_gpsPair;
    bool m_bFixValid = false;
    double m_dHeading = -1.0;
    double m_dBearing = 0.0;
    std::uint32_t m_nMarkerColour = 0xFFFF00;

    std::unique_ptr<CMapOverlay> m_pTrack;
    bool m_bTrackToClear = false;
    CTrackPointList m_pending;
    std::unique_ptr<CMapOverlay> m_pWaypoints;
    bool m_bWaypointsDirty = false;

    CWaypointStore* m_pStore = nullptr;
    platform::IFileChooser* m_pChooser = nullptr;

    // Pen state.
    QPoint m_penDown;
    std::vector<QPoint> m_trail;
    bool m_bMeasuring = false;
    bool m_bNightTint = false;
    bool m_bMenuShown = false;
    bool m_bPressed = false;
    const CWaypoint* m_pLastAnnounced = nullptr; // forgotten whenever the waypoints change
    std::unique_ptr<platform::ITimer> m_pHoldTimer;
};
