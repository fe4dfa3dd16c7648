#include <gtest/gtest.h>

#include <QImage>
#include <QWidget>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <string>
#include <string_view>
#include <vector>

#include "base/numtext.h"
#include "instruments/pagepicture.h"
#include "instruments/satview.h"
#include "nmea/parser.h"
#include "nmea/sky.h"
#include "support/nmeatext.h"
#include "support/seams.h"
#include "support/testdata.h"

namespace {

// The view over its well of the page picture, as the dashboard places it.
struct CPlacedSatView {
    QWidget page;
    CSatView* view;

    explicit CPlacedSatView(int size)
    {
        page.resize(pagepicture::kWidth, pagepicture::kHeight);
        view = new CSatView(&page);
        if (size == 240) {
            view->SetBackgroundId(pagepicture::kOneWell);
            view->setGeometry(0, 4, 240, 240);
        } else if (size == 160) {
            view->setGeometry(0, 84, 160, 160);
        } else {
            view->setGeometry(0, 4, 80, 80);
        }
    }
};

struct Sat {
    int prn, elevation, azimuth, snr;
};

QRgb Px(const QImage& image, int x, int y) { return image.pixel(x, y) & 0xFFFFFFu; }
QRgb Rgb(const QColor& c) { return c.rgb() & 0xFFFFFFu; }

QRgb Ramp(int snr)
{
    std::uint8_t r = 0, g = 0, b = 0;
    CGauge::RampColour(static_cast<float>(snr) * 0.02f, r, g, b);
    return qRgb(r, g, b) & 0xFFFFFFu;
}

// The disc centre the chart's geometry gives: distance from the zenith proportional to 90 minus
// the elevation, north up, azimuth clockwise.
QPoint ExpectedCentre(int elevation, int azimuth, int R)
{
    const double rr = std::floor((90 - elevation) * R * (1.0 / 90) + 0.5);
    const double a = std::numbers::pi - azimuth * (std::numbers::pi / 180);
    return QPoint(R + static_cast<int>(std::floor(rr * std::sin(a) + 0.5)),
                  R + static_cast<int>(std::floor(rr * std::cos(a) + 0.5)));
}

int CountIn(const QImage& image, QPoint c, int half, QRgb colour)
{
    int n = 0;
    for (int y = c.y() - half; y <= c.y() + half; ++y)
        for (int x = c.x() - half; x <= c.x() + half; ++x)
            if (image.rect().contains(x, y) && Px(image, x, y) == colour) ++n;
    return n;
}

// Most of a disc of radius m keeps its colour under its outline and number.
int MostOfDisc(int m) { return 3 * m * m / 2; }

int Feed(CNMEAParser& parser, const std::string& body) { return parser.ParseLine(nmeatest::Sentence(body)); }

// A GSV group of one message per four satellites, each message followed by SetSatellites as the
// intake does.
void FeedGroup(CNMEAParser& parser, CSatView* view, const std::vector<Sat>& sats, int inView, int messages)
{
    for (int msg = 1; msg <= messages; ++msg) {
        std::string body = "GPGSV," + std::to_string(messages) + "," + std::to_string(msg) + "," +
                           std::to_string(inView);
        for (std::size_t i = static_cast<std::size_t>(msg - 1) * 4;
             i < sats.size() && i < static_cast<std::size_t>(msg) * 4; ++i) {
            const Sat& s = sats[i];
            auto field = [](int v) { return v < 0 ? std::string() : std::to_string(v); };
            body += "," + std::to_string(s.prn) + "," + field(s.elevation) + "," + field(s.azimuth) + "," +
                    field(s.snr);
        }
        ASSERT_EQ(Feed(parser, body), ST_GSV) << body;
        if (view) view->SetSatellites(parser);
    }
}

// Six satellites spread over the sky; 04, 09 and 24 are used in the fix. 24 has an empty SNR
// field, 30 empty elevation and azimuth fields.
const std::vector<Sat> kSky = {
    {4, 90, 0, 45}, {5, 0, 90, 10}, {9, 30, 200, 25}, {12, 45, 300, 38}, {24, 60, 45, -1}, {30, -1, -1, 20},
};

void FeedSky(CNMEAParser& parser, CSatView* view)
{
    ASSERT_EQ(Feed(parser, "GPGGA,123519,4807.038,N,01131.000,E,1,03,0.9,545.4,M,46.9,M,,"), ST_GGA);
    ASSERT_EQ(Feed(parser, "GPGSA,A,3,04,09,24,,,,,,,,,,2.5,1.3,2.1"), ST_GSA);
    FeedGroup(parser, view, kSky, 6, 2);
}

// Forty satellites of four systems on four rings, spaced so that no mark reaches another's centre
// even in the smallest well; every third one unused, SNRs all over the scale.
CSky FortySatellites()
{
    struct Ring {
        int elevation, count;
    } const rings[] = {{10, 16}, {30, 12}, {50, 8}, {70, 4}};
    const GnssSystem systems[] = {GNSS_GPS, GNSS_GLONASS, GNSS_GALILEO, GNSS_BEIDOU};
    CSky sky;
    int n = 0;
    for (const Ring& ring : rings)
        for (int i = 0; i < ring.count; ++i, ++n) {
            CSkySatellite sat;
            sat.m_nSystem = systems[n % 4];
            sat.m_nPRN = n / 4 + 1;
            sat.m_nElevation = ring.elevation;
            sat.m_nAzimuth = (360 * i / ring.count + 7 * ring.elevation) % 360;
            sat.m_nSNR = (n * 13) % 56;
            sat.m_bUsed = n % 3 != 0;
            sky.m_satellites.push_back(sat);
            if (sat.m_bUsed) ++sky.m_nUsed;
        }
    sky.m_nInView = n;
    return sky;
}

// A parser that reads every talker, with the sky it would keep.
void ShowSky(CNMEAParser& parser, const CSky& sky)
{
    parser.m_bAllSystems = true;
    parser.m_sky = sky;
}

// The pixels a mark covers, in fill colour or outline, in the box around its centre.
std::vector<bool> Footprint(const QImage& image, const QImage& empty, QPoint c, int half)
{
    std::vector<bool> covered;
    for (int y = c.y() - half; y <= c.y() + half; ++y)
        for (int x = c.x() - half; x <= c.x() + half; ++x)
            covered.push_back(Px(image, x, y) != Px(empty, x, y));
    return covered;
}

// Whether anything was drawn in the area.
bool Changed(const QImage& image, const QImage& before, const QRect& area)
{
    return image.copy(area) != before.copy(area);
}

} // namespace

TEST(SatViewGeometry, DiscOffsetFollowsElevationAndAzimuth)
{
    struct Case {
        int elevation, azimuth, radius;
        QPoint offset;
    } cases[] = {
        {90, 0, 119, {0, 0}},                              // zenith at the centre
        {90, 237, 39, {0, 0}},     {0, 0, 119, {0, -119}}, // north on the horizon, straight up
        {0, 90, 119, {119, 0}},                            // east to the right
        {0, 180, 79, {0, 79}},     {0, 270, 79, {-79, 0}}, {30, 45, 119, {56, -56}},
        {-1, -1, 39, {-1, -39}}, // empty fields: just outside the horizon, near the top
        {-1, -1, 119, {-2, -120}}, {120, 0, 119, {0, 40}}, // above 90 is not clamped: beyond the zenith
        {-30, 90, 90, {120, 0}},                           // below the horizon: outside it
    };
    for (const Case& c : cases) {
        EXPECT_EQ(satview::DiscOffset(c.elevation, c.azimuth, c.radius), c.offset)
            << c.elevation << "/" << c.azimuth << " r " << c.radius;
    }
}

TEST(SatViewGeometry, AbsurdAnglesStayBoundedOutsideTheWindow)
{
    const int extremes[] = {INT_MIN, -1000000, -1, 500, 1000000000, INT_MAX};
    for (int radius : {0, 39, 119}) {
        for (int elevation : extremes) {
            for (int azimuth : extremes) {
                const QPoint p = satview::DiscOffset(elevation, azimuth, radius);
                EXPECT_LE(std::abs(p.x()), 4 * radius + 16);
                EXPECT_LE(std::abs(p.y()), 4 * radius + 16);
            }
        }
    }
    // Far below the horizon the disc stays out of the window rather than folding back in.
    const QPoint p = satview::DiscOffset(-1000000, 0, 39);
    EXPECT_GT(std::hypot(p.x(), p.y()), 2 * 39 + 10);
}

TEST(SatViewGeometry, SnrColourRunsFromRedToGreen)
{
    const QRgb red = 0xFF0000, green = 0x00FF00;
    EXPECT_EQ(Rgb(satview::SnrColour(0)), red);
    EXPECT_EQ(Rgb(satview::SnrColour(-1)), red); // empty field
    EXPECT_EQ(Rgb(satview::SnrColour(INT_MIN)), red);
    EXPECT_EQ(Rgb(satview::SnrColour(50)), green);
    EXPECT_EQ(Rgb(satview::SnrColour(55)), green);
    EXPECT_EQ(Rgb(satview::SnrColour(999999999)), green);
    EXPECT_EQ(Rgb(satview::SnrColour(25)), 0xFFFF00u);
    for (int snr : {5, 12, 20, 33, 44}) EXPECT_EQ(Rgb(satview::SnrColour(snr)), Ramp(snr)) << snr;
}

TEST(SatViewGeometry, SizesOfTheWells)
{
    struct Case {
        int radius, chartFont, disc, discFont;
    } cases[] = {{39, 6, 3, 4}, {79, 9, 7, 7}, {119, 11, 10, 9}};
    for (const Case& c : cases) {
        EXPECT_EQ(satview::ChartFontSize(c.radius), c.chartFont);
        EXPECT_EQ(satview::DiscRadius(c.radius), c.disc);
        EXPECT_EQ(satview::DiscFontSize(c.radius), c.discFont);
    }
}

TEST(SatView, StartsInSnrModeWithItsMenu)
{
    CSatView view;
    EXPECT_EQ(view.Caption(), "Satellites");
    EXPECT_EQ(view.ShownNumber(), CSatView::ModeSNR);
    EXPECT_EQ(view.GetValueText(), "No Satellites in view");

    Seams().popupAnswers.push_back(2);
    view.ShowContextMenu(QPoint(10, 10));
    ASSERT_EQ(Seams().popups.size(), 1u);
    std::vector<QString> texts;
    for (const auto& item : Seams().popups[0])
        if (!item.separator) texts.push_back(item.text);
    const std::vector<QString> expected = {"Signal To Noise Ratio", "Pseudo Random Noise ID",
                                           "No Satellites in view"};
    EXPECT_EQ(texts, expected); // no Analog/Digital choice
    EXPECT_TRUE(Seams().popups[0][0].checked);
    EXPECT_EQ(view.ShownNumber(), CSatView::ModePRN);
}

TEST(SatView, DiscsSitAtTheirPlaceInTheColourOfTheirSnr)
{
    CPlacedSatView placed(80);
    const int R = placed.view->Radius();
    ASSERT_EQ(R, 39);
    CNMEAParser parser;
    FeedSky(parser, placed.view);
    ASSERT_EQ(placed.view->Satellites(), &parser);
    EXPECT_EQ(placed.view->GetValueText(), "3 of 6 sats in use");

    const QImage image = placed.view->Render();
    for (const Sat& s : kSky) {
        const QPoint c = ExpectedCentre(s.elevation, s.azimuth, R);
        ASSERT_TRUE(image.rect().contains(c)) << s.prn;
        EXPECT_EQ(Px(image, c.x(), c.y()), Ramp(s.snr)) << "PRN " << s.prn;
    }
    // The empty SNR is red, the one of 45 dB-Hz nearly green.
    EXPECT_EQ(Px(image, R + 9, R - 9), 0xFF0000u);
}

TEST(SatView, LargerWellsKeepTheGeometry)
{
    for (int size : {160, 240}) {
        CPlacedSatView placed(size);
        const int R = placed.view->Radius();
        const int m = satview::DiscRadius(R);
        CNMEAParser parser;
        FeedSky(parser, placed.view);
        const QImage image = placed.view->Render();
        for (const Sat& s : kSky) {
            if (s.elevation <= 0) continue; // on or beyond the edge of the window
            // The number printed in the disc covers a few pixels: most of the disc keeps its colour.
            const QPoint c = ExpectedCentre(s.elevation, s.azimuth, R);
            EXPECT_GT(CountIn(image, c, m, Ramp(s.snr)), MostOfDisc(m)) << "PRN " << s.prn << " in " << size;
        }
    }
}

TEST(SatView, UsedSatellitesAreOutlinedInBlack)
{
    CPlacedSatView placed(80);
    const int R = placed.view->Radius();
    const int m = satview::DiscRadius(R);
    CNMEAParser parser;
    FeedSky(parser, placed.view);
    const QImage image = placed.view->Render();
    for (const Sat& s : kSky) {
        if (s.elevation <= 0) continue;
        const QPoint c = ExpectedCentre(s.elevation, s.azimuth, R);
        const int black = CountIn(image, c, m + 1, 0x000000);
        if (parser.m_gsa.IsUsed(s.prn))
            EXPECT_GE(black, 8) << "PRN " << s.prn;
        else
            EXPECT_EQ(black, 0) << "PRN " << s.prn;
    }

    // A newer GSA decides: 05 is used now, 04 no longer.
    ASSERT_EQ(Feed(parser, "GPGSA,A,3,05,09,,,,,,,,,,,2.5,1.3,2.1"), ST_GSA);
    const QImage after = placed.view->Render();
    EXPECT_EQ(CountIn(after, ExpectedCentre(90, 0, R), m + 1, 0x000000), 0);
    EXPECT_GE(CountIn(after, ExpectedCentre(0, 90, R), m + 1, 0x000000), 4);
}

TEST(SatView, NumbersInTheDiscsFollowTheModeInLargerWells)
{
    CPlacedSatView small(80), big(240);
    CNMEAParser parser;
    ASSERT_EQ(Feed(parser, "GPGSA,A,3,,,,,,,,,,,,,2.5,1.3,2.1"), ST_GSA); // nothing outlined
    FeedGroup(parser, nullptr, {{120, 45, 90, 44}}, 1, 1);
    small.view->SetSatellites(parser);
    big.view->SetSatellites(parser);

    const QPoint cs = ExpectedCentre(45, 90, small.view->Radius());
    EXPECT_EQ(CountIn(small.view->Render(), cs, satview::DiscRadius(39), 0x000000), 0); // too small for text

    const int R = big.view->Radius();
    const int m = satview::DiscRadius(R);
    const QPoint c = ExpectedCentre(45, 90, R);
    const QImage snr = big.view->Render();
    big.view->SetMode(CSatView::ModePRN);
    const QImage prn = big.view->Render();
    auto dark = [&](const QImage& image) {
        int n = 0;
        for (int y = c.y() - m; y <= c.y() + m; ++y)
            for (int x = c.x() - m; x <= c.x() + m; ++x)
                if (qGray(image.pixel(x, y)) < 100) ++n;
        return n;
    };
    EXPECT_GT(dark(snr), 0);
    EXPECT_GT(dark(prn), 0);
    EXPECT_NE(snr.copy(c.x() - m, c.y() - m, 2 * m + 1, 2 * m + 1),
              prn.copy(c.x() - m, c.y() - m, 2 * m + 1, 2 * m + 1));
}

TEST(SatView, ChangesOnlyWhenTheGroupIsComplete)
{
    CPlacedSatView placed(80);
    CNMEAParser parser;
    ASSERT_EQ(Feed(parser, "GPGSV,2,1,05,01,45,000,30,02,45,090,30,03,45,180,30,04,45,270,30"), ST_GSV);
    placed.view->SetSatellites(parser);
    EXPECT_EQ(placed.view->Satellites(), nullptr);
    EXPECT_EQ(placed.view->GetValueText(), "No Satellites in view");
    ASSERT_EQ(Feed(parser, "GPGSV,2,2,05,05,10,010,20"), ST_GSV);
    placed.view->SetSatellites(parser);
    EXPECT_EQ(placed.view->Satellites(), &parser);
    EXPECT_EQ(placed.view->GetValueText(), "0 of 5 sats in use");

    placed.view->Reset();
    EXPECT_EQ(placed.view->Satellites(), nullptr);
    EXPECT_EQ(placed.view->GetValueText(), "No Satellites in view");
}

TEST(SatView, DrawsNoMoreThanTheTableHolds)
{
    // Sixteen in view: three messages fill the twelve records, the fourth cannot be stored.
    std::vector<Sat> sats;
    sats.reserve(16);
    for (int i = 0; i < 12; ++i) sats.push_back({i + 1, 45, i * 30, 40});
    for (int i = 0; i < 4; ++i) sats.push_back({13 + i, 90, 0, 10}); // would sit at the centre
    CPlacedSatView placed(240);
    const int R = placed.view->Radius();
    const int m = satview::DiscRadius(R);
    const QImage empty = placed.view->Render();

    CNMEAParser parser;
    ASSERT_EQ(Feed(parser, "GPGSA,A,3,,,,,,,,,,,,,2.5,1.3,2.1"), ST_GSA);
    FeedGroup(parser, placed.view, sats, 16, 4);
    ASSERT_EQ(placed.view->Satellites(), &parser);
    EXPECT_EQ(parser.m_gsv.UsableCount(), 12);
    EXPECT_EQ(placed.view->GetValueText(), "0 of 16 sats in use");

    auto check = [&](const QImage& image) {
        std::vector<QPoint> centres;
        centres.reserve(12);
        for (int i = 0; i < 12; ++i) centres.push_back(ExpectedCentre(45, i * 30, R));
        for (const QPoint& c : centres) EXPECT_GT(CountIn(image, c, m, Ramp(40)), MostOfDisc(m));
        // Every pixel that changed belongs to one of the twelve discs.
        int stray = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) {
                if (Px(image, x, y) == Px(empty, x, y)) continue;
                bool inDisc = false;
                for (const QPoint& c : centres)
                    if (std::abs(x - c.x()) <= m + 1 && std::abs(y - c.y()) <= m + 1) inDisc = true;
                if (!inDisc) ++stray;
            }
        EXPECT_EQ(stray, 0);
    };
    check(placed.view->Render());

    // Whatever count a receiver announces, the table is the bound.
    parser.m_gsv.m_nInView = INT_MAX;
    check(placed.view->Render());
    parser.m_gsv.m_nInView = -7;
    EXPECT_EQ(placed.view->Render(), empty);
    parser.m_gsv.m_nInView = 0;
    EXPECT_EQ(placed.view->Render(), empty);
    EXPECT_EQ(placed.view->GetValueText(), "0 of 0 sats in use");
}

TEST(SatView, AbsurdValuesStayDefined)
{
    CNMEAParser parser;
    ASSERT_EQ(Feed(parser, "GPGSA,A,3,07,08,09,10,,,,,,,,,2.5,1.3,2.1"), ST_GSA);
    ASSERT_EQ(Feed(parser, "GPGSV,1,1,04,07,500,-1,999999999,08,45,720,999999999,"
                           "09,-1000,100000,-5,10,2147483647,-2147483647,2147483647"),
              ST_GSV);
    for (int size : {80, 160, 240}) {
        CPlacedSatView placed(size);
        placed.view->SetSatellites(parser);
        const QImage image = placed.view->Render();
        ASSERT_FALSE(image.isNull());
        // Azimuth 720 is north again; an SNR beyond the scale is green.
        const int R = placed.view->Radius();
        EXPECT_GT(CountIn(image, ExpectedCentre(45, 0, R), satview::DiscRadius(R) - 1, 0x00FF00), 0) << size;
        placed.view->SetMode(CSatView::ModePRN);
        EXPECT_FALSE(placed.view->Render().isNull());
    }
}

TEST(SatView, ChartHasRingsSpokesAndLabelsWhereTheyFit)
{
    for (int size : {80, 240}) {
        CPlacedSatView placed(size);
        const int R = placed.view->Radius();
        const QImage image = placed.view->Render();
        const QRgb grey = 0x999999;
        // Spokes every 30 degrees, between the rings.
        for (int j = 0; j < 12; ++j) {
            const double a = j * std::numbers::pi / 6;
            const int s = R / 2; // between the 60 and 30 degree rings, clear of the labels
            const QPoint p(R + static_cast<int>(std::lround(s * std::sin(a))),
                           R - static_cast<int>(std::lround(s * std::cos(a))));
            EXPECT_GT(CountIn(image, p, 1, grey), 0) << "spoke " << j << " in " << size;
        }
        // The two elevation rings, met at 45 degrees between two spokes.
        const int d = R / 3;
        for (int k = 1; k <= 2; ++k) {
            const int o = static_cast<int>(std::lround(k * d * std::sqrt(0.5)));
            EXPECT_GT(CountIn(image, QPoint(R + o, R - o), 1, grey), 0) << "ring " << k << " in " << size;
        }
        // "N" at the top, at five sixths of the radius: only in wells large enough.
        const QPoint north(R, R - (5 * R) / 6);
        int dark = 0;
        for (int y = north.y() - 4; y <= north.y() + 4; ++y)
            for (int x = north.x() - 4; x <= north.x() + 4; ++x)
                if (qGray(image.pixel(x, y)) < 100) ++dark;
        if (size == 240)
            EXPECT_GT(dark, 0);
        else
            EXPECT_EQ(dark, 0);
    }
}

TEST(SatViewSky, FortySatellitesOfFourSystemsSitWhereTheirAnglesPutThem)
{
    const CSky sky = FortySatellites();
    ASSERT_EQ(sky.Satellites().size(), 40u);
    CPlacedSatView placed(80);
    const int R = placed.view->Radius();
    const int m = satview::DiscRadius(R);
    CNMEAParser parser;
    ShowSky(parser, sky);
    placed.view->SetSatellites(parser);
    EXPECT_EQ(placed.view->GetValueText(), "26 of 40 sats in use");

    const QImage image = placed.view->Render();
    for (const CSkySatellite& s : sky.Satellites()) {
        const QPoint c = ExpectedCentre(s.m_nElevation, s.m_nAzimuth, R);
        const std::string what = std::string(GnssSystemName(s.m_nSystem)) + " " + std::to_string(s.m_nPRN);
        EXPECT_EQ(Px(image, c.x(), c.y()), Ramp(s.m_nSNR)) << what;
        const int black = CountIn(image, c, m, 0x000000);
        if (s.m_bUsed)
            EXPECT_GE(black, 4) << what;
        else
            EXPECT_EQ(black, 0) << what;
    }

    // The sky the parser keeps is the one shown: a new one replaces it at the next paint.
    CSky one;
    one.m_satellites.push_back({GNSS_GALILEO, 5, 90, 0, 50, true});
    one.m_nInView = 1;
    one.m_nUsed = 1;
    parser.m_sky = one;
    EXPECT_EQ(placed.view->GetValueText(), "1 of 1 sats in use");
    const QImage after = placed.view->Render();
    EXPECT_EQ(Px(after, R, R), 0x00FF00u);
    const QPoint gone = ExpectedCentre(sky.Satellites()[0].m_nElevation, sky.Satellites()[0].m_nAzimuth, R);
    EXPECT_EQ(CountIn(after, gone, m, Ramp(sky.Satellites()[0].m_nSNR)), 0);
}

TEST(SatViewSky, EachSystemHasAMarkOfItsOwnOfAboutADiscsSize)
{
    const GnssSystem systems[] = {GNSS_GPS,  GNSS_GLONASS, GNSS_GALILEO, GNSS_BEIDOU,
                                  GNSS_QZSS, GNSS_NAVIC,   GNSS_UNKNOWN};
    for (int size : {80, 160, 240}) {
        CPlacedSatView placed(size);
        const int R = placed.view->Radius();
        const int m = satview::DiscRadius(R);
        const QImage empty = placed.view->Render();
        const QPoint c(R, R);
        std::vector<std::vector<bool>> footprints;
        for (GnssSystem system : systems) {
            SCOPED_TRACE(std::string(GnssSystemName(system)) + " in " + std::to_string(size));
            QImage images[2];
            for (bool used : {false, true}) {
                CSky sky;
                sky.m_satellites.push_back({system, 7, 90, 0, 50, used});
                CNMEAParser parser;
                ShowSky(parser, sky);
                placed.view->SetSatellites(parser);
                images[used] = placed.view->Render();
                // The mark lies within a pixel of the disc's box, and the outline keeps its size.
                const std::vector<bool> covered = Footprint(images[used], empty, c, m + 2);
                const std::vector<bool> inner = Footprint(images[used], empty, c, m + 1);
                EXPECT_EQ(std::count(covered.begin(), covered.end(), true),
                          std::count(inner.begin(), inner.end(), true));
                const auto area = std::count(inner.begin(), inner.end(), true);
                EXPECT_GT(area, 2 * m * m);
                EXPECT_LT(area, 5 * (m + 1) * (m + 1));
                if (!used) footprints.push_back(inner);
            }
            // Used, the mark gains a black outline and nothing else (larger wells print a number
            // in black in both).
            int outline = 0, other = 0;
            for (int y = c.y() - m - 2; y <= c.y() + m + 2; ++y)
                for (int x = c.x() - m - 2; x <= c.x() + m + 2; ++x)
                    if (Px(images[0], x, y) != Px(images[1], x, y))
                        ++(Px(images[1], x, y) == 0 ? outline : other);
            EXPECT_GE(outline, 4 * m);
            // The disc is drawn as it always was, its outline inside its box.
            if (system != GNSS_GPS) {
                EXPECT_EQ(other, 0);
            }
        }
        // GPS keeps its disc; no two systems share a shape.
        EXPECT_EQ(satview::MarkOf(GNSS_GPS), satview::Mark::Disc);
        for (std::size_t i = 0; i < footprints.size(); ++i)
            for (std::size_t j = i + 1; j < footprints.size(); ++j)
                EXPECT_NE(footprints[i], footprints[j])
                    << GnssSystemName(systems[i]) << " and " << GnssSystemName(systems[j]) << " in " << size;
    }
}

TEST(SatViewSky, TheLegendNamesTheSystemsInViewInTheCorners)
{
    auto skyOf = [](const std::vector<GnssSystem>& systems) {
        CSky sky;
        int prn = 1;
        // Near the zenith: clear of the corners.
        for (GnssSystem system : systems) sky.m_satellites.push_back({system, prn++, 80, prn * 50, 30, false});
        return sky;
    };
    // Each system once, in the order of the system ids, an unknown one last.
    EXPECT_EQ(satview::SystemsIn(skyOf({GNSS_BEIDOU, GNSS_GPS, GNSS_UNKNOWN, GNSS_BEIDOU, GNSS_GLONASS})),
              (std::vector<GnssSystem>{GNSS_GPS, GNSS_GLONASS, GNSS_BEIDOU, GNSS_UNKNOWN}));
    EXPECT_TRUE(satview::SystemsIn(CSky()).empty());

    struct Case {
        std::vector<GnssSystem> systems;
        // Top left, top right, bottom left, bottom right: an entry there or not.
        bool corners[4];
    } const cases[] = {
        {{GNSS_GPS}, {false, false, false, false}},    // GPS alone: the chart as it always was
        {{GNSS_GLONASS}, {true, false, false, false}}, // the square must be explained
        {{GNSS_GPS, GNSS_GALILEO}, {true, true, false, false}},
        {{GNSS_GPS, GNSS_GLONASS, GNSS_GALILEO, GNSS_BEIDOU}, {true, true, true, true}},
        {{GNSS_GLONASS, GNSS_BEIDOU, GNSS_QZSS}, {true, true, true, false}},
    };
    for (int size : {80, 240}) {
        CPlacedSatView placed(size);
        const int w = placed.view->width();
        const QImage empty = placed.view->Render();
        const int corner = w / 6;
        const QRect corners[4] = {QRect(0, 0, corner, corner), QRect(w - corner, 0, corner, corner),
                                  QRect(0, w - corner, corner, corner),
                                  QRect(w - corner, w - corner, corner, corner)};
        for (const Case& c : cases) {
            CNMEAParser parser;
            ShowSky(parser, skyOf(c.systems));
            placed.view->SetSatellites(parser);
            const QImage image = placed.view->Render();
            for (int k = 0; k < 4; ++k) {
                const bool entry = Changed(image, empty, corners[k]);
                EXPECT_EQ(entry, c.corners[k]) << c.systems.size() << " systems, corner " << k << " in " << size;
            }
        }
    }
}

TEST(SatViewSky, SixSystemsShareTheCornersTwoDeep)
{
    CPlacedSatView placed(240);
    const int w = placed.view->width();
    const QImage empty = placed.view->Render();
    CSky five, six;
    int prn = 1;
    for (GnssSystem system : {GNSS_GPS, GNSS_GLONASS, GNSS_GALILEO, GNSS_BEIDOU, GNSS_QZSS, GNSS_NAVIC}) {
        if (system != GNSS_NAVIC) five.m_satellites.push_back({system, prn, 85, prn * 60, 30, false});
        six.m_satellites.push_back({system, prn, 85, prn * 60, 30, false});
        ++prn;
    }
    CNMEAParser parser;
    ShowSky(parser, five);
    placed.view->SetSatellites(parser);
    const QImage withFive = placed.view->Render();
    parser.m_sky = six;
    const QImage withSix = placed.view->Render();
    // The fifth entry goes under the first, the sixth under the second; the bottom stays as it was.
    const QRect belowLeft(0, w / 12, w / 5, w / 12), belowRight(w - w / 5, w / 12, w / 5, w / 12);
    EXPECT_TRUE(Changed(withFive, empty, belowLeft));
    EXPECT_FALSE(Changed(withFive, empty, belowRight));
    EXPECT_TRUE(Changed(withSix, empty, belowRight));
    const QRect bottom(0, w - w / 6, w, w / 6);
    EXPECT_EQ(withFive.copy(bottom), withSix.copy(bottom));
}

TEST(SatViewSky, OnlyTheGpsTalkerShowsTheTablesAsAlways)
{
    // Read as the GPS talker alone is, the tables are the sky whatever the parser keeps besides:
    // the GSV records in the receiver's order, used by the latest GSA, the counts as received.
    CPlacedSatView placed(240);
    CNMEAParser parser;
    FeedSky(parser, placed.view);
    const QImage gpsOnly = placed.view->Render();
    CSky other = FortySatellites();
    parser.m_sky = other;
    EXPECT_EQ(placed.view->Render(), gpsOnly);
    EXPECT_EQ(placed.view->GetValueText(), "3 of 6 sats in use");

    const CSky sky = satview::GpsSky(parser);
    ASSERT_EQ(sky.Satellites().size(), kSky.size());
    for (std::size_t i = 0; i < kSky.size(); ++i) {
        const CSkySatellite& s = sky.Satellites()[i];
        EXPECT_EQ(s.m_nSystem, GNSS_GPS);
        EXPECT_EQ(s.m_nPRN, kSky[i].prn);
        EXPECT_EQ(s.m_nElevation, kSky[i].elevation);
        EXPECT_EQ(s.m_nAzimuth, kSky[i].azimuth);
        EXPECT_EQ(s.m_nSNR, kSky[i].snr);
        EXPECT_EQ(s.m_bUsed, parser.m_gsa.IsUsed(kSky[i].prn));
    }
    EXPECT_EQ(sky.InView(), 6);
    EXPECT_EQ(sky.Used(), 3);

    // Every talker read: the parser's sky, with its legend.
    parser.m_bAllSystems = true;
    EXPECT_NE(placed.view->Render(), gpsOnly);
    EXPECT_EQ(placed.view->GetValueText(), "26 of 40 sats in use");
}

// A u-blox M9N of four systems, read whole as the intake reads it: the chart is the parser's sky
// of 43 satellites. Each mark that no later one covers is where its angles put it.
TEST(SatViewSky, ARealReceiverOfFourSystems)
{
    REQUIRE_SHARED_DATA();
    const std::string bytes = testdata::ReadFile(testdata::SharedDir() / "nmea" / "ublox-neo-m9n-nmea.nmea");
    ASSERT_FALSE(bytes.empty());
    CPlacedSatView placed(80);
    const int R = placed.view->Radius();
    const int m = satview::DiscRadius(R);
    CNMEAParser parser;
    parser.m_bAllSystems = true;
    for (std::size_t start = 0; start < bytes.size();) {
        const std::size_t end = std::min(bytes.find('\n', start), bytes.size() - 1) + 1;
        if (parser.ParseLine(std::string_view(bytes).substr(start, end - start)) == ST_GSV)
            placed.view->SetSatellites(parser);
        start = end;
    }
    ASSERT_EQ(placed.view->Satellites(), &parser);
    const std::vector<CSkySatellite>& sats = parser.Sky().Satellites();
    ASSERT_GE(sats.size(), 40u);
    EXPECT_EQ(satview::SystemsIn(parser.Sky()),
              (std::vector<GnssSystem>{GNSS_GPS, GNSS_GLONASS, GNSS_GALILEO, GNSS_BEIDOU}));
    EXPECT_EQ(placed.view->GetValueText(),
              QString::fromStdString(
                  tervion::Format("%d of %d sats in use", parser.Sky().Used(), parser.Sky().InView())));

    const QImage image = placed.view->Render();
    int checked = 0;
    for (std::size_t i = 0; i < sats.size(); ++i) {
        const CSkySatellite& s = sats[i];
        if (s.m_nElevation < 0 || s.m_nAzimuth < 0) continue;
        const QPoint c = ExpectedCentre(s.m_nElevation, s.m_nAzimuth, R);
        bool covered = false;
        for (std::size_t j = i + 1; j < sats.size(); ++j) {
            const QPoint d = ExpectedCentre(sats[j].m_nElevation, sats[j].m_nAzimuth, R) - c;
            if (std::abs(d.x()) <= m + 1 && std::abs(d.y()) <= m + 1) covered = true;
        }
        if (covered) continue;
        EXPECT_EQ(Px(image, c.x(), c.y()), Ramp(s.m_nSNR)) << GnssSystemName(s.m_nSystem) << " " << s.m_nPRN;
        ++checked;
    }
    EXPECT_GE(checked, 30);
}
