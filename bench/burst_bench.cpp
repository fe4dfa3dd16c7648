// A replay without GGA lines: nothing paces it, so the reader hands the whole file over as fast as
// the window takes it. The shared logs with their GGA lines removed, repeated to 103,490 lines, go
// through the real main window, reader thread and event loop, once per page shown. Reported: the
// time to the end of the replay, the resident memory above the idle window (at its peak and at
// the end) and the longest the event loop went without running a 10 ms timer (how long the window
// would not answer a tap).
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QTabWidget>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "link/connection.h"
#include "pages/datalogview.h"
#include "platform/paths.h"
#include "sharedlogs.h"
#include "shell/childview.h"
#include "shell/gpssheet.h"
#include "shell/linkcontroller.h"
#include "shell/mainframe.h"

namespace {

constexpr std::size_t kBurstLines = 103490;

bool IsGGA(std::string_view line) { return line.size() >= 6 && line.substr(3, 3) == "GGA"; }

// The replay file, written once into the data folder; empty when the shared logs are missing.
QString BurstFile()
{
    static const QString path = [] {
        std::vector<std::string> lines;
        for (const std::string& text : benchlogs::SharedLogTexts()) {
            std::size_t start = 0;
            while (start < text.size()) {
                std::size_t end = text.find('\n', start);
                end = end == std::string::npos ? text.size() : end + 1;
                const std::string_view line(text.data() + start, end - start);
                if (!IsGGA(line) && line.size() > 2) {
                    std::string whole(line);
                    if (whole.back() != '\n') whole += "\r\n";
                    lines.push_back(std::move(whole));
                }
                start = end;
            }
        }
        if (lines.empty()) return QString();
        std::string all;
        for (std::size_t i = 0; i < kBurstLines; ++i) all += lines[i % lines.size()];
        QString file = QDir(platform::DataDir()).filePath(QStringLiteral("burst.nmea"));
        QDir().mkpath(platform::DataDir());
        QFile out(file);
        if (!out.open(QIODevice::WriteOnly) ||
            out.write(all.data(), static_cast<qint64>(all.size())) != static_cast<qint64>(all.size()))
            return QString();
        return file;
    }();
    return path;
}

double ResidentMB()
{
    long pages = 0, resident = 0;
    if (FILE* f = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2) resident = 0;
        std::fclose(f);
    }
    return static_cast<double>(resident) * 4096.0 / (1024.0 * 1024.0);
}

void Settle()
{
    for (int k = 0; k < 20; ++k) QApplication::processEvents(QEventLoop::AllEvents, 10);
}

// Argument: the page shown (0 Dashboard, 1 List, 2 Map, 3 Data with every type ticked).
void BM_BurstReplay(benchmark::State& state)
{
    const QString file = BurstFile();
    if (file.isEmpty()) {
        state.SkipWithError("no shared logs");
        return;
    }
    const int page = static_cast<int>(state.range(0));
    static const char* const kPages[] = {"dashboard", "list", "map", "data"};

    for (auto _ : state) {
        CMainFrame frame;
        CChildView& view = frame.View();
        if (page == 3) {
            for (const char* name : {"showGGA", "showRMC", "showVTG", "showGSV", "showGSA", "showOthers"}) {
                auto* box = view.DataLog().findChild<QCheckBox*>(QString::fromLatin1(name));
                if (box && !box->isChecked()) box->click();
            }
        }
        QWidget* shown[] = {&view.DashboardPage(), &view.ListPage(), &view.MapPage(), &view.DataLog()};
        frame.show();
        view.Sheet().setCurrentWidget(shown[page]);
        Settle();
        const double idle = ResidentMB();

        QEventLoop loop;
        QObject::connect(&frame.ReceiverLink().Link(), &CConnection::Closed, &loop, &QEventLoop::quit);
        double peak = idle;
        qint64 longestGap = 0;
        QElapsedTimer sinceTick;
        QTimer tick;
        tick.setTimerType(Qt::PreciseTimer);
        QObject::connect(&tick, &QTimer::timeout, [&] {
            longestGap = std::max(longestGap, sinceTick.restart());
            peak = std::max(peak, ResidentMB());
        });

        QElapsedTimer clock;
        clock.start();
        sinceTick.start();
        tick.start(10);
        if (!frame.ReceiverLink().StartReplay(file)) {
            state.SkipWithError("the replay did not start");
            return;
        }
        loop.exec();
        const double seconds = static_cast<double>(clock.nsecsElapsed()) / 1e9;
        tick.stop();
        state.SetIterationTime(seconds);
        Settle();
        state.counters["seconds"] = seconds;
        state.counters["idle_MB"] = idle;
        state.counters["peak_over_idle_MB"] = peak - idle;
        state.counters["end_over_idle_MB"] = ResidentMB() - idle;
        state.counters["longest_gap_ms"] = static_cast<double>(longestGap);
    }
    state.SetLabel(std::string(kPages[page]) + ", " + std::to_string(kBurstLines) + " lines without GGA");
}
BENCHMARK(BM_BurstReplay)->ArgName("page")->DenseRange(0, 3)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

// The floor under the pages: the same replay into a connection that does nothing with its lines,
// so what is left is the reading and the hand-over between the threads.
void BM_BurstHandOverOnly(benchmark::State& state)
{
    const QString file = BurstFile();
    if (file.isEmpty()) {
        state.SkipWithError("no shared logs");
        return;
    }
    for (auto _ : state) {
        CConnectionState connection;
        std::size_t lines = 0;
        CConnection link(connection, [&lines](std::string_view) { ++lines; });
        QEventLoop loop;
        QObject::connect(&link, &CConnection::Closed, &loop, &QEventLoop::quit);
        QElapsedTimer clock;
        clock.start();
        if (!link.StartReplay(file, nullptr)) {
            state.SkipWithError("the replay did not start");
            return;
        }
        loop.exec();
        state.SetIterationTime(static_cast<double>(clock.nsecsElapsed()) / 1e9);
        state.counters["lines"] = static_cast<double>(lines);
    }
}
BENCHMARK(BM_BurstHandOverOnly)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace
