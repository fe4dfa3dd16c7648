/*
 * Shows a raster map with track, waypoints, bearing and position marker, and handles pen, keys and
 * menu for it. Positions, settings and input change the cursor, zoom or pending track points and
 * then ask for a repaint; painting composes the whole view afresh. The cursor is kept in image
 * pixels, and the origin of the visible part is derived from it, so RecomputeOrigin has to follow
 * a change of cursor, zoom, size or image. Track and waypoints live in layers as large as the
 * image, which are brought up to date during painting and replaced with the image.
 */
#include "maps/mapview.h"

#include <QFileInfo>
#include <QImageReader>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>

#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <fstream>
#include <string>

#include "geo/distance.h"
#include "maps/mapoverlay.h"
#include "maps/referencepointsdlg.h"
#include "maps/selectmapdlg.h"
#include "platform/canvas.h"
#include "platform/filechooser.h"
#include "platform/messagebox.h"
#include "platform/registrykey.h"
#include "platform/waitcursor.h"
#include "waypoints/navigation.h"

namespace {

const QString kMapsKey = QStringLiteral("Software\\Tervion\\Maps");
const char kFailedToLoad[] = "Failed to load mapfile.";

// A press held this long without moving opens the menu.
constexpr std::chrono::milliseconds kHold{500};
// How far a held press may wander (logical pixels) and still count as held.
constexpr int kHoldSlop = 6;

constexpr std::uint32_t kRed = 0xFF0000;
constexpr std::uint32_t kYellow = 0xFFFF00;
// The night multiplier of the map (the dark red of the night scheme).
const QColor kNightInk(0x98, 0x20, 0x0c);

QColor Colour(std::uint32_t rgb) { return QColor::fromRgb(static_cast<QRgb>(rgb | 0xFF000000u)); }

// A double screen or image coordinate as an int, truncated toward zero and kept in range.
int Trunc(double value)
{
    // NaN is the one value unequal to itself. Converting it to int would be undefined behaviour,
    // so it becomes 0.
    if (!(value == value)) return 0;
    // Half the int range leaves room to add or subtract another coordinate without overflow.
    // Truncation goes toward zero on both sides: 2.7 becomes 2 and -2.7 becomes -2.
    return static_cast<int>(
        std::clamp(std::trunc(value), static_cast<double>(INT_MIN / 2), static_cast<double>(INT_MAX / 2)));
}

// Bytes of memory the program may still take: what the system reports as available, else the
// physical memory.
qint64 AvailableMemory()
{
    std::ifstream meminfo("/proc/meminfo");
    std::string line;
    // The label is 13 characters long and the kernel gives the figure in kB. stoll skips the
    // blanks before the number and stops at the unit, so a figure of 2000 yields 2048000 bytes.
    while (std::getline(meminfo, line))
        if (line.rfind("MemAvailable:", 0) == 0) return std::stoll(line.substr(13)) * 1024;
    const long pages = sysconf(_SC_PHYS_PAGES);
    const long size = sysconf(_SC_PAGESIZE);
    // Physical memory is pages times page size. If the system reports neither, 2 GiB is assumed.
    return pages > 0 && size > 0 ? static_cast<qint64>(pages) * size : qint64(1) << 31;
}

// Qt refuses images above 256 MB by default; a map may be as large as the machine can hold.
void LiftAllocationLimit()
{
    // The static initialiser runs once, on the first image read; later calls cost nothing. The
    // limit applies to the whole program and is given in megabytes, and the clamp keeps a small
    // machine from getting less than the default.
    static const bool lifted = [] {
        const long pages = sysconf(_SC_PHYS_PAGES);
        const long size = sysconf(_SC_PAGESIZE);
        const qint64 megabytes = pages > 0 && size > 0 ? static_cast<qint64>(pages) * size / (qint64{1024} * 1024)
                                                       : 4096;
        QImageReader::setAllocationLimit(static_cast<int>(std::clamp<qint64>(megabytes, 256, INT_MAX)));
        return true;
    }();
    (void)lifted;
}

// What the image readers complain about while reading: a JPEG cut short decodes with a warning
// only, and grey where the data ended.
QStringList* g_pReaderWarnings = nullptr;
// The handler that was active before a read. ReadMapImage sets it and puts it back afterwards, and
// CollectWarnings passes on to it whatever it does not keep.
QtMessageHandler g_previousHandler = nullptr;
void CollectWarnings(QtMsgType type, const QMessageLogContext& context, const QString& text)
{
    // Qt's message handler is process-wide, so while an image is read this also receives messages
    // that have nothing to do with it. Debug, critical and other types therefore go on to the
    // previous handler.
    if (g_pReaderWarnings && type == QtWarningMsg) {
        g_pReaderWarnings->append(text);
        return;
    }
    if (g_previousHandler) g_previousHandler(type, context, text);
}

// Matches the wording of the image libraries. A warning without one of these phrases does not make
// ReadMapImage refuse the picture.
bool MeansTruncated(const QString& warning)
{
    return warning.contains(QLatin1String("Premature end"), Qt::CaseInsensitive) ||
           warning.contains(QLatin1String("truncated"), Qt::CaseInsensitive) ||
           warning.contains(QLatin1String("Read Error"), Qt::CaseInsensitive) ||
           warning.contains(QLatin1String("Not enough image data"), Qt::CaseInsensitive);
}

} // namespace

// The settings are read before MarkerFromFlags, which builds the marker colour from them. No map
// is loaded here: the view stays white until LoadCatalogue or another loading call installs an
// image.
CMapView::CMapView(const QString& dataDir, QWidget* parent, platform::ITimeSource& time)
    : QWidget(parent), m_catalogue(dataDir), m_pHoldTimer(time.CreateTimer([this] { OnHoldTimer(); }))
{
    setObjectName("mapPage");
    // Every pixel comes from the composed image: nothing is erased before a paint.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAttribute(Qt::WA_NoSystemBackground);
    setFocusPolicy(Qt::StrongFocus);
    resize(kPageWidth, kPageHeight);
    ReadSettings();
    MarkerFromFlags();
}

CMapView::~CMapView()
{
    // The store is not owned. It has to outlive the view, or be detached with
    // SetWaypointStore(nullptr) before it goes, because this call still reaches it.
    if (m_pStore) m_pStore->RemoveObserver(this);
    WriteSettings();
}

// --- settings ---

void CMapView::ReadSettings()
{
    CRegistryKey key(kMapsKey, false);
    // Without a stored key, as at the first start, the defaults of m_settings stay in force.
    if (!key.IsOpen()) return;
    CSettings& s = m_settings;
    key.ReadFlag("TrackPosition", s.trackPosition);
    key.ReadFlag("ShowCoordinates", s.showCoordinates);
    key.ReadFlag("ShowBearing", s.showBearing);
    key.ReadFlag("ShowWaypoints", s.showWaypoints);
    key.ReadFlag("ShowMapName", s.showMapName);
    key.ReadFlag("ShowTrack", s.showTrack);
    key.ReadFlag("AutoSelectMap", s.autoSelectMap);
    int mode = s.units;
    // A number outside the known unit systems is ignored and the present one stays, so the cast
    // cannot produce an invalid enumerator.
    if (key.Read("OperationMode", mode) && mode >= US_METRIC && mode <= US_NAUTIC)
        s.units = static_cast<UnitSystem>(mode);
    key.ReadFlag("ColorCodeReception", s.colorCodeReception);
    key.ReadFlag("Outline", s.outline);
    // The three colour parts are stored as one array of flags, not as intensities: a nonzero part
    // switches that channel fully on.
    std::int32_t colour[3] = {s.red, s.green, s.blue};
    if (key.Read("MarkerColor", colour)) {
        s.red = colour[0] != 0;
        s.green = colour[1] != 0;
        s.blue = colour[2] != 0;
    }
}

void CMapView::WriteSettings() const
{
    CRegistryKey key(kMapsKey, true);
    const CSettings& s = m_settings;
    key.WriteFlag("TrackPosition", s.trackPosition);
    key.WriteFlag("ShowCoordinates", s.showCoordinates);
    key.WriteFlag("ShowBearing", s.showBearing);
    key.WriteFlag("ShowWaypoints", s.showWaypoints);
    key.WriteFlag("ShowMapName", s.showMapName);
    key.WriteFlag("ShowTrack", s.showTrack);
    key.WriteFlag("AutoSelectMap", s.autoSelectMap);
    key.Write("OperationMode", static_cast<std::int32_t>(s.units));
    key.WriteFlag("ColorCodeReception", s.colorCodeReception);
    key.WriteFlag("Outline", s.outline);
    const std::int32_t colour[3] = {s.red, s.green, s.blue};
    key.Write("MarkerColor", colour);
}

// Each flag contributes a full channel, so red and green together give FFFF00 and no flag gives
// black. A reception colour set earlier is overwritten.
void CMapView::MarkerFromFlags()
{
    m_nMarkerColour = (m_settings.red ? 0xFF0000u : 0u) | (m_settings.green ? 0x00FF00u : 0u) |
                      (m_settings.blue ? 0x0000FFu : 0u);
}

// --- wiring ---

void CMapView::SetWaypointStore(CWaypointStore* store)
{
    // Leaving the old store first keeps the view from being told about a list it no longer draws.
    // Null is accepted and empties the waypoint layer at the next paint.
    if (m_pStore) m_pStore->RemoveObserver(this);
    m_pStore = store;
    if (m_pStore) m_pStore->AddObserver(this);
    WaypointsChanged();
}

void CMapView::WaypointsChanged()
{
    // The pointer refers to an element of the store's list, which may have moved or gone after a
    // change. Kept, it could match a different waypoint at the same address and suppress its
    // message.
    m_pLastAnnounced = nullptr;
    MarkWaypointsDirty();
}

void CMapView::TargetChanged()
{
    // The target shows up in the bearing text and line alone, and both are worked out during
    // painting, so a repaint is enough and the waypoint layer stays valid.
    if (m_settings.showBearing) update();
}

void CMapView::MarkWaypointsDirty()
{
    // Marking is cheap and may happen many times in a row; Compose redraws the layer once at the
    // next paint.
    m_bWaypointsDirty = true;
    update();
}

void CMapView::LoadCatalogue()
{
    const CMapLoadResult result = m_catalogue.Load();
    // A message does not stop the loading: whatever map the catalogue then has as current is still
    // shown.
    if (!result.message.isEmpty()) ShowError(result.message);
    LoadCurrentImage();
}

bool CMapView::SaveCatalogue()
{
    QString error;
    if (m_catalogue.Save(&error)) return true;
    ShowError(error.isEmpty() ? QString::fromLatin1(kUnableToOpenMapDatabase) : error);
    return false;
}

// Brings the view in line with the catalogue's current map. With no current map the old image is
// removed; when the file cannot be read, LoadMapImage has already emptied the view and reported
// the reason.
void CMapView::LoadCurrentImage()
{
    if (const CMapInfo* map = m_catalogue.Current()) {
        if (LoadMapImage(m_catalogue.ImagePath(*map))) {
            // The record's centre, as the catalogue knows the map.
            m_cursor = QPoint(map->m_nWidth / 2, map->m_nHeight / 2);
            RecomputeOrigin();
        }
    } else {
        InstallImage(QImage());
    }
    emit MapChanged();
    update();
}

// --- the intake ---

void CMapView::SetPosition(const CPosition& position)
{
    // Stored before the map is looked at, so the references dialog can offer the latest position
    // even while the map is still uncalibrated.
    m_gpsPair.m_position = position;
    const CMapInfo* map = CalibratedMap();
    if (!map) return;
    // True means that the catalogue switched to another map. Its image must be loaded before the
    // position is converted, and the map pointer fetched again, since the old one belongs to the
    // previous map.
    if (m_catalogue.UpdatePosition(position, m_settings.trackPosition, m_settings.autoSelectMap)) {
        LoadCurrentImage();
        map = CalibratedMap();
        if (!map) return;
    }
    QPoint pixel;
    // A receiver reports far more often than the position moves by a pixel. Comparing with the
    // last pixel keeps standing still from filling the pending list and causing repaints.
    if (map->GeoToPixel(position, pixel) && pixel != m_gpsPair.m_point) {
        m_gpsPair.m_point = pixel;
        // The colour is taken at this moment, so a later change of reception colours the points
        // that follow and not this one. The point joins its predecessor, if m_pending still holds
        // one.
        m_pending.push_back({pixel, m_nMarkerColour, false});
        update();
    }
    // The cursor can differ even when the pixel is unchanged, for instance after the user tapped
    // elsewhere; tracking pulls it back with the next position.
    if (m_settings.trackPosition && m_cursor != m_gpsPair.m_point) {
        m_cursor = m_gpsPair.m_point;
        RecomputeOrigin();
        update();
    }
}

void CMapView::SetFixValid(bool valid)
{
    m_bFixValid = valid;
    // The last pending point is where the next segment would begin. Dropping it keeps the track
    // from running straight across the time without a fix.
    if (!valid) m_pending.clear();
}

void CMapView::SetReception(double usedShare)
{
    // Affects the marker and the track points added from now on. Segments already in the track
    // layer keep their colour.
    m_nMarkerColour = QualityColour(usedShare);
    update();
}

void CMapView::SetUnits(UnitSystem units)
{
    if (units < US_METRIC || units > US_NAUTIC) return;
    m_settings.units = units;
    if (m_settings.showBearing && Target()) update();
}

void CMapView::SetCoordFormat(CoordFormat format)
{
    m_nCoordFormat = format;
    if (m_settings.showCoordinates && CalibratedMap()) update();
}

// Null both without a current map and with one that lacks calibration, so callers that need
// coordinates have a single test to make.
const CMapInfo* CMapView::CalibratedMap() const
{
    const CMapInfo* map = m_catalogue.Current();
    return map && map->IsCalibrated() ? map : nullptr;
}

bool CMapView::CursorPosition(CPosition& position) const
{
    const CMapInfo* map = CalibratedMap();
    return map && map->PixelToGeo(m_cursor, position);
}

void CMapView::SetCursor(QPoint cursor)
{
    m_cursor = cursor;
    RecomputeOrigin();
    update();
}

// --- geometry and zoom ---

void CMapView::RecomputeOrigin()
{
    // Works on one axis: v is the visible length in image pixels and h half of it. With 240 screen
    // pixels, zoom 2 and an image of 1000, v is 480 and h 240. Cursor 600 is centred with origin
    // 360, cursor 100 gives origin 0, and cursor 900 stops at 520 so that the view ends at the
    // image's edge.
    auto axis = [this](int client, int imageSize, int cursor) {
        const double v = client * m_dZoom;
        const double h = v * 0.5;
        if (cursor > h) return cursor < imageSize - h ? cursor - Trunc(h) : imageSize - Trunc(v);
        return 0;
    };
    m_origin = QPoint(axis(width(), m_image.width(), m_cursor.x()), axis(height(), m_image.height(), m_cursor.y()));
}

QPoint CMapView::ToScreen(QPoint pixel) const
{
    // m_dZoom counts image pixels per screen pixel, so going to the screen divides by it. At zoom
    // 2 and origin 360, image pixel 600 lands at screen 120, and ToImage leads from 120 back to
    // 600.
    const double scale = 1.0 / m_dZoom;
    return QPoint(Trunc((pixel.x() - m_origin.x()) * scale), Trunc((pixel.y() - m_origin.y()) * scale));
}

QPoint CMapView::ToImage(QPoint screen) const
{
    // Truncation comes before the origin is added. The result depends on the current origin, so a
    // screen point must be converted before RecomputeOrigin moves the view.
    return QPoint(m_origin.x() + Trunc(screen.x() * m_dZoom), m_origin.y() + Trunc(screen.y() * m_dZoom));
}

void CMapView::ZoomIn()
{
    // A smaller zoom value means a larger picture, so zooming in multiplies by the step and stops
    // before falling under the minimum.
    if (m_dZoom * kZoomStep < kMinZoom) return;
    m_dZoom *= kZoomStep;
    // Within 0.1 of natural size the value snaps to exactly 1. Repeated multiplying and dividing
    // would otherwise leave something like 0.9999, and the map would be resampled for nothing.
    if ((m_dZoom - 1.0) * (m_dZoom - 1.0) < 0.01) m_dZoom = 1.0;
    RecomputeOrigin();
    update();
}

void CMapView::ZoomOut()
{
    // No limit is applied here; CanZoomOut is the test that tells whether the map is still large
    // enough for another step.
    m_dZoom /= kZoomStep;
    if ((m_dZoom - 1.0) * (m_dZoom - 1.0) < 0.01) m_dZoom = 1.0;
    RecomputeOrigin();
    update();
}

bool CMapView::CanZoomOut() const
{
    const CMapInfo* map = m_catalogue.Current();
    // The map must cover more than 240 screen pixels both ways at the present zoom. A side of 1000
    // passes at zoom 4 with 250 and fails at zoom 5 with 200.
    return HasImage() && map && map->m_nWidth / m_dZoom > 240.0 && map->m_nHeight / m_dZoom > 240.0;
}

void CMapView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // The visible part depends on the widget's size, so the same cursor needs a new origin.
    RecomputeOrigin();
}

// --- the image ---

QImage CMapView::ReadMapImage(const QString& path, QString* reason)
{
    LiftAllocationLimit();
    auto fail = [&](const QString& why) {
        if (reason) *reason = why;
        return QImage();
    };
    // A name ending in lower-case "bmp" is a device-independent bitmap; anything else is
    // recognised by its content.
    QImageReader reader(path, path.endsWith(QLatin1String("bmp")) ? QByteArray("bmp") : QByteArray());
    if (!reader.canRead()) {
        // canRead is false for a missing file as well as for an unknown format; asking for
        // existence separates the two messages.
        if (!QFileInfo::exists(path)) return fail(QStringLiteral("%1: no such file.").arg(path));
        return fail(QStringLiteral("%1 is no image of a kind this program reads.").arg(QFileInfo(path).fileName()));
    }
    const QSize size = reader.size();
    // Not every format tells its size before decoding. In that case the memory check is skipped
    // and a failed read reports the problem.
    if (size.isValid()) {
        // Four bytes per pixel, as in the formats used below, counted in 64 bits because the
        // product can exceed an int. A map of 20000 x 10000 needs 800000000 bytes, shown as 762
        // MB.
        const qint64 needed = static_cast<qint64>(size.width()) * size.height() * 4;
        const qint64 available = AvailableMemory();
        if (needed > available)
            return fail(QStringLiteral("The image of %1 x %2 pixels needs %3 MB; %4 MB of memory are free.")
                            .arg(size.width())
                            .arg(size.height())
                            .arg(needed / (qint64{1024} * 1024))
                            .arg(available / (qint64{1024} * 1024)));
    }
    QStringList warnings;
    // The global pointer refers to a local list, so it is set for this one read and cleared before
    // the function can return.
    g_pReaderWarnings = &warnings;
    g_previousHandler = qInstallMessageHandler(CollectWarnings);
    QImage image = reader.read();
    qInstallMessageHandler(g_previousHandler);
    g_pReaderWarnings = nullptr;
    if (image.isNull()) {
        QString why = reader.errorString();
        if (!warnings.isEmpty()) why += QStringLiteral(" (%1)").arg(warnings.first());
        return fail(why);
    }
    // A picture cut short still comes back as a valid image, so the collected warnings decide.
    // Refusing it keeps a half grey map from being taken for a whole one.
    for (const QString& warning : warnings)
        if (MeansTruncated(warning)) return fail(QStringLiteral("The file ends early: %1").arg(warning));
    // Drawing is fastest, and the pixels simplest, in 32 bits.
    if (image.format() != QImage::Format_RGB32 && image.format() != QImage::Format_ARGB32_Premultiplied) {
        // The conversion works in place and leaves a null image when memory runs out, hence the
        // second test. Transparency is kept where the picture has it.
        image.convertTo(image.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32);
        if (image.isNull()) return fail(QStringLiteral("Out of memory."));
    }
    // Layers and coordinates count in image pixels. A ratio other than 1 would make drawing treat
    // the picture as smaller than its pixel size.
    image.setDevicePixelRatio(1.0);
    return image;
}

// Replaces the shown image by the one at path. On failure the view stays empty, because the old
// image has already been given up; AddNewMap reads first instead and keeps the old map.
bool CMapView::LoadMapImage(const QString& path)
{
    QImage image;
    QString reason;
    {
        CWaitCursor wait;
        // The old image goes first: two large maps may not fit at once.
        InstallImage(QImage());
        image = ReadMapImage(path, &reason);
    }
    // The wait cursor's scope has ended by now, so the error box appears with the normal pointer.
    if (image.isNull()) {
        ShowError(QString::fromLatin1(kFailedToLoad) + "\n" + reason);
        emit MapChanged();
        update();
        return false;
    }
    InstallImage(std::move(image));
    m_cursor = QPoint(m_image.width() / 2, m_image.height() / 2);
    RecomputeOrigin();
    emit MapChanged();
    update();
    return true;
}

// The one place where m_image is set, so that the layers fit it. Both layers have the image's size
// and the pending points are pixels of the old image, so all of them go with it. A null image
// leaves the view without layers.
void CMapView::InstallImage(QImage image)
{
    m_image = std::move(image);
    m_pWaypoints.reset();
    m_pTrack.reset();
    m_pending.clear();
    if (m_image.isNull()) return;
    if (m_settings.showWaypoints) {
        m_pWaypoints = std::make_unique<CMapOverlay>(m_image.size());
        // A new layer holds no waypoints yet; the flag makes the next paint draw them.
        m_bWaypointsDirty = true;
    }
    m_pTrack = std::make_unique<CMapOverlay>(m_image.size());
    // The track layer is cleared at the first paint that uses it, before pending segments are
    // drawn into it.
    m_bTrackToClear = true;
}

// --- painting ---

void CMapView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // Composed at the painter's own pixel ratio, so the result is copied without scaling and text
    // and lines stay sharp on a dense screen.
    const QImage image = Render(CCanvas::PaintRatio(painter));
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.drawImage(QPointF(0, 0), image);
}

QImage CMapView::Render(qreal dpr)
{
    CCanvas canvas(size(), dpr > 0 ? dpr : devicePixelRatioF());
    Compose(canvas);
    QImage image = canvas.Image();
    if (m_bNightTint) {
        // White paper becomes dim red and black stays black: a map tinted but as bright as by
        // day would blind at night as a white one does.
        QPainter painter(&image);
        // Multiplying scales each channel by the ink. White becomes 98200C, and the red of a
        // middle grey of 128 becomes 128 x 152 / 255, about 76.
        painter.setCompositionMode(QPainter::CompositionMode_Multiply);
        painter.fillRect(QRectF(QPointF(0, 0), image.deviceIndependentSize()), kNightInk);
    }
    return image;
}

void CMapView::SetNightTint(bool on)
{
    if (on == m_bNightTint) return;
    m_bNightTint = on;
    update();
}

void CMapView::DrawPendingTrack()
{
    // One point alone makes no segment; it waits in the list for its successor.
    if (!m_pTrack || m_pending.size() < 2) return;
    constexpr int kWidth = 4;
    std::vector<QRect> areas;
    for (std::size_t i = 1; i < m_pending.size(); ++i) {
        // Such a point begins a new stretch, so no line leads to it, but it still serves as the
        // start of the next segment.
        if (m_pending[i].startsLine) continue;
        areas.clear();
        const QPoint from = m_pending[i - 1].pixel;
        const QPoint to = m_pending[i].pixel;
        CMapOverlay::AddLineAreas(from, to, kWidth, areas);
        // A segment has the colour of the point it leads to.
        const QColor ink = CMapOverlay::Ink(m_pending[i].colour);
        m_pTrack->Draw(areas, [&](QPainter& p) {
            p.setPen(QPen(ink, kWidth, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
            p.drawLine(QPointF(from) + QPointF(0.5, 0.5), QPointF(to) + QPointF(0.5, 0.5));
        });
    }
    // The last point stays as the start of the next segment. From A, B and C the segments AB and
    // BC are drawn and C remains, so nothing is drawn twice.
    m_pending.erase(m_pending.begin(), m_pending.end() - 1);
}

void CMapView::DrawWaypoints()
{
    // Clearing comes before the tests, so an uncalibrated map or a missing store leaves an empty
    // layer and not outdated flags.
    m_pWaypoints->Clear();
    const CMapInfo* map = CalibratedMap();
    if (!map || !m_pStore) return;
    const QColor black = CMapOverlay::Ink(0x000000);
    const QColor yellow = CMapOverlay::Ink(kYellow);
    const QColor marker = CMapOverlay::Ink(m_nMarkerColour);
    std::vector<QRect> areas;
    for (const CWaypoint& waypoint : m_pStore->List()) {
        // The radius is in seconds of arc and the scale in pixels per degree: 7200 pixels per
        // degree and a radius of 10 give 20 pixels. The absolute value is needed because a scale
        // can be negative, as where latitude grows upward and y downward.
        const double rx = std::fabs(map->ScaleX() * (1.0 / 3600.0)) * waypoint.m_dRadius;
        const double ry = std::fabs(map->ScaleY() * (1.0 / 3600.0)) * waypoint.m_dRadius;
        if (!map->ContainsPosition(waypoint.m_position)) continue;
        QPoint p;
        if (!map->GeoToPixel(waypoint.m_position, p)) continue;
        const double px = p.x();
        const double py = p.y();
        areas.clear();
        if (rx >= 1.0) {
            // QRect's second corner is inclusive, hence the -1. With px 100 and rx 20 the box runs
            // from 81 to 120 and is 40 pixels wide.
            const QRect box(QPoint(Trunc(px - rx + 1), Trunc(py - ry + 1)),
                            QPoint(Trunc(px + rx + 1) - 1, Trunc(py + ry + 1) - 1));
            CMapOverlay::AddEllipseAreas(box, 3, areas);
            // The ellipse's outline runs through the centres of its box's edge pixels.
            const QRectF path(box.left() + 0.5, box.top() + 0.5, box.width() - 1, box.height() - 1);
            m_pWaypoints->Draw(areas, [&](QPainter& painter) {
                painter.setBrush(Qt::NoBrush);
                // The wide stroke goes first and the thin black one over its middle, so the ring
                // shows the marker colour on both sides of a dark line.
                painter.setPen(QPen(marker, 3));
                painter.drawEllipse(path);
                painter.setPen(QPen(black, 1));
                painter.drawEllipse(path);
            });
            areas.clear();
        }
        // Encloses the pole of 12 pixels and the flag of 6 with a margin: x from -2 to 7 and y
        // from -14 to 2 around the waypoint. A larger flag needs a larger rectangle.
        areas.push_back(QRect(p.x() - 2, p.y() - 14, 10, 17));
        m_pWaypoints->Draw(areas, [&](QPainter& painter) {
            const QPointF c(0.5, 0.5);
            painter.setPen(QPen(black, 1, Qt::SolidLine, Qt::SquareCap));
            painter.drawLine(QPointF(px, py) + c, QPointF(px, py - 12) + c);
            painter.setBrush(yellow);
            const QPointF flag[3] = {QPointF(px, py - 12) + c, QPointF(px + 6, py - 9) + c,
                                     QPointF(px, py - 6) + c};
            painter.drawPolygon(flag, 3);
        });
    }
}

// Builds the picture from bottom to top: map, track, waypoints, texts, marker and the measuring
// stroke. Deferred work on the layers is done first, so that this paint already shows it.
void CMapView::Compose(CCanvas& canvas)
{
    canvas.Fill(Qt::white);
    if (m_image.isNull()) return;
    if (m_bTrackToClear && m_pTrack) {
        m_pTrack->Clear();
        m_bTrackToClear = false;
    }
    // Done even while the track is hidden. The pending list stays short, and switching the track
    // on shows the whole way at once.
    DrawPendingTrack();
    if (m_settings.showWaypoints && m_pWaypoints && m_bWaypointsDirty) {
        DrawWaypoints();
        m_bWaypointsDirty = false;
    }

    const int w = width();
    const int h = height();
    // At strong enlargement a tiny widget could truncate to nothing, so at least one image pixel
    // is taken each way.
    const QRect source(m_origin, QSize(std::max(1, Trunc(w * m_dZoom)), std::max(1, Trunc(h * m_dZoom))));
    const QRectF target(0, 0, w, h);
    // Shrunk maps read better smoothed; enlarged ones keep their pixels square.
    canvas.DrawImage(m_image, source, target, m_dZoom > 1.0);
    auto overlay = [&](const CMapOverlay* layer) {
        if (!layer) return;
        const QImage region = layer->Region(source);
        if (region.isNull()) return;
        // The region may be cut at the image's edges; it starts at the visible part's corner.
        const QRect part = source.intersected(QRect(QPoint(0, 0), layer->Size()));
        const QRectF sub(part.topLeft() - source.topLeft(), part.size());
        const double scale = 1.0 / m_dZoom;
        const QRectF to((part.left() - m_origin.x()) * scale, (part.top() - m_origin.y()) * scale,
                        part.width() * scale, part.height() * scale);
        canvas.DrawImage(region, sub, to, false);
    };
    if (m_settings.showTrack) overlay(m_pTrack.get());
    overlay(m_pWaypoints.get());

    DrawTopLine(canvas);
    if (m_settings.showMapName && m_catalogue.Current())
        canvas.DrawText(MapNameText(), 0, 233, w, 248, CCanvas::Right | CCanvas::VCenter);
    DrawMarker(canvas);

    // The stroke is kept in screen coordinates and drawn as it is, without zoom or origin.
    if (m_bMeasuring && m_trail.size() > 1) {
        canvas.SelectPen({Colour(kRed), 4, false});
        for (std::size_t i = 1; i < m_trail.size(); ++i)
            canvas.Line(m_trail[i - 1].x(), m_trail[i - 1].y(), m_trail[i].x(), m_trail[i].y());
    }
}

QString CMapView::MapNameText() const
{
    const CMapInfo* map = m_catalogue.Current();
    return map && m_settings.showMapName ? map->m_strName : QString();
}

// Returns the text for the top line and, if the target can be placed on the map, the screen end of
// a line to it. It also updates m_dBearing, which is why it is not a mere query.
QString CMapView::BearingText(bool& haveLine, QPoint& lineEnd)
{
    haveLine = false;
    const CMapInfo* map = CalibratedMap();
    if (!map) return QStringLiteral("uncalibrated map");
    const CWaypoint* target = Target();
    if (!target) return QStringLiteral("no waypoint selected");
    CPosition here;
    map->PixelToGeo(m_cursor, here);
    // The navigation's bearing: the short way across the date line, and at the target itself the
    // last one stands.
    double bearing = m_dBearing;
    // The result is taken over when FlatBearing succeeds; otherwise m_dBearing keeps the earlier
    // value.
    if (FlatBearing(here, target->m_position, bearing)) m_dBearing = bearing;
    std::string distance;
    CDistance(here.DistanceTo(target->m_position)).Format(distance, m_settings.units);
    double relative = m_dBearing - m_dHeading;
    // Brings the difference into -180 to 180. Bearing 350 with heading 10 gives 340 and becomes
    // -20, so the target lies 20 degrees to the left.
    if (relative > 180.0) relative -= 360.0;
    if (relative < -180.0) relative += 360.0;
    // A negative heading overrides the difference just computed and shows 180.
    if (m_dHeading < 0.0) relative = 180.0;
    QPoint end;
    if (map->GeoToPixel(target->m_position, end)) {
        haveLine = true;
        lineEnd = ToScreen(end);
    }
    return QString::asprintf("%4.1f\u00B0 %4.1f\u00B0 ", m_dBearing, relative) + QString::fromStdString(distance);
}

QString CMapView::TopLineText()
{
    QString text;
    if (m_image.isNull()) return text;
    if (m_settings.showBearing) {
        bool haveLine = false;
        QPoint end;
        text = BearingText(haveLine, end);
    }
    // Coordinates replace a bearing text made above. The menu keeps the two from being on
    // together, but stored settings may hold both.
    if (m_settings.showCoordinates) {
        CPosition here;
        if (CursorPosition(here)) {
            std::string out;
            here.Format(out, " : ", m_nCoordFormat);
            text = QString::fromStdString(out);
        } else {
            // Without calibration the cursor's image pixel is shown instead of a geographic
            // position.
            text = QString::asprintf("%d:%d", m_cursor.x(), m_cursor.y());
        }
    }
    return text;
}

void CMapView::DrawTopLine(CCanvas& canvas)
{
    const int flags = CCanvas::Left | CCanvas::VCenter;
    if (m_settings.showBearing) {
        bool haveLine = false;
        QPoint end;
        const QString text = BearingText(haveLine, end);
        if (haveLine) {
            const QPoint from = ToScreen(m_cursor);
            // Exclusive-or with white inverts what lies beneath, which keeps the thin line visible
            // on light and dark parts of the map alike. The mode must be off again before the text
            // is drawn.
            canvas.SetXorMode(true);
            canvas.SelectPen({Qt::white, 1, false});
            canvas.Line(from.x(), from.y(), end.x(), end.y());
            canvas.SetXorMode(false);
        }
        canvas.DrawText(text, 0, 0, width(), 15, flags);
    }
    if (m_settings.showCoordinates) {
        // Drawn last, over the bearing when both are on.
        const bool bearing = m_settings.showBearing;
        // With the flag off TopLineText skips the bearing, which has just been worked out above.
        // The user's setting is put back right after.
        m_settings.showBearing = false;
        const QString text = TopLineText();
        m_settings.showBearing = bearing;
        canvas.DrawText(text, 0, 0, width(), 15, flags);
    }
}

void CMapView::DrawMarker(CCanvas& canvas) const
{
    // The marker sits at the cursor, not at the receiver's position; the two coincide while
    // tracking is on and positions arrive.
    const QPoint c = ToScreen(m_cursor);
    canvas.SelectBrush({Qt::white, false});
    if (m_settings.outline) {
        // A white brush in exclusive-or inverts a disc round the marker on any background.
        canvas.SelectPen({Qt::black, 1, false});
        canvas.SetXorMode(true);
        canvas.Ellipse(c.x() - 14, c.y() - 14, c.x() + 15, c.y() + 15);
        canvas.SetXorMode(false);
    }
    canvas.SelectBrush({Colour(m_nMarkerColour), false});
    canvas.SelectPen({Qt::black, 1, false});
    canvas.Ellipse(c.x() - 3, c.y() - 3, c.x() + 4, c.y() + 4);
}

// --- the menu ---

std::vector<platform::PopupItem> CMapView::MenuItems() const
{
    using platform::PopupItem;
    // Entries that open a submenu get id 0, the same value that ShowContextMenu takes as nothing
    // chosen.
    auto item = [](int id, const char* text, bool checked = false, bool enabled = true) {
        PopupItem i;
        i.id = id;
        i.text = QString::fromLatin1(text);
        i.checked = checked;
        i.enabled = enabled;
        return i;
    };
    PopupItem separator;
    separator.separator = true;
    const CSettings& s = m_settings;

    PopupItem show = item(0, "Show");
    show.submenu = {item(mapcmd::ShowCoordinates, "Coordinates", s.showCoordinates),
                    item(mapcmd::ShowBearing, "Bearing", s.showBearing),
                    item(mapcmd::ShowTrack, "Track", s.showTrack),
                    item(mapcmd::ShowWaypoints, "Waypoints", s.showWaypoints),
                    item(mapcmd::ShowMapName, "Mapname", s.showMapName)};
    PopupItem colour = item(0, "Marker Color");
    colour.submenu = {item(mapcmd::MarkerRed, "Red", s.red),
                      item(mapcmd::MarkerGreen, "Green", s.green),
                      item(mapcmd::MarkerBlue, "Blue", s.blue),
                      separator,
                      item(mapcmd::Reception, "Reception", s.colorCodeReception),
                      item(mapcmd::Outline, "Outline", s.outline)};
    return {item(mapcmd::TrackPosition, "Track Position", s.trackPosition),
            show,
            colour,
            separator,
            item(mapcmd::GotoWaypoint, "Goto Waypoint", false, Target() != nullptr),
            item(mapcmd::LoadTrack, "Load Track..."),
            item(mapcmd::References, "References..."),
            separator,
            item(mapcmd::AutoSelectMap, "Auto Select Map", s.autoSelectMap),
            item(mapcmd::SelectMap, "Select Map..."),
            item(mapcmd::AddNewMap, "Add New Map...")};
}

void CMapView::ShowContextMenu(QPoint globalPos)
{
    // During a measuring stroke the menu would take the pointer away from it, so the request is
    // dropped.
    if (m_bMeasuring) return;
    const int chosen = platform::TrackPopupMenu(this, MenuItems(), globalPos);
    if (chosen) RunCommand(chosen);
}

// Carries out a menu entry. Cases that break share the repaint at the end. Those that return
// either do their own repainting or, like automatic map selection, change nothing that is visible
// now.
void CMapView::RunCommand(int id)
{
    CSettings& s = m_settings;
    switch (id) {
    case mapcmd::TrackPosition:
        s.trackPosition = !s.trackPosition;
        if (s.trackPosition) {
            // The view jumps to the last known position at once instead of waiting for the next
            // one.
            m_cursor = m_gpsPair.m_point;
            if (m_bFixValid) RecomputeOrigin();
        }
        break;
    case mapcmd::ShowCoordinates:
        s.showCoordinates = !s.showCoordinates;
        // Coordinates and bearing share the top line, so switching one on switches the other off.
        if (s.showCoordinates) s.showBearing = false;
        break;
    case mapcmd::ShowBearing:
        s.showBearing = !s.showBearing;
        if (s.showBearing) s.showCoordinates = false;
        break;
    case mapcmd::ShowTrack: s.showTrack = !s.showTrack; break;
    case mapcmd::ShowWaypoints:
        s.showWaypoints = !s.showWaypoints;
        // The layer is as large as the image, so hiding the waypoints also frees its memory.
        // Showing them builds a new one, to be filled at the next paint.
        m_pWaypoints.reset();
        if (s.showWaypoints && HasImage()) {
            m_pWaypoints = std::make_unique<CMapOverlay>(m_image.size());
            m_bWaypointsDirty = true;
        }
        break;
    case mapcmd::ShowMapName: s.showMapName = !s.showMapName; break;
    case mapcmd::MarkerRed:
    case mapcmd::MarkerGreen:
    case mapcmd::MarkerBlue:
        if (id == mapcmd::MarkerRed) s.red = !s.red;
        if (id == mapcmd::MarkerGreen) s.green = !s.green;
        if (id == mapcmd::MarkerBlue) s.blue = !s.blue;
        MarkerFromFlags();
        // The rings round the waypoints use the marker colour, so the layer has to be drawn again.
        m_bWaypointsDirty = true;
        break;
    case mapcmd::Reception:
        s.colorCodeReception = !s.colorCodeReception;
        // Switching off returns to the chosen colour. Switching on keeps the present one until
        // SetReception delivers a value.
        if (!s.colorCodeReception) MarkerFromFlags();
        break;
    case mapcmd::Outline: s.outline = !s.outline; break;
    case mapcmd::GotoWaypoint: GotoWaypoint(); return;
    case mapcmd::LoadTrack: LoadTrack(); return;
    case mapcmd::References: ReferencesDialog(); return;
    case mapcmd::AutoSelectMap: s.autoSelectMap = !s.autoSelectMap; return;
    case mapcmd::SelectMap: SelectMapDialog(); return;
    case mapcmd::AddNewMap: AddNewMap(); return;
    default: return;
    }
    update();
}

void CMapView::GotoWaypoint()
{
    const CWaypoint* target = Target();
    if (!target || !m_catalogue.Current()) return;
    if (const CMapInfo* map = CalibratedMap()) {
        QPoint pixel;
        // If the conversion fails, or the map has no calibration, the cursor stays where it was.
        if (map->GeoToPixel(target->m_position, pixel)) m_cursor = pixel;
    }
    RecomputeOrigin();
    update();
}

void CMapView::SelectMapDialog()
{
    if (!m_pChooser) return;
    CSelectMapDlg dialog(m_catalogue.Maps(), *m_pChooser, this);
    std::optional<CSelectMapDlg::Result> result = dialog.Run();
    if (!result) return;
    // A map picked by hand stays until the user picks another.
    if (result->selected >= 0) m_settings.autoSelectMap = false;
    // The catalogue takes over the edited list and tells whether the shown image must change. The
    // image is loaded after saving.
    const bool reload = m_catalogue.Replace(std::move(result->maps), result->selected);
    // What the user added or renamed must be there at the next start.
    SaveCatalogue();
    if (reload) LoadCurrentImage();
    emit MapChanged();
    update();
}

void CMapView::ReferencesDialog()
{
    const CMapInfo* map = m_catalogue.Current();
    if (!map) return;
    // The dialog gets the known points together with the cursor's pixel and the last received
    // position, which can form a new reference pair.
    CReferencePointsDlg dialog(map->ReferencePoints(), CPositionPair({}, m_cursor, m_gpsPair.m_position),
                               m_nCoordFormat, this);
    std::optional<CPositionPairList> points = dialog.Run();
    if (!points) return;
    QString fault;
    // The catalogue may refuse the points. Nothing is then saved or redrawn, and a message appears
    // if it gave a cause.
    if (!m_catalogue.SetReferencePoints(m_catalogue.CurrentIndex(), std::move(*points), &fault)) {
        if (!fault.isEmpty()) ShowError(fault);
        return;
    }
    SaveCatalogue();
    // The waypoints lie elsewhere on a newly calibrated map.
    m_bWaypointsDirty = true;
    emit MapChanged();
    update();
}

void CMapView::AddNewMap()
{
    if (!m_pChooser) return;
    const std::optional<QString> path =
        m_pChooser->ChooseOpenFile(QStringLiteral("Raster Maps (*.bmp *.gif *.png *.jpg *.jpeg);;All Files (*)"),
                                   QStringLiteral("*"), QStringLiteral("Select map image..."));
    if (!path) return;
    QString reason;
    QImage image;
    {
        CWaitCursor wait;
        // Read before anything is changed: a failure leaves catalogue, image and cursor untouched.
        // For that, both pictures are in memory for a moment.
        image = ReadMapImage(*path, &reason);
    }
    if (image.isNull()) {
        // The map shown so far stays.
        ShowError(QString::fromLatin1(kFailedToLoad) + "\n" + reason);
        return;
    }
    // The record takes its size from the decoded picture. This must precede InstallImage, which
    // moves the image away.
    m_catalogue.Append(CMapInfo::ForImage(*path, image.width(), image.height()));
    InstallImage(std::move(image));
    m_cursor = QPoint(m_image.width() / 2, m_image.height() / 2);
    RecomputeOrigin();
    SaveCatalogue();
    emit MapChanged();
    update();
}

void CMapView::LoadTrack()
{
    if (!m_pChooser || !m_catalogue.Current()) return;
    const std::optional<QString> path = m_pChooser->ChooseOpenFile(QStringLiteral("NMEA Logs (*.nmea)"),
                                                                   QStringLiteral("*.nmea"),
                                                                   QStringLiteral("Select log file as track..."));
    if (path) LoadTrackFile(*path);
}

bool CMapView::LoadTrackFile(const QString& path)
{
    const CMapInfo* map = m_catalogue.Current();
    if (!map) return false;
    CTrackPointList points;
    CTrackReadResult result;
    {
        CWaitCursor wait;
        // The points go into a local list, so a file that cannot be opened costs neither the
        // pending live points nor the marker colour.
        result = ReadTrack(path, *map, m_settings.colorCodeReception, m_nMarkerColour, points);
    }
    if (!result.opened) {
        ShowError(QStringLiteral("failed to open file."));
        return false;
    }
    // Drawn over what the track layer already holds, not joined to the live track.
    m_pending = std::move(points);
    // Without colour coding this is the colour passed in; with it, the reception at the end of the
    // log.
    m_nMarkerColour = result.colour;
    update();
    return true;
}

// --- pen and keys ---

void CMapView::PenDown(QPoint point)
{
    // Nothing is decided yet: the press may become a tap, a measuring stroke or a held press.
    // PenMove, PenUp and the timer settle which.
    m_penDown = point;
    m_trail.clear();
    m_trail.push_back(point);
    m_bPressed = true;
    m_pHoldTimer->Start(kHold, false);
}

void CMapView::PenMove(QPoint point)
{
    // The distance is the sum of both axes, so 4 across and 3 down make 7 and end the hold, while
    // 3 and 3 still count as held.
    if (m_bPressed && m_pHoldTimer->IsActive() && (point - m_penDown).manhattanLength() > kHoldSlop)
        m_pHoldTimer->Stop();
    // An empty trail means that no press began here. Measuring needs coordinates, so on an
    // uncalibrated map a moved press still ends as a tap.
    if (m_trail.empty() || !CalibratedMap() || m_bMenuShown) return;
    m_bMeasuring = true;
    m_trail.push_back(point);
    update();
}

void CMapView::PenUp(QPoint point)
{
    m_pHoldTimer->Stop();
    m_bPressed = false;
    // This release belongs to the press that opened the menu. It must neither move the cursor nor
    // end a stroke.
    if (m_bMenuShown) {
        m_bMenuShown = false;
        m_trail.clear();
        return;
    }
    if (!m_bMeasuring) {
        if (!m_catalogue.Current()) return;
        // Converted with the origin the user saw while tapping, before the view is centred anew.
        m_cursor = ToImage(point);
        RecomputeOrigin();
        update();
        if (m_settings.showWaypoints && CalibratedMap()) TapTest();
        return;
    }
    // Reset before the distance box opens, so that painting behind it no longer shows the stroke.
    m_bMeasuring = false;
    if (CalibratedMap()) ShowDistance(point);
    m_trail.clear();
    update();
}

void CMapView::OnHoldTimer()
{
    if (!m_bPressed) return;
    // Moves that stayed within the hold's reach were the pen trembling, not a stroke.
    const bool still = std::all_of(m_trail.begin(), m_trail.end(),
                                   [this](QPoint p) { return (p - m_penDown).manhattanLength() <= kHoldSlop; });
    if (m_bMeasuring && !still) return;
    // ShowContextMenu refuses while measuring, so the flag that a trembling pen may have set must
    // go first. The menu flag is set before the call as well, because the release can arrive while
    // the menu is open.
    m_bMeasuring = false;
    m_trail.assign(1, m_penDown);
    m_bMenuShown = true;
    ShowContextMenu(mapToGlobal(m_penDown));
}

void CMapView::ShowDistance(QPoint penUp)
{
    const CMapInfo* map = CalibratedMap();
    if (!map || m_trail.empty()) return;
    const double dx = penUp.x() - m_penDown.x();
    const double dy = penUp.y() - m_penDown.y();
    // A stroke of fewer than four points that ends less than a pixel from its start was no
    // measurement, so no box appears. A longer trail that returns to its start still counts, as
    // its ground distance is not zero.
    if (m_trail.size() < 4 && std::sqrt(dx * dx + dy * dy) < 1.0) return;
    std::vector<CPosition> positions;
    positions.reserve(m_trail.size());
    for (QPoint p : m_trail) {
        CPosition position;
        map->PixelToGeo(ToImage(p), position);
        positions.push_back(position);
    }
    double ground = 0.0;
    // Ground distance adds up the pieces of the stroke, skipping repeated points; the air-line
    // joins its two ends. Going 3 km out and 3 km back gives 6 km ground and 0 air-line.
    for (std::size_t i = 1; i < m_trail.size(); ++i)
        if (m_trail[i] != m_trail[i - 1]) ground += positions[i - 1].DistanceTo(positions[i]);
    const double air = positions.front().DistanceTo(positions.back());
    std::string airText;
    std::string groundText;
    CDistance(air).Format(airText, m_settings.units);
    CDistance(ground).Format(groundText, m_settings.units);
    m_trail.clear();
    update();
    platform::MessageBox(this,
                         QStringLiteral("air-line:  %1\nground: %2")
                             .arg(QString::fromStdString(airText), QString::fromStdString(groundText)),
                         QStringLiteral("Distance"), platform::MsgButtons::OK, platform::MsgIcon::Information);
}

// Announces the waypoint whose circle contains the cursor. The first match in the store's order
// wins where circles overlap.
void CMapView::TapTest()
{
    const CMapInfo* map = CalibratedMap();
    if (!map || !m_pStore) return;
    CPosition here;
    map->PixelToGeo(m_cursor, here);
    const CWaypoint* hit = nullptr;
    for (const CWaypoint& waypoint : m_pStore->List()) {
        // Written this way the test also skips a radius that is NaN.
        if (!(waypoint.m_dRadius > 0.0)) continue;
        const double dlon = here.m_dLongitude - waypoint.m_position.m_dLongitude;
        const double dlat = here.m_dLatitude - waypoint.m_position.m_dLatitude;
        // Compares plain degrees, turned into seconds of arc like the radius: 0.001 degrees away
        // is 3.6, inside a radius of 5 and outside one of 3.
        if (std::sqrt(dlon * dlon + dlat * dlat) * 3600.0 <= waypoint.m_dRadius) {
            hit = &waypoint;
            break;
        }
    }
    if (!hit) {
        m_pLastAnnounced = nullptr;
        return;
    }
    // Tapping again inside the same circle stays quiet. A tap outside all circles clears the
    // memory, so the next one inside announces it again.
    if (hit == m_pLastAnnounced) return;
    m_pLastAnnounced = hit;
    std::string position;
    hit->m_position.Format(position, "\n", m_nCoordFormat);
    platform::MessageBox(this,
                         hit->m_strName + "\n" + QString::fromStdString(position) + "\n" + hit->m_strDescription,
                         QStringLiteral("Waypoint "), platform::MsgButtons::OK, platform::MsgIcon::Information);
}

void CMapView::Key(int key)
{
    // A key moves the cursor by a quarter of the visible part: 240 screen pixels at zoom 2 show
    // 480 image pixels and give a step of 120.
    const int stepX = Trunc(width() * m_dZoom * 0.25);
    const int stepY = Trunc(height() * m_dZoom * 0.25);
    const CMapInfo* map = m_catalogue.Current();
    switch (key) {
    case Qt::Key_Left:
        // A step that would leave the map is dropped, not shortened, so the cursor may stop up to
        // one step before the edge.
        if (m_cursor.x() > stepX) m_cursor.rx() -= stepX;
        break;
    case Qt::Key_Up:
        if (m_cursor.y() > stepY) m_cursor.ry() -= stepY;
        break;
    case Qt::Key_Right:
        if (!map) return;
        if (m_cursor.x() + stepX < map->m_nWidth) m_cursor.rx() += stepX;
        break;
    case Qt::Key_Down:
        if (!map) return;
        if (m_cursor.y() + stepY < map->m_nHeight) m_cursor.ry() += stepY;
        break;
    default: return;
    }
    RecomputeOrigin();
    update();
}

void CMapView::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::RightButton) {
        // A right click is the desktop's tap-and-hold; its release is no pen release.
        m_pHoldTimer->Stop();
        m_bPressed = false;
        event->accept();
        ShowContextMenu(event->globalPosition().toPoint());
        return;
    }
    if (event->button() == Qt::LeftButton) {
        event->accept();
        PenDown(event->position().toPoint());
        return;
    }
    QWidget::mousePressEvent(event);
}

void CMapView::mouseMoveEvent(QMouseEvent* event)
{
    // A move event reports no single button, so the set of buttons held is tested.
    if (event->buttons() & Qt::LeftButton) PenMove(event->position().toPoint());
    QWidget::mouseMoveEvent(event);
}

void CMapView::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        QWidget::mouseReleaseEvent(event);
        return;
    }
    event->accept();
    PenUp(event->position().toPoint());
}

void CMapView::keyPressEvent(QKeyEvent* event)
{
    Key(event->key());
    // The base class ignores the event, which lets the parent widget see the key too.
    QWidget::keyPressEvent(event);
}

void CMapView::ShowError(const QString& text)
{
    platform::MessageBox(this, text, QStringLiteral("ERROR"), platform::MsgButtons::OK, platform::MsgIcon::Error);
}
