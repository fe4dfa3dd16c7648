// The NMEA intake: one line of each type, the tokenizer alone, and a whole log through the line
// splitter as the reader thread and the parser see it, in both modes of the parser (the GP talker
// alone, every talker). The made-up logs do not depend on what is lying around; the real logs of
// the shared folder are measured too where it is there.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "nmea/checksum.h"
#include "nmea/linesplitter.h"
#include "nmea/parser.h"
#include "sharedlogs.h"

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

// One epoch a second of a receiver of four systems in NMEA 4.10: RMC, VTG, GGA of the GN talker,
// a GSA per system with its system id, GSV groups of each system with signal ids (16 GPS, 10
// GLONASS, 10 Galileo, 7 BeiDou), and a GLL that no mode reads.
std::string MultiSystemLog(int seconds, int& lines)
{
    std::string log;
    lines = 0;
    auto add = [&](const std::string& body) {
        log += Sentence(body);
        ++lines;
    };
    char buf[160];
    struct Talker {
        const char* name;
        int first, count;
        const char* signal;
    };
    const Talker talkers[] = {{"GP", 1, 16, "1"}, {"GL", 65, 10, "1"}, {"GA", 1, 10, "7"}, {"GB", 1, 7, "1"}};
    for (int s = 0; s < seconds; ++s) {
        char when[16];
        std::snprintf(when, sizeof when, "%02d%02d%02d.00", 8 + s / 3600, s / 60 % 60, s % 60);
        std::snprintf(buf, sizeof buf, "GNRMC,%s,A,5232.1234,N,01323.4567,E,0.018,,150824,,,D,V", when);
        add(buf);
        add("GNVTG,,T,,M,0.018,N,0.033,K,D");
        std::snprintf(buf, sizeof buf, "GNGGA,%s,5232.1234,N,01323.4567,E,2,12,0.56,81.8,M,-29.5,M,,0000", when);
        add(buf);
        for (int sys = 1; sys <= 4; ++sys) {
            std::snprintf(buf, sizeof buf, "GNGSA,A,3,%02d,%02d,%02d,%02d,%02d,,,,,,,,1.05,0.56,0.88,%d",
                          talkers[sys - 1].first, talkers[sys - 1].first + 2, talkers[sys - 1].first + 3,
                          talkers[sys - 1].first + 5, talkers[sys - 1].first + 6, sys);
            add(buf);
        }
        for (const Talker& t : talkers) {
            const int messages = (t.count + 3) / 4;
            for (int msg = 1; msg <= messages; ++msg) {
                int n = std::snprintf(buf, sizeof buf, "%sGSV,%d,%d,%02d", t.name, messages, msg, t.count);
                for (int k = (msg - 1) * 4; k < t.count && k < msg * 4; ++k) {
                    const int prn = t.first + k;
                    n += std::snprintf(buf + n, sizeof buf - static_cast<std::size_t>(n), ",%02d,%02d,%03d,%02d",
                                       prn, 5 + k * 5, prn * 29 % 360, 20 + (prn + s) % 25);
                }
                std::snprintf(buf + n, sizeof buf - static_cast<std::size_t>(n), ",%s", t.signal);
                add(buf);
            }
        }
        std::snprintf(buf, sizeof buf, "GNGLL,5232.1234,N,01323.4567,E,%s,A,D", when);
        add(buf);
    }
    return log;
}

// Every log of the shared folder ($TERVION_SHARED_DATA, else ../shared/data beside the source
// tree), one after another; empty when there is none. gpOnly: only those of the GP talker alone.
std::string SharedLogs(bool gpOnly)
{
    std::string all;
    for (const std::string& bytes : benchlogs::SharedLogTexts()) {
        bool other = false;
        for (const char* talker : {"$GL", "$GA", "$GB", "$BD", "$GQ", "$QZ", "$GI", "$GN"})
            other = other || bytes.find(talker) != std::string::npos;
        if (gpOnly && other) continue;
        all += bytes;
        if (!all.empty() && all.back() != '\n') all += '\n';
    }
    return all;
}

// The log through the splitter as the companion reads it, into a parser of the given mode, again
// and again. Items are lines.
void ParseLogIn(benchmark::State& state, const std::string& log, bool allSystems, int expected)
{
    if (log.empty()) {
        state.SkipWithError("no shared logs (set TERVION_SHARED_DATA)");
        return;
    }
    CNMEAParser parser;
    parser.m_bAllSystems = allSystems;
    std::int64_t lines = 0;
    for (auto _ : state) {
        CLineSplitter splitter;
        splitter.Feed(log.data(), log.size());
        int accepted = 0;
        std::string_view line;
        while (splitter.Next(line)) {
            accepted += parser.ParseLine(line) != ST_INVALID;
            ++lines;
        }
        if (std::string rest = splitter.TakeRest(); !rest.empty()) {
            accepted += parser.ParseLine(rest) != ST_INVALID;
            ++lines;
        }
        if (expected >= 0 && accepted != expected) {
            state.SkipWithError("the log did not parse as made");
            return;
        }
        benchmark::DoNotOptimize(accepted);
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(log.size()));
    state.SetItemsProcessed(lines);
    state.SetLabel(allSystems ? "all systems; items are lines" : "GP only; items are lines");
}

// Ten minutes of a 1 Hz GPS receiver: every line is read in either mode, so the two differ only
// by what the all-systems mode does more (the sky of groups and epochs).
void BM_ParseLog(benchmark::State& state)
{
    int lines = 0, expected = 0;
    const std::string log = SyntheticLog(static_cast<int>(state.range(0)), lines, expected);
    ParseLogIn(state, log, state.range(1) != 0, expected);
}
BENCHMARK(BM_ParseLog)->ArgsProduct({{600}, {0, 1}})->ArgNames({"seconds", "all"})->Unit(benchmark::kMillisecond);

// Ten minutes of a four-system receiver: the GP-only mode reads its GPGSV lines alone.
void BM_ParseMultiSystemLog(benchmark::State& state)
{
    int lines = 0;
    const int seconds = static_cast<int>(state.range(0));
    const std::string log = MultiSystemLog(seconds, lines);
    // Per second 20 lines: all but the GLL with every talker, the four GPGSV with GP alone.
    ParseLogIn(state, log, state.range(1) != 0, seconds * (state.range(1) ? 19 : 4));
}
BENCHMARK(BM_ParseMultiSystemLog)->ArgsProduct({{600}, {0, 1}})->ArgNames({"seconds", "all"})->Unit(benchmark::kMillisecond);

// Both modes side by side on the same lines of the GP talker, every line read by either, so that
// the machine's drift falls on both alike: "all_over_gp" is the time of the all-systems mode over
// that of the GP-only mode (1.10 is 10 % slower). Argument 0: the made-up log, 1: the shared
// logs of the GP talker alone.
void BM_AllSystemsOverGpsOnly(benchmark::State& state)
{
    int lines = 0, expected = 0;
    static const std::string gpOnly = SharedLogs(true);
    const std::string log = state.range(0) ? gpOnly : SyntheticLog(600, lines, expected);
    if (log.empty()) {
        state.SkipWithError("no shared logs (set TERVION_SHARED_DATA)");
        return;
    }
    CNMEAParser parsers[2];
    parsers[1].m_bAllSystems = true;
    double seconds[2] = {0.0, 0.0};
    int accepted[2] = {0, 0};
    auto run = [&](int mode) {
        const auto start = std::chrono::steady_clock::now();
        CLineSplitter splitter;
        splitter.Feed(log.data(), log.size());
        std::string_view line;
        int n = 0;
        while (splitter.Next(line)) n += parsers[mode].ParseLine(line) != ST_INVALID;
        benchmark::DoNotOptimize(n);
        accepted[mode] = n;
        seconds[mode] += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    };
    int turn = 0;
    for (auto _ : state) {
        // Alternating which goes first, so that neither always finds the caches warm.
        run(turn);
        run(1 - turn);
        turn = 1 - turn;
    }
    if (accepted[0] != accepted[1]) state.SkipWithError("the modes read the log differently");
    state.counters["gp_ms"] = seconds[0] * 1e3 / static_cast<double>(state.iterations());
    state.counters["all_ms"] = seconds[1] * 1e3 / static_cast<double>(state.iterations());
    state.counters["all_over_gp"] = seconds[1] / seconds[0];
}
BENCHMARK(BM_AllSystemsOverGpsOnly)->Arg(0)->Arg(1)->ArgName("shared")->Unit(benchmark::kMillisecond);

// The real logs of the shared folder: all of them, and those of the GP talker alone, where both
// modes read the same lines.
void BM_ParseSharedLogs(benchmark::State& state)
{
    static const std::string all = SharedLogs(false), gpOnly = SharedLogs(true);
    ParseLogIn(state, state.range(0) ? gpOnly : all, state.range(1) != 0, -1);
}
BENCHMARK(BM_ParseSharedLogs)->ArgsProduct({{0, 1}, {0, 1}})->ArgNames({"gponly", "all"})->Unit(benchmark::kMillisecond);

} // namespace
