// The Map page's geometry, zoom, settings, pen, keys and menu, through the page itself.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>
#include <QPainter>
#include <QTest>

#include <chrono>
#include <deque>
#include <optional>

#include "maps/mapoverlay.h"
#include "platform/filechooser.h"
#include "platform/registrykey.h"
#include "support/mappage.h"
#include "support/seams.h"
#include "support/storedvalue.h"

using namespace std::chrono_literals;
using mappage::At;
using mappage::CPage;

namespace {

// Drives the Map page as pen, keys, menu commands and GPS fixes would, then checks the cursor, the
// visible origin, the overlays, the messages and the stored settings. The tests that need a map
// build a CPage and compare with numbers worked out for a page of 240 by 268 over a map of 1000
// pixels a degree. Messages and popups collect in Seams(), so an expected count depends on the
// steps before it. Moving the cursor also moves the origin, so a screen point means another image
// pixel afterwards. Track points reach their overlay when the page is rendered.
const QString kMapsKey = QStringLiteral("Software\\Tervion\\Maps");

TEST(MapView, OriginKeepsTheCursorInViewAndStopsAtTheEdges)
{
    CPage page;
    ASSERT_TRUE(page.view.HasImage());
    struct Case {
        QPoint cursor;
        QPoint origin;
    };
    // Away from the edges the origin is the cursor less half the page: (500 - 120, 500 - 134) =
    // (380, 366). It is held between 0 and the map size less the page, 760 and 732 here, so cursor
    // (990, 990) gives (760, 732) and not (870, 856). The last two cases lie on either side of the
    // point where scrolling starts.
    const Case cases[] = {{{500, 500}, {380, 366}},
                          {{50, 50}, {0, 0}},
                          {{990, 990}, {760, 732}},
                          {{120, 134}, {0, 0}},
                          {{121, 135}, {1, 1}}};
    for (const Case& c : cases) {
        page.view.SetCursor(c.cursor);
        EXPECT_EQ(page.view.Origin(), c.origin) << c.cursor.x() << "," << c.cursor.y();
    }
    // A loaded image puts the cursor in its middle.
    EXPECT_TRUE(page.view.LoadMapImage(mappage::WriteImage(QSize(600, 400), "small.png")));
    EXPECT_EQ(page.view.Cursor(), QPoint(300, 200));
}

TEST(MapView, ZoomSnapsBackToOneAndStopsWhereThePageWouldBeWiderThanTheMap)
{
    CPage page(QSize(1000, 600));
    page.view.ZoomIn();
    page.view.ZoomIn();
    // A zoom below 1 enlarges. Two steps halve it, so one step is the square root of two, and
    // stepping back and forth leaves a rounding error unless the page snaps to 1.
    EXPECT_NEAR(page.view.Zoom(), 0.5, 1e-12);
    page.view.ZoomOut();
    page.view.ZoomOut();
    EXPECT_EQ(page.view.Zoom(), 1.0); // exactly, not 1.0000000000000002
    // 600 / z > 240 holds up to z = 2.5: two steps out (z = 2) leave one more, the third none.
    page.view.ZoomOut();
    page.view.ZoomOut();
    EXPECT_NEAR(page.view.Zoom(), 2.0, 1e-12);
    EXPECT_TRUE(page.view.CanZoomOut());
    // Twice as many pixels in view: the origin is the cursor less half the page, truncated.
    const double z = page.view.Zoom();
    page.view.SetCursor(QPoint(500, 300));
    // At z = 2 the page covers 480 by 536 image pixels, so the origin is (500 - 240, 300 - 268) =
    // (260, 32) and screen (10, 10) is image (280, 52).
    const QPoint origin(500 - static_cast<int>(120 * 2 * z / 2), 300 - static_cast<int>(134 * 2 * z / 2));
    EXPECT_EQ(page.view.Origin(), origin);
    EXPECT_EQ(page.view.ToImage(QPoint(10, 10)),
              origin + QPoint(static_cast<int>(10 * z), static_cast<int>(10 * z)));
    page.view.ZoomOut();
    EXPECT_FALSE(page.view.CanZoomOut());
}

TEST(MapView, OverlaysKeepOnlyWhatIsDrawnAndTheKeyColourClears)
{
    CMapOverlay layer(QSize(8000, 8000));
    std::vector<QRect> areas;
    CMapOverlay::AddLineAreas(QPoint(100, 100), QPoint(7900, 7900), 4, areas);
    layer.Draw(areas, [](QPainter& p) {
        p.setPen(QPen(CMapOverlay::Ink(0xFF0000), 4));
        p.drawLine(QPointF(100.5, 100.5), QPointF(7900.5, 7900.5));
    });
    EXPECT_EQ(layer.Pixel(4000, 4000), 0xFFFF0000u);
    EXPECT_EQ(layer.Pixel(4000, 100), CMapOverlay::kKey);
    // A diagonal across the map touches the tiles along it, not the square it spans.
    EXPECT_LE(layer.TileCount(), 4 * 8000 / CMapOverlay::kTile);
    // A full layer at four bytes a pixel would take 256,000,000 bytes; the limit is a twentieth of
    // that, 12,800,000.
    EXPECT_LT(layer.Bytes(), qsizetype(8000) * 8000 * 4 / 20);

    // Drawing in 808080 is drawing nothing: the pixels become key again.
    areas = {QRect(3990, 3990, 21, 21)};
    layer.Draw(areas, [](QPainter& p) { p.fillRect(QRect(3990, 3990, 21, 21), CMapOverlay::Ink(0x808080)); });
    EXPECT_EQ(layer.Pixel(4000, 4000), CMapOverlay::kKey);
    // The region starts at 3980, so its pixel (20, 20) is map pixel (4000, 4000) in the square
    // just cleared, and (5, 5) is (3985, 3985), on the line but outside the square. Key pixels
    // come out transparent.
    const QImage region = layer.Region(QRect(3980, 3980, 40, 40));
    ASSERT_FALSE(region.isNull());
    EXPECT_EQ(qAlpha(region.pixel(20, 20)), 0);
    EXPECT_EQ(region.pixel(5, 5), 0xFFFF0000u);
    // Far from the diagonal nothing was drawn, and such a region is a null image, which a caller
    // has to expect.
    EXPECT_TRUE(layer.Region(QRect(7000, 100, 50, 50)).isNull());

    layer.Clear();
    EXPECT_EQ(layer.TileCount(), 0);
}

TEST(MapView, ATrackBreaksWhereTheFixWasLost)
{
    CPage page;
    page.view.SetFixValid(true);
    page.view.SetPosition(At(100, 100));
    page.view.SetPosition(At(200, 100));
    EXPECT_EQ(page.view.PendingTrack().size(), 2u);
    // Rendering moves the pending points into the overlay, so it has to come before the overlay's
    // pixels are looked at.
    page.view.Render(1.0);
    // Drawn and dropped but the last, which the next segment starts from.
    ASSERT_EQ(page.view.PendingTrack().size(), 1u);
    EXPECT_EQ(page.view.TrackOverlay()->Pixel(150, 100), 0xFFFFFF00u);

    // Losing the fix also drops the kept point (200, 100), so the next segment cannot start from
    // it.
    page.view.SetFixValid(false);
    EXPECT_TRUE(page.view.PendingTrack().empty());
    page.view.SetFixValid(true);
    // This lies straight below the last point before the gap: a joined track would run through
    // (200, 200), which is checked below.
    page.view.SetPosition(At(200, 300));
    page.view.SetPosition(At(300, 300));
    page.view.Render(1.0);
    EXPECT_EQ(page.view.TrackOverlay()->Pixel(200, 200), CMapOverlay::kKey); // no line across the gap
    EXPECT_EQ(page.view.TrackOverlay()->Pixel(250, 300), 0xFFFFFF00u);
}

TEST(MapView, TrackPositionFollowsTheFixAndAnUncalibratedMapOnlyStoresIt)
{
    CPage page;
    // The queued answer is what the popup returns, so opening the menu runs this command as if the
    // user had picked it.
    Seams().popupAnswers = {mapcmd::TrackPosition};
    page.view.ShowContextMenu(QPoint());
    EXPECT_TRUE(page.view.Settings().trackPosition);
    page.view.SetPosition(At(700, 800));
    EXPECT_EQ(page.view.Cursor(), QPoint(700, 800));
    EXPECT_EQ(page.view.Origin(), QPoint(580, 666));

    // Without calibration a position has no pixel, so the cursor stays in the middle of the 500 by
    // 500 image and no track point is kept.
    CPage plain(QSize(500, 500), false);
    plain.view.SetPosition(At(100, 100));
    EXPECT_EQ(plain.view.GPSPair().m_position.m_dLatitude, At(100, 100).m_dLatitude);
    EXPECT_TRUE(plain.view.PendingTrack().empty());
    EXPECT_EQ(plain.view.Cursor(), QPoint(250, 250));
}

// The lengths of "air-line:  X m\nground: Y km" in metres.
std::pair<double, double> Distances(const QString& text)
{
    const QStringList lines = text.split('\n');
    EXPECT_EQ(lines.size(), 2);
    // EXPECT_EQ does not leave the function, and ASSERT_EQ cannot be used in one that returns a
    // value, so a wrong line count returns here before lines[1] is read.
    if (lines.size() != 2) return {0, 0};
    auto metres = [](const QString& line) {
        // The number is the second word from the end, which the double space after "air-line:"
        // does not disturb. "13.5 km" gives 13500.
        const double value = line.section(' ', -2, -2).toDouble();
        return line.endsWith(" km") ? value * 1000.0 : value;
    };
    return {metres(lines[0]), metres(lines[1])};
}

TEST(MapView, AStrokeMeasuresAlongAndAcross)
{
    CPage page;
    const QPoint cursor = page.view.Cursor();
    page.view.PenDown(QPoint(20, 100));
    for (int x = 40; x <= 200; x += 20) page.view.PenMove(QPoint(x, 100));
    EXPECT_TRUE(page.view.Measuring());
    page.view.PenUp(QPoint(200, 100));
    ASSERT_EQ(Seams().messages.size(), 1u);
    EXPECT_EQ(Seams().messages[0].caption, "Distance");
    EXPECT_EQ(Seams().messages[0].icon, platform::MsgIcon::Information);
    EXPECT_TRUE(Seams().messages[0].text.startsWith("air-line:  "));
    auto [air, ground] = Distances(Seams().messages[0].text);
    // 180 pixels east at 1000 pixels a degree near 47.6 N: about 13.5 km.
    EXPECT_NEAR(air, 13500.0, 300.0);
    EXPECT_NEAR(air, ground, 0.001 * air);
    EXPECT_EQ(page.view.Cursor(), cursor); // a stroke is no tap

    // There and half way back: the ground is longer than the line through the air.
    page.view.PenDown(QPoint(20, 150));
    page.view.PenMove(QPoint(120, 150));
    page.view.PenMove(QPoint(220, 150));
    page.view.PenMove(QPoint(120, 150));
    page.view.PenUp(QPoint(120, 150));
    ASSERT_EQ(Seams().messages.size(), 2u);
    std::tie(air, ground) = Distances(Seams().messages[1].text);
    // The trail runs 100 pixels out, 100 further and 100 back, 300 in all, while press and release
    // are 100 apart.
    EXPECT_NEAR(ground, 3 * air, 0.01 * ground);

    // A trembling tap: fewer than four trail points and released where it began.
    page.view.PenDown(QPoint(60, 60));
    page.view.PenMove(QPoint(61, 60));
    page.view.PenUp(QPoint(60, 60));
    EXPECT_EQ(Seams().messages.size(), 2u);
    EXPECT_EQ(page.view.Cursor(), cursor);
}

TEST(MapView, ATapMovesTheCursorAndAnnouncesAWaypointOnce)
{
    CPage page;
    // The origin is (380, 366); screen (100, 100) is image (480, 466).
    page.AddWaypoint("Nothing", At(480, 466), 0.0); // radius 0: never announced
    page.AddWaypoint("Tower", At(482, 466), 10.0);  // 2 pixels = 7.2 arc seconds away
    auto tap = [&](QPoint p) {
        page.view.PenDown(p);
        page.view.PenUp(p);
    };
    tap(QPoint(100, 100));
    EXPECT_EQ(page.view.Cursor(), QPoint(480, 466));
    ASSERT_EQ(Seams().messages.size(), 1u);
    EXPECT_EQ(Seams().messages[0].caption, "Waypoint ");
    // The figures are the waypoint's, not the cursor's, and lie half a pixel into pixel (482,
    // 466): 48 - 0.4665 = 47.5335 and 11 + 0.4825 = 11.4825.
    EXPECT_TRUE(Seams().messages[0].text.startsWith("Tower\n47.533500 N\n11.482500 E\n"))
        << Seams().messages[0].text.toStdString();

    // The cursor moved, so the same screen point is another pixel: tap the waypoint itself.
    const QPoint again = page.view.ToScreen(QPoint(481, 466));
    tap(again);
    EXPECT_EQ(Seams().messages.size(), 1u); // the same waypoint again: once is enough
    tap(QPoint(5, 5));                      // away: forgotten
    // The tap before put the cursor at image (366, 337), far outside Tower's 10 arc seconds, so
    // coming back announces it again.
    tap(page.view.ToScreen(QPoint(482, 466)));
    EXPECT_EQ(Seams().messages.size(), 2u);
}

TEST(MapView, TapAndHoldOpensTheMenuAndItsReleaseIsNoTap)
{
    CPage page;
    const QPoint cursor = page.view.Cursor();
    page.view.PenDown(QPoint(30, 40));
    page.view.PenMove(QPoint(32, 41)); // trembling, within the hold's reach
    page.time.Advance(500ms);
    ASSERT_EQ(Seams().popups.size(), 1u);
    // This release belongs to the hold. Taken for a tap, it would move the cursor to the pixel
    // under the pen.
    page.view.PenUp(QPoint(32, 41));
    EXPECT_EQ(page.view.Cursor(), cursor);
    EXPECT_TRUE(Seams().messages.empty());

    // The next tap is one again.
    const QPoint tapped = page.view.ToImage(QPoint(30, 40));
    page.view.PenDown(QPoint(30, 40));
    page.view.PenUp(QPoint(30, 40));
    EXPECT_EQ(page.view.Cursor(), tapped);

    // A stroke that has left the press point is not a hold.
    page.view.PenDown(QPoint(30, 40));
    page.view.PenMove(QPoint(80, 40));
    page.time.Advance(600ms);
    EXPECT_EQ(Seams().popups.size(), 1u);
    page.view.PenUp(QPoint(80, 40));

    // A right click is the desktop's tap-and-hold.
    page.view.resize(240, 268);
    QTest::mouseClick(&page.view, Qt::RightButton, {}, QPoint(50, 50));
    EXPECT_EQ(Seams().popups.size(), 2u);
}

struct Line {
    std::string text;
    bool checked;
    bool enabled;
};

// Walks the menu depth first: an item comes before its submenu's items, which get its text as
// prefix, as in "Show" and then "Show > Coordinates". A separator is a bare "-" even inside a
// submenu.
std::vector<Line> Flatten(const std::vector<platform::PopupItem>& items, const std::string& prefix = {})
{
    std::vector<Line> lines;
    for (const auto& item : items) {
        const std::string text = item.separator ? "-" : prefix + item.text.toStdString();
        lines.push_back({text, item.checked, item.enabled});
        for (const Line& sub : Flatten(item.submenu, text + " > ")) lines.push_back(sub);
    }
    return lines;
}

TEST(MapView, TheMenuShowsEveryItemWithItsCheckMark)
{
    CPage page;
    page.view.ShowContextMenu(QPoint());
    ASSERT_EQ(Seams().popups.size(), 1u);
    std::vector<std::string> texts;
    std::vector<std::string> checked;
    for (const Line& line : Flatten(Seams().popups[0])) {
        texts.push_back(line.text);
        if (line.checked) checked.push_back(line.text);
        if (line.text == "Goto Waypoint") {
            EXPECT_FALSE(line.enabled); // no target yet
        }
    }
    // The whole list is compared, so a missing, added or moved item fails, and the check on "Goto
    // Waypoint" above is sure to have met its item.
    EXPECT_EQ(texts, (std::vector<std::string>{"Track Position",
                                               "Show",
                                               "Show > Coordinates",
                                               "Show > Bearing",
                                               "Show > Track",
                                               "Show > Waypoints",
                                               "Show > Mapname",
                                               "Marker Color",
                                               "Marker Color > Red",
                                               "Marker Color > Green",
                                               "Marker Color > Blue",
                                               "-",
                                               "Marker Color > Reception",
                                               "Marker Color > Outline",
                                               "-",
                                               "Goto Waypoint",
                                               "Load Track...",
                                               "References...",
                                               "-",
                                               "Auto Select Map",
                                               "Select Map...",
                                               "Add New Map..."}));
    EXPECT_EQ(checked,
              (std::vector<std::string>{"Show > Track", "Show > Waypoints", "Show > Mapname",
                                        "Marker Color > Red", "Marker Color > Green", "Marker Color > Outline"}));

    // Coordinates and Bearing share the top line: one switches the other off.
    page.view.RunCommand(mapcmd::ShowBearing);
    page.view.RunCommand(mapcmd::ShowCoordinates);
    EXPECT_TRUE(page.view.Settings().showCoordinates);
    EXPECT_FALSE(page.view.Settings().showBearing);
    // Blue on: white marker; reception colouring off again restores it.
    page.view.RunCommand(mapcmd::MarkerBlue);
    EXPECT_EQ(page.view.MarkerColour(), 0xFFFFFFu);
    page.view.RunCommand(mapcmd::Reception);
    page.view.SetReception(0.25);
    EXPECT_EQ(page.view.MarkerColour(), 0xFF6600u);
    page.view.RunCommand(mapcmd::Reception);
    EXPECT_EQ(page.view.MarkerColour(), 0xFFFFFFu);

    // With a target, Goto Waypoint is there and puts the cursor on it.
    page.AddWaypoint("Peak", At(900, 100), 5.0);
    page.store.SetTarget(&page.store.List().back());
    page.view.ShowContextMenu(QPoint());
    // This is the menu opened just now; popups[0] is still the one shown while there was no
    // target.
    for (const Line& line : Flatten(Seams().popups[1])) {
        if (line.text == "Goto Waypoint") {
            EXPECT_TRUE(line.enabled);
        }
    }
    page.view.RunCommand(mapcmd::GotoWaypoint);
    EXPECT_EQ(page.view.Cursor(), QPoint(900, 100));
}

TEST(MapView, TheTopLineTellsBearingOrCoordinates)
{
    CPage page;
    page.view.RunCommand(mapcmd::ShowBearing);
    EXPECT_EQ(page.view.TopLineText(), "no waypoint selected");
    // North-east at equal degree offsets: 45 degrees; no heading yet: 180 relative.
    page.AddWaypoint("NE", CPosition(11.6, 47.6, 0.0), 5.0);
    page.store.SetTarget(&page.store.List().back());
    // This cursor is 47.5 N 11.5 E, a tenth of a degree from the waypoint both ways. The expected
    // 45 degrees count a degree of longitude as long as one of latitude; on the ground the angle
    // would be about 34.
    page.view.SetCursor(QPoint(500, 500));
    EXPECT_TRUE(page.view.TopLineText().startsWith(QString::fromUtf8("45.0° 180.0° ")))
        << page.view.TopLineText().toStdString();
    // The second figure is the bearing less the heading: 45 - 90 = -45.
    page.view.SetHeadingField(90.0);
    EXPECT_TRUE(page.view.TopLineText().startsWith(QString::fromUtf8("45.0° -45.0° ")));
    // At the target itself the last bearing stands.
    page.view.SetCursor(QPoint(600, 400));
    page.store.Replace({});
    page.AddWaypoint("Here", CPosition(11.6, 47.6, 0.0), 5.0);
    page.store.SetTarget(&page.store.List().back());
    EXPECT_TRUE(page.view.TopLineText().startsWith(QString::fromUtf8("45.0° ")));

    page.view.RunCommand(mapcmd::ShowCoordinates);
    // 48 - 0.100 = 47.9 and 11 + 0.250 = 11.25: the cursor's pixel is converted without a
    // half-pixel shift.
    page.view.SetCursor(QPoint(250, 100));
    EXPECT_EQ(page.view.TopLineText(), "47.900000 N : 11.250000 E");

    CPage plain(QSize(500, 500), false);
    plain.view.RunCommand(mapcmd::ShowCoordinates);
    EXPECT_EQ(plain.view.TopLineText(), "250:250");
    plain.view.RunCommand(mapcmd::ShowBearing);
    EXPECT_EQ(plain.view.TopLineText(), "uncalibrated map");
}

TEST(MapView, ArrowKeysStepAQuarterPageWithinTheMap)
{
    CPage page;
    // A step is 240 / 4 = 60 pixels sideways and 268 / 4 = 67 up or down. A step that would leave
    // the map is refused whole, not shortened, so the cursor can stop short of the edge.
    page.view.SetCursor(QPoint(100, 100));
    page.view.Key(Qt::Key_Left); // 100 > 60
    EXPECT_EQ(page.view.Cursor(), QPoint(40, 100));
    page.view.Key(Qt::Key_Left); // 40 is not above 60
    EXPECT_EQ(page.view.Cursor(), QPoint(40, 100));
    page.view.Key(Qt::Key_Up); // step 67
    EXPECT_EQ(page.view.Cursor(), QPoint(40, 33));
    page.view.SetCursor(QPoint(930, 900));
    page.view.Key(Qt::Key_Right); // 930 + 60 < 1000
    EXPECT_EQ(page.view.Cursor(), QPoint(990, 900));
    page.view.Key(Qt::Key_Right);
    page.view.Key(Qt::Key_Down); // 900 + 67 < 1000
    page.view.Key(Qt::Key_Down);
    EXPECT_EQ(page.view.Cursor(), QPoint(990, 967));
    EXPECT_EQ(page.view.Origin(), QPoint(760, 732));
    page.view.Key(Qt::Key_A);
    EXPECT_EQ(page.view.Cursor(), QPoint(990, 967));
}

std::optional<QByteArray> Stored(const char* name) { return storedvalue::Bytes(kMapsKey, name); }

using storedvalue::Int32s;

TEST(MapView, SettingsAreWrittenWithTheirSizesAndReadBack)
{
    {
        // No command is run on this view, yet its defaults are found stored once it is gone: they
        // are written without any change by the user. The scope ends the view before the values
        // are read.
        CMapView view(platform::DataDir());
        const CMapView::CSettings& s = view.Settings();
        EXPECT_FALSE(s.trackPosition || s.showCoordinates || s.showBearing || s.autoSelectMap ||
                     s.colorCodeReception);
        EXPECT_TRUE(s.showWaypoints && s.showMapName && s.showTrack && s.outline);
        EXPECT_EQ(view.MarkerColour(), 0xFFFF00u);
        EXPECT_EQ(view.Units(), US_METRIC);
    }
    // A switch is one 32-bit integer, 0 or 1. MarkerColor is three of them, for red, green and
    // blue, so 1, 1, 0 is 0xFFFF00. OperationMode holds the units: 1 is US_METRIC, and US_NAUTIC
    // is stored as 3 below. Another name or size would leave settings stored earlier unread.
    const std::pair<const char*, QByteArray> defaults[] = {
        {"TrackPosition", Int32s({0})}, {"ShowCoordinates", Int32s({0})},  {"ShowBearing", Int32s({0})},
        {"ShowWaypoints", Int32s({1})}, {"ShowMapName", Int32s({1})},      {"ShowTrack", Int32s({1})},
        {"AutoSelectMap", Int32s({0})}, {"OperationMode", Int32s({1})},    {"ColorCodeReception", Int32s({0})},
        {"Outline", Int32s({1})},       {"MarkerColor", Int32s({1, 1, 0})}};
    for (const auto& [name, bytes] : defaults) EXPECT_EQ(Stored(name), std::optional(bytes)) << name;

    {
        CMapView view(platform::DataDir());
        // The commands flip the defaults: red goes off and blue on while green stays, which is
        // stored as 0, 1, 1 and read back as 0x00FFFF.
        for (int id : {mapcmd::TrackPosition, mapcmd::ShowBearing, mapcmd::ShowMapName, mapcmd::AutoSelectMap,
                       mapcmd::MarkerRed, mapcmd::MarkerBlue, mapcmd::Outline})
            view.RunCommand(id);
        view.SetUnits(US_NAUTIC);
    }
    EXPECT_EQ(Stored("MarkerColor"), std::optional(Int32s({0, 1, 1})));
    EXPECT_EQ(Stored("OperationMode"), std::optional(Int32s({3})));
    CMapView view(platform::DataDir());
    const CMapView::CSettings& s = view.Settings();
    EXPECT_TRUE(s.trackPosition && s.showBearing && s.autoSelectMap);
    EXPECT_FALSE(s.showMapName || s.outline);
    EXPECT_EQ(view.MarkerColour(), 0x00FFFFu);
    EXPECT_EQ(view.Units(), US_NAUTIC);

    // A value of the wrong size is refused and its default kept.
    {
        CRegistryKey key(kMapsKey, true);
        // MarkerColor takes twelve bytes and gets four. The length is passed because the bytes
        // contain zeros.
        key.WriteBinary("MarkerColor", "\1\0\0\0", 4);
        // Four bytes are the right size for this one; here it is the value 7 that is not taken,
        // and the default replaces it.
        key.WriteBinary("OperationMode", "\7\0\0\0", 4);
    }
    CMapView other(platform::DataDir());
    EXPECT_EQ(other.MarkerColour(), 0xFFFF00u);
    EXPECT_EQ(other.Units(), US_METRIC);
}

TEST(MapView, AFileThatIsNoLoadableImageSaysWhy)
{
    CPage page;
    QDir().mkpath(platform::DataDir());
    const QString text = platform::DataFile("notes.png");
    QFile file(text);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("these are no pixels\n");
    file.close();

    // A JPEG cut in the middle of its data.
    QImage picture(400, 400, QImage::Format_RGB32);
    // The varied pattern keeps the compressed file large, so half of it reaches past the header
    // into the pixel data. A flat picture would shrink to little more than its header.
    for (int y = 0; y < 400; ++y)
        for (int x = 0; x < 400; ++x) picture.setPixel(x, y, qRgb(x % 256, y % 256, (x * y) % 256));
    const QString whole = platform::DataFile("whole.jpg");
    ASSERT_TRUE(picture.save(whole, "JPEG", 90));
    QFile full(whole);
    ASSERT_TRUE(full.open(QIODevice::ReadOnly));
    const QByteArray bytes = full.readAll();
    const QString cut = platform::DataFile("cut.jpg");
    QFile half(cut);
    ASSERT_TRUE(half.open(QIODevice::WriteOnly));
    half.write(bytes.left(bytes.size() / 2));
    half.close();

    for (const QString& path : {text, cut, platform::DataFile("missing.png")}) {
        Seams().messages.clear();
        EXPECT_FALSE(page.view.LoadMapImage(path)) << path.toStdString();
        ASSERT_EQ(Seams().messages.size(), 1u);
        const QStringList lines = Seams().messages[0].text.split('\n');
        EXPECT_EQ(lines.value(0), "Failed to load mapfile.");
        EXPECT_FALSE(lines.value(1).isEmpty()) << path.toStdString();
        EXPECT_EQ(Seams().messages[0].caption, "ERROR");
        // A failed load also takes away the image shown before, unlike a failed Add New Map, which
        // keeps it.
        EXPECT_FALSE(page.view.HasImage());
    }
    Seams().messages.clear();
    EXPECT_TRUE(page.view.LoadMapImage(whole));
    EXPECT_TRUE(Seams().messages.empty());
    EXPECT_EQ(page.view.ImageSize(), QSize(400, 400));
}

// Replaces the file dialog: it hands out the queued answers in order and records the filter and
// title of each request to open a file. A std::nullopt in the queue is the user cancelling, and so
// is an empty queue.
class CAnswers : public platform::IFileChooser {
public:
    std::optional<QString> ChooseOpenFile(const QString& filter, const QString& pattern, const QString& title) override
    {
        filters << filter + " | " + pattern;
        titles << title;
        if (answers.empty()) return std::nullopt;
        std::optional<QString> answer = answers.front();
        answers.pop_front();
        return answer;
    }
    std::optional<QString> ChooseSaveFile(const platform::FileDialogRequest&) override { return std::nullopt; }
    std::deque<std::optional<QString>> answers;
    QStringList filters;
    QStringList titles;
};

TEST(MapView, AddNewMapAppendsTheImageAndSavesTheCatalogue)
{
    CPage page;
    CAnswers chooser;
    page.view.SetFileChooser(&chooser);
    const QString added = mappage::WriteImage(QSize(640, 480), "added.png");
    // One answer for each of the next two commands: the first cancels, the second picks the image.
    chooser.answers = {std::nullopt, added};
    page.view.RunCommand(mapcmd::AddNewMap); // cancelled: nothing
    EXPECT_EQ(page.view.Catalogue().Count(), 1);
    page.view.RunCommand(mapcmd::AddNewMap);
    ASSERT_EQ(page.view.Catalogue().Count(), 2);
    EXPECT_EQ(page.view.Catalogue().CurrentIndex(), 1);
    EXPECT_EQ(page.view.Catalogue().Current()->m_strName, "added.png");
    EXPECT_EQ(page.view.ImageSize(), QSize(640, 480));
    EXPECT_TRUE(chooser.filters.value(0).endsWith(" | *"));
    EXPECT_EQ(chooser.titles.value(0), "Select map image...");
    EXPECT_TRUE(Seams().messages.empty());

    // Saved at once: a new page reads both maps.
    CMapView again(platform::DataDir());
    again.LoadCatalogue();
    EXPECT_EQ(again.Catalogue().Count(), 2);

    // An image that cannot be read adds nothing and leaves the map shown.
    chooser.answers = {platform::DataFile("none.png")};
    page.view.RunCommand(mapcmd::AddNewMap);
    EXPECT_EQ(page.view.Catalogue().Count(), 2);
    EXPECT_TRUE(page.view.HasImage());
    ASSERT_EQ(Seams().messages.size(), 1u);
    EXPECT_TRUE(Seams().messages[0].text.startsWith("Failed to load mapfile.\n"));
}

TEST(MapView, TheCatalogueOfAFirstStartIsTheWorldMap)
{
    CMapView view(platform::DataDir());
    view.LoadCatalogue();
    EXPECT_TRUE(Seams().messages.empty());
    ASSERT_NE(view.CalibratedMap(), nullptr);
    EXPECT_TRUE(view.HasImage());
    CPosition centre;
    ASSERT_TRUE(view.CursorPosition(centre));
    // Loading puts the cursor in the middle of the image, which on the world map is where the
    // equator meets the zero meridian. The tolerance leaves room for the size of a pixel.
    EXPECT_NEAR(centre.m_dLatitude, 0.0, 0.2);
    EXPECT_NEAR(centre.m_dLongitude, 0.0, 0.2);
}

} // namespace
