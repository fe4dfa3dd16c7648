// The Map page with a large map: loading an 8000 x 8000 JPEG (made here, once), and one repaint
// at zoom 1 and at zoom 4 with a track over it. The process's resident memory is reported with
// each, in MB, as counters.
#include <benchmark/benchmark.h>

#include <QDir>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>

#include <fstream>
#include <string>

#include "maps/mapoverlay.h"
#include "maps/mapview.h"
#include "platform/paths.h"

namespace {

double ResidentMegabytes()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmRSS:", 0) == 0) return std::stod(line.substr(6)) / 1024.0;
    return 0.0;
}

// A map with some structure, so the JPEG is of a realistic size: a grid and bands of colour.
const QString& LargeJpeg()
{
    static const QString path = [] {
        QDir().mkpath(platform::DataDir());
        QString file = platform::DataFile(QStringLiteral("large.jpg"));
        QImage image(8000, 8000, QImage::Format_RGB32);
        for (int y = 0; y < image.height(); ++y) {
            auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
            for (int x = 0; x < image.width(); ++x)
                line[x] = (x % 100 == 0 || y % 100 == 0)
                              ? qRgb(60, 60, 60)
                              : qRgb(120 + (x / 37) % 100, 160 + (y / 53) % 80, 90 + ((x + y) / 71) % 120);
        }
        image.save(file, "JPEG", 85);
        return file;
    }();
    return path;
}

CMapInfo CalibratedLarge()
{
    CMapInfo map = CMapInfo::ForImage(LargeJpeg(), 8000, 8000);
    map.SetReferencePoints({CPositionPair({}, QPoint(8000, 8000), CPosition(12.0, 47.0, 0.0)),
                            CPositionPair({}, QPoint(0, 0), CPosition(11.0, 48.0, 0.0))});
    return map;
}

void BM_MapLoadLargeJpeg(benchmark::State& state)
{
    LargeJpeg();
    CMapView view(platform::DataDir());
    for (auto _ : state) {
        const bool ok = view.LoadMapImage(LargeJpeg());
        benchmark::DoNotOptimize(ok);
    }
    state.counters["rss_mb"] = ResidentMegabytes();
}
BENCHMARK(BM_MapLoadLargeJpeg)->Unit(benchmark::kMillisecond)->Iterations(3);

// One repaint at a zoom (1: every image pixel a screen pixel; 4: two steps out four times) with
// a track of 2000 points drawn across the map, at scale 1.
void BM_MapRepaint(benchmark::State& state)
{
    CMapView view(platform::DataDir());
    view.Catalogue().Append(CalibratedLarge());
    view.LoadMapImage(LargeJpeg());
    view.SetFixValid(true);
    for (int i = 0; i < 2000; ++i)
        view.SetPosition(CPosition(11.0 + i / 2000.0, 48.0 - (i % 400) / 400.0 * 0.9 - 0.05, 0.0));
    view.Render(1.0); // the track goes onto its layer once
    const int steps = static_cast<int>(state.range(0));
    for (int i = 0; i < steps; ++i) view.ZoomOut();
    view.SetCursor(QPoint(4000, 4000));
    for (auto _ : state) benchmark::DoNotOptimize(view.Render(1.0));
    state.counters["zoom"] = view.Zoom();
    state.counters["rss_mb"] = ResidentMegabytes();
    state.counters["track_layer_mb"] = static_cast<double>(view.TrackOverlay()->Bytes()) / (1024.0 * 1024.0);
}
BENCHMARK(BM_MapRepaint)->ArgName("zoom_out_steps")->Arg(0)->Arg(4)->Unit(benchmark::kMillisecond);

} // namespace
