// The pieces of the companion's intake on the real logs of the shared folder, each alone: the
// line cutting byte by byte and in read buffers, the tokenizer, the number scans of the fields,
// and a whole file read in 64 KiB blocks into the parser of either mode, as `tervion-cli state`
// does. bench/intake-ratio measures the companion itself against gpsbabel and wc.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include <unistd.h>

#include "base/numtext.h"
#include "nmea/linesplitter.h"
#include "nmea/parser.h"
#include "nmea/sentencetype.h"
#include "nmea/tokenizer.h"
#include "sharedlogs.h"

namespace {

namespace fs = std::filesystem;

// Every shared log ($TERVION_SHARED_DATA, else ../shared/data beside the source tree) one after
// another, repeated to about 35 MB as the ratio script does; empty when there is none.
const std::string& BigLog()
{
    static const std::string log = [] {
        std::string once;
        for (const std::string& text : benchlogs::SharedLogTexts()) once += text;
        std::string all;
        if (once.empty()) return all;
        while (all.size() < (std::size_t{35} << 20)) all += once;
        return all;
    }();
    return log;
}

bool Skipped(benchmark::State& state)
{
    if (!BigLog().empty()) return false;
    state.SkipWithError("no shared logs (set TERVION_SHARED_DATA)");
    return true;
}

// The lines of the log as the reader cuts them.
const std::vector<std::string>& Lines()
{
    static const std::vector<std::string> lines = [] {
        std::vector<std::string> out;
        CLineSplitter splitter;
        splitter.Feed(BigLog().data(), BigLog().size());
        for (std::string_view line; splitter.Next(line);) out.emplace_back(line);
        return out;
    }();
    return lines;
}

void Done(benchmark::State& state, std::int64_t lines, std::int64_t bytes)
{
    state.SetItemsProcessed(lines);
    state.SetBytesProcessed(bytes);
    state.SetLabel("items are lines");
}

// The cutting alone: one call per byte, as before, and read buffers of 64 KiB.
void BM_SplitByteByByte(benchmark::State& state)
{
    if (Skipped(state)) return;
    const std::string& log = BigLog();
    std::int64_t lines = 0;
    for (auto _ : state) {
        CLineSplitter splitter;
        for (char byte : log)
            if (splitter.Push(byte)) benchmark::DoNotOptimize(splitter.Line().data()), ++lines;
    }
    Done(state, lines, state.iterations() * static_cast<std::int64_t>(log.size()));
}
BENCHMARK(BM_SplitByteByByte)->Unit(benchmark::kMillisecond);

void BM_SplitBlocks(benchmark::State& state)
{
    if (Skipped(state)) return;
    const std::string& log = BigLog();
    constexpr std::size_t kBlock = 1 << 16;
    std::int64_t lines = 0;
    for (auto _ : state) {
        CLineSplitter splitter;
        for (std::size_t at = 0; at < log.size(); at += kBlock) {
            splitter.Feed(log.data() + at, std::min(kBlock, log.size() - at));
            for (std::string_view line; splitter.Next(line);) benchmark::DoNotOptimize(line.data()), ++lines;
        }
    }
    Done(state, lines, state.iterations() * static_cast<std::int64_t>(log.size()));
}
BENCHMARK(BM_SplitBlocks)->Unit(benchmark::kMillisecond);

// Every line split into fields and its checksum tested.
void BM_TokenizeRealLines(benchmark::State& state)
{
    if (Skipped(state)) return;
    CNMEATokenizer tokenizer;
    std::int64_t lines = 0, bytes = 0;
    for (auto _ : state)
        for (const std::string& line : Lines()) {
            benchmark::DoNotOptimize(tokenizer.Tokenize(line));
            ++lines;
            bytes += static_cast<std::int64_t>(line.size());
        }
    Done(state, lines, bytes);
}
BENCHMARK(BM_TokenizeRealLines)->Unit(benchmark::kMillisecond);

// Every field of the real lines (one copy of the logs), read as "%d" and as "%lf". Items are
// fields.
void BM_ScanRealFields(benchmark::State& state)
{
    if (Skipped(state)) return;
    static const std::vector<std::string> fields = [] {
        std::vector<std::string> out;
        CNMEATokenizer tokenizer;
        const std::size_t once = Lines().size() * (std::size_t{1} << 20) / BigLog().size();
        for (std::size_t k = 0; k < once && k < Lines().size(); ++k)
            for (int i = 1; i < tokenizer.Tokenize(Lines()[k]); ++i) out.emplace_back(tokenizer.GetField(i));
        return out;
    }();
    const bool asDouble = state.range(0) != 0;
    std::int64_t n = 0;
    for (auto _ : state) {
        for (const std::string& field : fields) {
            if (asDouble) {
                double v = 0;
                benchmark::DoNotOptimize(tervion::ScanDouble(field, v));
                benchmark::DoNotOptimize(v);
            } else {
                int v = 0;
                benchmark::DoNotOptimize(tervion::ScanInt(field, v));
                benchmark::DoNotOptimize(v);
            }
        }
        n += static_cast<std::int64_t>(fields.size());
    }
    state.SetItemsProcessed(n);
    state.SetLabel(asDouble ? "%lf; items are fields" : "%d; items are fields");
}
BENCHMARK(BM_ScanRealFields)->Arg(0)->Arg(1)->ArgName("double");

// A file read in 64 KiB blocks into the splitter and the parser, as the companion reads it, in
// the GP-only mode (all=0) and with every satellite system (all=1).
void BM_CompanionIntake(benchmark::State& state)
{
    if (Skipped(state)) return;
    const fs::path path = fs::temp_directory_path() / ("tervion-intake-bench-" + std::to_string(::getpid()));
    {
        std::ofstream out(path, std::ios::binary);
        out << BigLog();
    }
    std::vector<char> buffer(1 << 16);
    std::int64_t lines = 0;
    for (auto _ : state) {
        CNMEAParser parser;
        parser.m_bAllSystems = state.range(0) != 0;
        CLineSplitter splitter;
        std::int64_t accepted = 0;
        std::FILE* file = std::fopen(path.c_str(), "rb");
        if (!file) {
            state.SkipWithError("cannot read the temporary log");
            break;
        }
        for (std::size_t got; (got = std::fread(buffer.data(), 1, buffer.size(), file)) > 0;) {
            splitter.Feed(buffer.data(), got);
            for (std::string_view line; splitter.Next(line);) {
                accepted += parser.ParseLine(line) != ST_INVALID;
                ++lines;
            }
        }
        std::fclose(file);
        benchmark::DoNotOptimize(accepted);
    }
    std::error_code ec;
    fs::remove(path, ec);
    Done(state, lines, state.iterations() * static_cast<std::int64_t>(BigLog().size()));
    state.SetLabel(state.range(0) ? "all systems; items are lines" : "GP only; items are lines");
}
BENCHMARK(BM_CompanionIntake)->Arg(0)->Arg(1)->ArgName("all")->Unit(benchmark::kMillisecond);

} // namespace
