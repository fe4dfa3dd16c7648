// The hot paths above the parser: received lines through the sentence intake into the real
// dashboard, List page and monitor (alone and inside the whole main window), the drawing of the
// instruments, and the monitor's insertions and trims. Offscreen, with a settings file and a data
// folder of its own, so nothing of the user's is read or written.
//
// The instruments are drawn at the device pixel ratio of the screen; run the program with
// QT_SCALE_FACTOR=3 for the ratio of a dense handheld screen (the label names the ratio used).
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QPixmap>
#include <QTemporaryDir>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "base/numtext.h"
#include "instruments/dashboard.h"
#include "link/connectionstate.h"
#include "link/intake.h"
#include "nmea/parser.h"
#include "pages/datalogview.h"
#include "pages/gpsdata.h"
#include "platform/paths.h"
#include "platform/registrykey.h"
#include "shell/childview.h"
#include "shell/linkcontroller.h"
#include "shell/mainframe.h"
#include "support/isolation.h"

namespace {

// "$<body>*hh\r\n" with the checksum of body.
std::string Sentence(std::string_view body)
{
    unsigned sum = 0;
    for (unsigned char c : body) sum ^= c;
    std::string line = "$";
    line += body;
    line += tervion::Format("*%02X\r\n", sum);
    return line;
}

// "DDMM.MMMM" / "DDDMM.MMMM" of a positive angle.
std::string Angle(double degrees, int width)
{
    const int whole = static_cast<int>(degrees);
    return tervion::Format(width == 2 ? "%02d%07.4f" : "%03d%07.4f", whole, (degrees - whole) * 60.0);
}

constexpr int kLinesPerEpoch = 7;

// One epoch a second as a typical receiver sends it (GGA, GSA, three GSV, RMC, VTG) along a drive
// north-east whose speed, course, height and signal strengths change every second, so that every
// instrument has something new to draw.
std::vector<std::string> SyntheticStream(int seconds)
{
    std::vector<std::string> lines;
    lines.reserve(static_cast<std::size_t>(seconds) * kLinesPerEpoch);
    for (int s = 0; s < seconds; ++s) {
        const double lat = 52.5 + s * 0.00005, lon = 13.4 + s * 0.0002;
        const double knots = 20.0 + 8.0 * std::sin(s * 0.05);
        const double course = std::fmod(40.0 + s * 0.7, 360.0);
        const std::string when = tervion::Format("%02d%02d%02d.00", 8 + s / 3600, s / 60 % 60, s % 60);
        const std::string latText = Angle(lat, 2), lonText = Angle(lon, 3);

        lines.push_back(
            Sentence(tervion::Format("GPGGA,%s,%s,N,%s,E,1,%02d,0.95,%.1f,M,44.2,M,,", when.c_str(),
                                     latText.c_str(), lonText.c_str(), 7 + s % 3, 41.3 + s % 50 * 0.4)));
        lines.push_back(Sentence(
            tervion::Format("GPGSA,A,3,02,05,,12,15,18,,24,25,29,,,%.2f,0.95,1.58", 1.8 + s % 7 * 0.01)));
        for (int msg = 1; msg <= 3; ++msg) {
            std::string body = tervion::Format("GPGSV,3,%d,11", msg);
            for (int k = 0; k < (msg < 3 ? 4 : 3); ++k) {
                const int prn = (msg - 1) * 4 + k + 1;
                body += tervion::Format(",%02d,%02d,%03d,%02d", prn, 10 + prn * 5, (prn * 29 + s / 10) % 360,
                                        25 + (prn + s) % 20);
            }
            lines.push_back(Sentence(body));
        }
        lines.push_back(Sentence(tervion::Format("GPRMC,%s,A,%s,N,%s,E,%.2f,%.1f,150824,2.9,E", when.c_str(),
                                                 latText.c_str(), lonText.c_str(), knots, course)));
        lines.push_back(Sentence(tervion::Format("GPVTG,%.1f,T,%.1f,M,%.2f,N,%.2f,K", course,
                                                 std::fmod(course + 357.1, 360.0), knots, knots * 1.852)));
    }
    return lines;
}

// Ten minutes of driving; the benchmarks cycle through it.
const std::vector<std::string>& Stream()
{
    static const std::vector<std::string> stream = SyntheticStream(600);
    return stream;
}

// The monitor showing every sentence type, as a user watching the receiver would set it.
void ShowAllTypes(CDataLogView& monitor)
{
    for (const char* name : {"showGGA", "showRMC", "showVTG", "showGSV", "showGSA", "showOthers"}) {
        auto* box = monitor.findChild<QCheckBox*>(QString::fromLatin1(name));
        if (box && !box->isChecked()) box->click(); // clicked() takes the filter over
    }
}

// The monitor trims on a four-second timer; at one epoch a second that is every fourth epoch.
constexpr int kEpochsPerTrim = 4;

// Arguments: "events" 0 runs the lines alone (the widgets only invalidate themselves), 1 shows the
// pages and lets the event loop paint after every epoch, as it would between two seconds;
// "all_types" 0 leaves the monitor at its first-start filter (only other lines, none here), 1
// shows every type.
void BM_IntakePages(benchmark::State& state)
{
    const bool events = state.range(0) != 0;
    const bool allTypes = state.range(1) != 0;
    CNMEAParser parser;
    CConnectionState connection;
    CSentenceIntake intake(parser, connection);
    CDashboard dashboard;
    CGPSData list;
    CDataLogView monitor;
    list.BuildRows(parser);
    if (allTypes) ShowAllTypes(monitor);
    intake.SetInstruments(&dashboard);
    intake.SetDataPage(&list);
    intake.SetMonitor(&monitor);
    if (events) {
        dashboard.show();
        list.show();
        monitor.show();
        QApplication::processEvents();
    }

    // The first epoch before the timing: from then on every RMC finds a fix.
    const auto& lines = Stream();
    std::size_t i = 0;
    for (; i < kLinesPerEpoch; ++i) intake.HandleLine(lines[i]);
    if (!intake.HasFix()) {
        state.SkipWithError("the stream gives no fix");
        return;
    }
    int epochs = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(intake.HandleLine(lines[i]));
        if (++i == lines.size()) i = 0;
        if (i % kLinesPerEpoch == 0) {
            if (++epochs % kEpochsPerTrim == 0) monitor.TrimHistory();
            if (events) QApplication::processEvents();
        }
    }
    state.SetItemsProcessed(state.iterations());
    state.SetLabel("items are lines");
}
BENCHMARK(BM_IntakePages)->ArgNames({"events", "all_types"})->ArgsProduct({{0, 1}, {0, 1}});

// The same through the whole main window, with every consumer it connects (navigation without a
// target, the log closed, the services); the Dashboard tab is the one shown.
void BM_MainFrameOnLine(benchmark::State& state)
{
    const bool events = state.range(0) != 0;
    CMainFrame frame;
    ShowAllTypes(frame.View().DataLog());
    if (events) {
        frame.show();
        QApplication::processEvents();
    }

    const auto& lines = Stream();
    std::size_t i = 0;
    for (; i < kLinesPerEpoch; ++i) frame.OnLine(lines[i]);
    if (!frame.Intake().HasFix()) {
        state.SkipWithError("the stream gives no fix");
        return;
    }
    int epochs = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(frame.OnLine(lines[i]));
        if (++i == lines.size()) i = 0;
        if (i % kLinesPerEpoch == 0) {
            if (++epochs % kEpochsPerTrim == 0) frame.View().DataLog().TrimHistory();
            if (events) QApplication::processEvents();
        }
    }
    state.SetItemsProcessed(state.iterations());
    state.SetLabel("items are lines");
}
BENCHMARK(BM_MainFrameOnLine)->ArgName("events")->Arg(0)->Arg(1);

// The protected invalidation of the static layer, reached from outside the instruments.
struct CStaticAccess : CGauge {
    using CGauge::InvalidateStatic;
};
void InvalidateStaticLayer(CGauge& gauge)
{
    void (CGauge::*invalidate)() = &CStaticAccess::InvalidateStatic;
    (gauge.*invalidate)();
}

// Two satellite states to alternate between, so the sky chart has a new picture each time.
struct CSkies {
    CNMEAParser parser[2];
    CSkies()
    {
        const auto& lines = Stream();
        for (int k = 0; k < 2; ++k)
            for (std::size_t i = 0; i < kLinesPerEpoch; ++i)
                parser[k].ParseLine(lines[static_cast<std::size_t>(k) * 10 * kLinesPerEpoch + i]);
    }
};

enum Instrument { kClock, kSpeedo, kAltimeter, kCompass, kSatView, kMileage, kInstruments };
const char* const kInstrumentNames[kInstruments] = {"clock",   "speedo",  "altimeter",
                                                    "compass", "satview", "mileage"};

CGauge& InstrumentOf(CDashboard& dashboard, int which)
{
    switch (which) {
    case kClock: return dashboard.Clock();
    case kSpeedo: return dashboard.Speedo();
    case kAltimeter: return dashboard.Altimeter();
    case kCompass: return dashboard.Compass();
    case kSatView: return dashboard.SatView();
    default: return dashboard.Mileage();
    }
}

// A new value for one instrument, different from the last (a value that stays is not drawn again).
void Step(CDashboard& dashboard, const CSkies& skies, int which, std::int64_t n)
{
    const double t = static_cast<double>(n % 100000);
    switch (which) {
    case kClock: dashboard.SetTimeOfDay(36000.0 + std::fmod(t, 40000.0)); break;
    // Within 100 to 1000 km/h: below 100 the dial's auto-ranging marks the static layer dirty on
    // every new value (BM_SpeedoBelow100 measures that).
    case kSpeedo: dashboard.SetSpeed(100.0 + std::fmod(t * 0.37, 90.0)); break;
    case kAltimeter: dashboard.SetAltitude(100.0 + std::fmod(t * 0.9, 800.0)); break;
    case kCompass: dashboard.SetHeading(std::fmod(t * 1.3, 360.0), -1.0, -1.0); break;
    case kSatView: dashboard.SetSatellites(skies.parser[n % 2]); break;
    default: dashboard.Mileage().SetValue(t * 7.0); break;
    }
}

std::string SizeLabel(CGauge& gauge)
{
    return tervion::Format("%dx%d dpr=%.2f", gauge.width(), gauge.height(), gauge.devicePixelRatioF());
}

// One instrument's Render() in its well of the default arrangement. Arguments: the instrument
// (0 clock, 1 speedometer, 2 altimeter, 3 compass, 4 satellite view, 5 mileage), the layer (0 a
// new value only: the cached face plus the dynamic part; 1 the static layer rendered again first,
// as after a mode, unit, night or size change) and the presentation (0 analog, 1 digital).
void BM_GaugeRender(benchmark::State& state)
{
    const int which = static_cast<int>(state.range(0));
    const bool redrawStatic = state.range(1) != 0;
    CDashboard dashboard;
    CSkies skies;
    CGauge& gauge = InstrumentOf(dashboard, which);
    gauge.SetDigital(static_cast<int>(state.range(2)));
    Step(dashboard, skies, which, 0);
    gauge.Render();
    const int staticBefore = gauge.StaticRenderCount();

    std::int64_t n = 1;
    for (auto _ : state) {
        Step(dashboard, skies, which, n++);
        if (redrawStatic) InvalidateStaticLayer(gauge);
        QImage image = gauge.Render();
        benchmark::DoNotOptimize(image.constBits());
    }
    const int staticRenders = gauge.StaticRenderCount() - staticBefore;
    if (!redrawStatic && staticRenders != 0) state.SkipWithError("a new value rendered the static layer");
    if (redrawStatic && staticRenders != static_cast<int>(state.iterations()))
        state.SkipWithError("the static layer was not rendered again");
    state.SetLabel(std::string(kInstrumentNames[which]) + (gauge.IsDigital() ? " digital " : " analog ") +
                   SizeLabel(gauge));
}
void GaugeArgs(benchmark::internal::Benchmark* b)
{
    b->ArgNames({"gauge", "static", "digital"});
    for (int which = 0; which < kInstruments; ++which)
        for (int layer = 0; layer < 2; ++layer) {
            b->Args({which, layer, 0});
            // The satellite view has no digital presentation.
            if (which != kSatView) b->Args({which, layer, 1});
        }
}
BENCHMARK(BM_GaugeRender)->Apply(GaugeArgs);

// The speedometer at town speeds (30 to 90 km/h): the dial's scale expects values from 100 to
// 1000 and re-marks its static layer dirty on every value below, so each new speed renders both
// layers. Argument: the presentation (0 analog, 1 digital, the first-start setting).
void BM_SpeedoBelow100(benchmark::State& state)
{
    CDashboard dashboard;
    CGauge& gauge = dashboard.Speedo();
    gauge.SetDigital(static_cast<int>(state.range(0)));
    gauge.Render();
    const int staticBefore = gauge.StaticRenderCount();
    std::int64_t n = 1;
    for (auto _ : state) {
        dashboard.SetSpeed(30.0 + std::fmod(static_cast<double>(n++ % 100000) * 0.37, 60.0));
        QImage image = gauge.Render();
        benchmark::DoNotOptimize(image.constBits());
    }
    state.counters["static_per_frame"] = benchmark::Counter(
        static_cast<double>(gauge.StaticRenderCount() - staticBefore) / static_cast<double>(state.iterations()));
    state.SetLabel(std::string(gauge.IsDigital() ? "digital " : "analog ") + SizeLabel(gauge));
}
BENCHMARK(BM_SpeedoBelow100)->ArgName("digital")->Arg(0)->Arg(1);

// One frame of the whole page, as the screen gets it: the dashboard grabbed after every
// instrument got a new value (argument 0), or after every static layer was dirtied too (1).
void BM_DashboardFrame(benchmark::State& state)
{
    const bool redrawStatic = state.range(0) != 0;
    CDashboard dashboard;
    CSkies skies;
    dashboard.grab();

    std::int64_t n = 1;
    for (auto _ : state) {
        for (int which = 0; which < kInstruments; ++which) {
            Step(dashboard, skies, which, n);
            if (redrawStatic) InvalidateStaticLayer(InstrumentOf(dashboard, which));
        }
        ++n;
        QPixmap frame = dashboard.grab();
        benchmark::DoNotOptimize(frame.cacheKey());
    }
    state.SetLabel(tervion::Format("dpr=%.2f", dashboard.devicePixelRatioF()));
}
BENCHMARK(BM_DashboardFrame)->ArgName("static")->Arg(0)->Arg(1);

// A burst of lines into the monitor, newest at the top; the monitor is cleared between bursts
// (outside the timing), so each burst starts from an empty page.
void BM_MonitorAddLine(benchmark::State& state)
{
    const auto burst = static_cast<std::size_t>(state.range(0));
    CDataLogView monitor;
    ShowAllTypes(monitor);
    const auto& lines = Stream();
    std::size_t i = 0;
    for (auto _ : state) {
        for (std::size_t k = 0; k < burst; ++k) {
            monitor.AddLine(lines[i]);
            if (++i == lines.size()) i = 0;
        }
        state.PauseTiming();
        monitor.OnClear();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
    state.SetLabel("items are lines");
}
BENCHMARK(BM_MonitorAddLine)->ArgName("burst")->Arg(7)->Arg(64)->Arg(256)->Arg(1024);

// One trim of a full monitor: 256 lines cut back to the 16 of the first-start history size.
void BM_MonitorTrim(benchmark::State& state)
{
    CDataLogView monitor;
    auto* history = monitor.findChild<QComboBox*>(QStringLiteral("history"));
    if (!history || monitor.HistoryLimit() != 16) {
        state.SkipWithError("the monitor does not keep 16 lines");
        return;
    }
    const auto& lines = Stream();
    for (auto _ : state) {
        state.PauseTiming();
        monitor.OnClear();
        for (std::size_t k = 0; k < 256; ++k) monitor.AddLine(lines[k]);
        state.ResumeTiming();
        monitor.TrimHistory();
    }
}
BENCHMARK(BM_MonitorTrim);

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    if (qEnvironmentVariableIsEmpty("QT_LOGGING_RULES")) qputenv("QT_LOGGING_RULES", "qt.multimedia*=false");

    QTemporaryDir root;
    if (!root.isValid() || !testisolation::PointDesktopAt(root.path())) {
        std::fprintf(stderr, "cannot make a temporary folder for the benchmarks\n");
        return 1;
    }

    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Tervion"));
    QApplication::setOrganizationName(QStringLiteral("Tervion"));
    CRegistryKey::SetStoreFile(root.filePath(QStringLiteral("Tervion.ini")));
    platform::SetDataDir(root.filePath(QStringLiteral("Documents/Tervion")));

    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
