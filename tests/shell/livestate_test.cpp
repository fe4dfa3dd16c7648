// The real window's instruments and List page stop looking live when the source ends: a replay
// that runs out, Stop Replay, and come back with the next fix. TERVION_WINDOW_PNG=DIR keeps
// what the window showed.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <chrono>
#include <string>

#include "base/numtext.h"
#include "instruments/dashboard.h"
#include "link/connection.h"
#include "link/intake.h"
#include "pages/gpsdata.h"
#include "shell/childview.h"
#include "shell/commandbar.h"
#include "shell/commands.h"
#include "shell/gpssheet.h"
#include "shell/linkcontroller.h"
#include "shell/mainframe.h"
#include "support/faketime.h"
#include "support/nmeatext.h"
#include "support/seams.h"

using namespace std::chrono_literals;

namespace {

using nmeatest::Sentence;

// count seconds of a receiver with a fix, GGA then RMC each.
QString WriteTrip(const QTemporaryDir& dir, int count)
{
    std::string log;
    for (int i = 0; i < count; ++i) {
        log += Sentence(tervion::Format("GPGGA,12351%d,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,", i));
        log += Sentence("GPGSA,A,3,04,05,,09,12,,,24,,,,,1.5,0.9,1.2");
        log += Sentence(tervion::Format("GPRMC,12351%d,A,4807.038,N,01131.000,E,010.0,084.4,230394,003.1,W", i));
    }
    QString path = dir.filePath("trip.nmea");
    QFile file(path);
    if (file.open(QIODevice::WriteOnly)) file.write(log.data(), static_cast<qint64>(log.size()));
    return path;
}

void Keep(CMainFrame& frame, int page, const QString& name)
{
    const QString dir = qEnvironmentVariable("TERVION_WINDOW_PNG");
    if (dir.isEmpty()) return;
    frame.View().Sheet().setCurrentIndex(page);
    frame.show();
    QCoreApplication::processEvents();
    const QString scale = qEnvironmentVariable("QT_SCALE_FACTOR", "1");
    frame.grab().save(QDir(dir).filePath(name + "-scale" + scale + ".png"));
}

bool ShowsLive(CMainFrame& frame)
{
    const bool live = frame.Intake().IsLive();
    EXPECT_EQ(frame.View().Dashboard().Speedo().IsStale(), !live);
    EXPECT_EQ(frame.View().GPSData().IsLive(), live);
    return live;
}

TEST(LiveState, AReplayThatEndsOrIsStoppedLeavesTheInstrumentsStaleUntilTheNextFix)
{
    QTemporaryDir dir;
    const QString trip = WriteTrip(dir, 2);
    CFakeTimeSource time;
    CMainFrame frame;
    frame.ReceiverLink().Link().SetTimeSource(time);
    frame.RunCommand(cmd::Replay400);
    // The first replay runs out, the second is stopped; each starts after the other left the
    // instruments stale, so its first fix must bring them back.
    for (bool stop : {false, true}) {
        SCOPED_TRACE(stop ? "Stop Replay" : "end of the log");
        frame.Parser().m_rmc.m_strTime.clear();
        Seams().fileAnswers.push_back(trip);
        frame.RunCommand(cmd::Replay);
        ASSERT_TRUE(time.AwaitSleepers(1)); // before the first GGA
        time.Advance(250ms);
        ASSERT_TRUE(ProcessEventsUntil([&] { return frame.Parser().m_rmc.m_strTime == "123510"; }));
        EXPECT_TRUE(ShowsLive(frame));
        EXPECT_EQ(frame.View().GPSData().Value("Quality of fix:"), QStringLiteral("GPS fix / 3D"));
        frame.CommandBar().RefreshStatus();
        EXPECT_EQ(frame.CommandBar().StatusText(), QStringLiteral("RPL x4\n3D 0s"));
        if (!stop) Keep(frame, 0, "live-fix");

        if (stop) {
            frame.RunCommand(cmd::StopReplay);
        } else {
            // The end is told by the Closed signal, after the reader let go of the link.
            QSignalSpy closed(&frame.ReceiverLink().Link(), &CConnection::Closed);
            ASSERT_TRUE(time.AwaitSleepers(1)); // before the second GGA
            time.Advance(250ms);
            ASSERT_TRUE(ProcessEventsUntil([&] { return closed.count() > 0; }));
        }
        EXPECT_FALSE(ShowsLive(frame));
        EXPECT_EQ(frame.View().GPSData().Value("Quality of fix:"), QStringLiteral("no fix"));
        EXPECT_EQ(frame.View().GPSData().Value("Speed:"), QStringLiteral("-- km/h"));
        EXPECT_TRUE(frame.CommandBar().StatusText().startsWith(QStringLiteral("OFF\nno fix")));
    }
    Keep(frame, 0, "live-stale");
    Keep(frame, 2, "live-stale-list");
    frame.View().Dashboard().SetNightMode(true, true);
    frame.View().GPSData().SetNightMode(true);
    Keep(frame, 0, "live-stale-night");
    Keep(frame, 2, "live-stale-list-night");
}

} // namespace
