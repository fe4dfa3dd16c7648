// The NMEA intake: one line of each type, the tokenizer alone, and a whole log through the line
// splitter as the reader thread and the parser see it. Lines are made here, not read from files,
// so the numbers do not depend on what is lying around.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

#include "nmea/checksum.h"
#include "nmea/linesplitter.h"
#include "nmea/parser.h"

namespace {

// "$<body>*hh\r\n" with the checksum of body.
std::string Sentence(std::string_view body)
{
    std::string line = "$";
    line += body;
    AppendNMEAChecksum(line, body);
    line += "\r\n";
    return line;
}

constexpr const char* kGGA = "GPGGA,081542.00,5232.1234,N,01323.4567,E,1,09,0.95,41.3,M,44.2,M,,";
constexpr const char* kRMC = "GPRMC,081542.00,A,5232.1234,N,01323.4567,E,3.25,271.4,150824,2.9,E";
constexpr const char* kGSA = "GPGSA,A,3,02,05,,12,15,18,,24,25,29,,,1.84,0.95,1.58";
constexpr const char* kGSV = "GPGSV,3,1,11,02,61,118,44,05,23,301,38,12,47,072,41,15,09,204,27";
constexpr const char* kVTG = "GPVTG,271.4,T,268.5,M,3.25,N,6.02,K";

void BM_ParseLine(benchmark::State& state, const char* body, int expected)
{
    const std::string line = Sentence(body);
    CNMEAParser parser;
    if (parser.ParseLine(line) != expected) {
        state.SkipWithError("the line does not parse as its type");
        return;
    }
    for (auto _ : state) benchmark::DoNotOptimize(parser.ParseLine(line));
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(line.size()));
}
BENCHMARK_CAPTURE(BM_ParseLine, GGA, kGGA, ST_GGA);
BENCHMARK_CAPTURE(BM_ParseLine, RMC, kRMC, ST_RMC);
BENCHMARK_CAPTURE(BM_ParseLine, GSA, kGSA, ST_GSA);
BENCHMARK_CAPTURE(BM_ParseLine, GSV, kGSV, ST_GSV);
BENCHMARK_CAPTURE(BM_ParseLine, VTG, kVTG, ST_VTG);

// A checksum mismatch costs the whole scan of the line and then nothing else.
void BM_ParseLineRejected(benchmark::State& state)
{
    std::string line = Sentence(kGGA);
    line[20] = line[20] == '1' ? '2' : '1';
    CNMEAParser parser;
    if (parser.ParseLine(line) != ST_INVALID) {
        state.SkipWithError("the damaged line was accepted");
        return;
    }
    for (auto _ : state) benchmark::DoNotOptimize(parser.ParseLine(line));
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(line.size()));
}
BENCHMARK(BM_ParseLineRejected);

void BM_Tokenize(benchmark::State& state)
{
    const std::string line = Sentence(kGGA);
    CNMEATokenizer tokenizer;
    for (auto _ : state) benchmark::DoNotOptimize(tokenizer.Tokenize(line));
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(line.size()));
}
BENCHMARK(BM_Tokenize);

// One epoch a second as a typical receiver sends it: GGA, GSA, three GSV, RMC, VTG and one
// proprietary line that the parser refuses, along a slow drive north-east.
std::string SyntheticLog(int seconds, int& lines, int& accepted)
{
    std::string log;
    lines = accepted = 0;
    auto add = [&](const std::string& body, bool known) {
        log += Sentence(body);
        ++lines;
        if (known) ++accepted;
    };
    char buf[160];
    for (int s = 0; s < seconds; ++s) {
        double lat = 52.5 + s * 0.00005, lon = 13.4 + s * 0.0002;
        char when[16], latText[16], lonText[16];
        std::snprintf(when, sizeof when, "%02d%02d%02d.00", 8 + s / 3600, s / 60 % 60, s % 60);
        std::snprintf(latText, sizeof latText, "%02d%07.4f", static_cast<int>(lat),
                      (lat - static_cast<int>(lat)) * 60.0);
        std::snprintf(lonText, sizeof lonText, "%03d%07.4f", static_cast<int>(lon),
                      (lon - static_cast<int>(lon)) * 60.0);

        std::snprintf(buf, sizeof buf, "GPGGA,%s,%s,N,%s,E,1,09,0.95,%.1f,M,44.2,M,,", when, latText, lonText,
                      41.3 + s % 20 * 0.1);
        add(buf, true);
        std::snprintf(buf, sizeof buf, "GPGSA,A,3,02,05,,12,15,18,,24,25,29,,,%.2f,0.95,1.58", 1.8 + s % 7 * 0.01);
        add(buf, true);
        for (int msg = 1; msg <= 3; ++msg) {
            int n = std::snprintf(buf, sizeof buf, "GPGSV,3,%d,11", msg);
            for (int k = 0; k < (msg < 3 ? 4 : 3); ++k) {
                int prn = (msg - 1) * 4 + k + 1;
                n += std::snprintf(buf + n, sizeof buf - static_cast<std::size_t>(n), ",%02d,%02d,%03d,%02d",
                                   prn, 10 + prn * 5, prn * 29 % 360, 25 + (prn + s) % 20);
            }
            add(buf, true);
        }
        std::snprintf(buf, sizeof buf, "GPRMC,%s,A,%s,N,%s,E,27.4,63.2,150824,2.9,E", when, latText, lonText);
        add(buf, true);
        add("GPVTG,63.2,T,60.3,M,27.4,N,50.7,K", true);
        add("PGRME,15.0,M,45.0,M,25.0,M", false);
    }
    return log;
}

void BM_ParseLog(benchmark::State& state)
{
    int lines = 0, expected = 0;
    const std::string log = SyntheticLog(static_cast<int>(state.range(0)), lines, expected);
    CNMEAParser parser;
    for (auto _ : state) {
        CLineSplitter splitter;
        int accepted = 0;
        for (char byte : log)
            if (splitter.Push(byte)) accepted += parser.ParseLine(splitter.Line()) != ST_INVALID;
        if (accepted != expected) {
            state.SkipWithError("the log did not parse as made");
            return;
        }
        benchmark::DoNotOptimize(accepted);
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(log.size()));
    state.SetItemsProcessed(state.iterations() * lines);
    state.SetLabel("items are lines");
}
// Ten minutes of a 1 Hz receiver.
BENCHMARK(BM_ParseLog)->Arg(600)->Unit(benchmark::kMillisecond);

} // namespace
