// Geodesy and the number text behind every coordinate readout: UTM both ways, the great-circle
// distance, the position and distance texts, and our locale-free Format against snprintf.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <iterator>
#include <string>
#include <vector>

#include "base/numtext.h"
#include "geo/distance.h"
#include "geo/position.h"

namespace {

// Positions spread over the UTM bands and all zones, the same on every run; cycling through them
// keeps one lucky input from standing for the whole.
const std::vector<CPosition>& Positions()
{
    static const std::vector<CPosition> positions = [] {
        std::vector<CPosition> v;
        for (int i = 0; i < 64; ++i) {
            double lat = -79.0 + (i * 37 % 64) * (162.0 / 63.0);
            double lon = -179.5 + (i * 23 % 64) * (359.0 / 63.0);
            v.emplace_back(lon, lat, 0.0);
        }
        return v;
    }();
    return positions;
}

struct UTM {
    double northing, easting;
    std::string zone;
};

void BM_ToUTM(benchmark::State& state)
{
    const auto& positions = Positions();
    std::size_t i = 0;
    double northing = 0, easting = 0;
    std::string zone;
    for (auto _ : state) {
        positions[i++ % positions.size()].ToUTM(northing, easting, zone);
        benchmark::DoNotOptimize(northing);
        benchmark::DoNotOptimize(easting);
        benchmark::DoNotOptimize(zone.data());
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ToUTM);

void BM_FromUTM(benchmark::State& state)
{
    std::vector<UTM> grid;
    for (const CPosition& p : Positions()) {
        UTM u;
        p.ToUTM(u.northing, u.easting, u.zone);
        grid.push_back(u);
    }
    std::size_t i = 0;
    CPosition p;
    for (auto _ : state) {
        const UTM& u = grid[i++ % grid.size()];
        benchmark::DoNotOptimize(p.FromUTM(u.northing, u.easting, u.zone));
        benchmark::DoNotOptimize(p.m_dLatitude);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_FromUTM);

void BM_DistanceTo(benchmark::State& state)
{
    const auto& positions = Positions();
    std::size_t i = 0;
    for (auto _ : state) {
        const CPosition& a = positions[i % positions.size()];
        const CPosition& b = positions[(i + 1) % positions.size()];
        ++i;
        benchmark::DoNotOptimize(a.DistanceTo(b));
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_DistanceTo);

// Argument: the CoordFormat (1 decimal degrees, 2 degrees and minutes, 3 with seconds, 4 UTM).
void BM_PositionFormat(benchmark::State& state)
{
    const auto format = static_cast<CoordFormat>(state.range(0));
    const auto& positions = Positions();
    std::size_t i = 0;
    std::string out;
    for (auto _ : state) {
        positions[i++ % positions.size()].Format(out, ", ", format);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_PositionFormat)->ArgName("format")->DenseRange(CF_DD_DDDDDD, CF_UTM);

// Argument: the UnitSystem (1 metric, 2 imperial, 3 nautic); lengths on both sides of 10 km.
void BM_DistanceFormat(benchmark::State& state)
{
    const auto system = static_cast<UnitSystem>(state.range(0));
    static const double kMetres[] = {0.0, 523.4, 9999.9, 10000.1, 12345.6, 987654.3, 4.2e6, 1.9e7};
    std::size_t i = 0;
    std::string out;
    for (auto _ : state) {
        CDistance(kMetres[i++ % std::size(kMetres)]).Format(out, system);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_DistanceFormat)->ArgName("units")->DenseRange(US_METRIC, US_NAUTIC);

const double kDegrees[] = {0.0, 7.5, 48.1173, 52.535390, 123.456789, 179.999999, 89.9999995, 13.4};

// The conversion of decimal-degree texts; both sides produce a std::string.
void BM_FormatDegrees_tervion(benchmark::State& state)
{
    std::size_t i = 0;
    for (auto _ : state) {
        std::string text = tervion::Format("%09.6lf", kDegrees[i++ % std::size(kDegrees)]);
        benchmark::DoNotOptimize(text.data());
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_FormatDegrees_tervion);

void BM_FormatDegrees_snprintf(benchmark::State& state)
{
    std::size_t i = 0;
    char buf[64];
    for (auto _ : state) {
        int n = std::snprintf(buf, sizeof buf, "%09.6lf", kDegrees[i++ % std::size(kDegrees)]);
        std::string text(buf, static_cast<std::size_t>(n));
        benchmark::DoNotOptimize(text.data());
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_FormatDegrees_snprintf);

} // namespace
