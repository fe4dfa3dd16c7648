// The demo trip starts over when it ends, but only while it is what plays: once the user has
// chosen a source of their own, the end of that source is the end.
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <string>

#include "link/connection.h"
#include "maps/mapview.h"
#include "shell/childview.h"
#include "shell/commands.h"
#include "shell/linkcontroller.h"
#include "shell/mainframe.h"
#include "support/nmeatext.h"
#include "support/ptypair.h"
#include "support/seams.h"

namespace {

using nmeatest::Sentence;

QString WriteLog(const QTemporaryDir& dir, const QString& name, const std::string& time)
{
    QString path = dir.filePath(name);
    QFile file(path);
    if (file.open(QIODevice::WriteOnly)) {
        const std::string line = Sentence("GPGGA," + time + ",4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,");
        file.write(line.data(), static_cast<qint64>(line.size()));
    }
    return path;
}

TEST(Demo, StartsOverUntilTheUserChoosesAReplayOfTheirOwn)
{
    QTemporaryDir dir;
    const QString demo = WriteLog(dir, "demo.nmea", "111111");
    const QString own = WriteLog(dir, "own.nmea", "222222");
    CMainFrame frame;
    frame.ReceiverLink().Connection().m_nReplayDelay = 0;

    frame.StartDemo(demo);
    // Its Map page follows the trip.
    EXPECT_TRUE(frame.View().Map().Settings().trackPosition);
    // The demo plays, ends, and plays again.
    int demoStarts = 0;
    bool wasOpen = true;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            const bool open = frame.ReceiverLink().Link().IsOpen();
            if (open && !wasOpen) ++demoStarts;
            wasOpen = open;
            return demoStarts >= 1;
        },
        3000));
    EXPECT_EQ(frame.Parser().m_gga.m_strTime, "111111");

    // Runs after the window's own handler of the end: what that put on the event loop (a restart
    // of the demo) has run by the time this marker's turn comes.
    bool settled = false;
    QObject marker;
    QObject::connect(&frame.ReceiverLink().Link(), &CConnection::Closed, &marker,
                     [&] { QTimer::singleShot(0, &marker, [&] { settled = true; }); });
    Seams().fileAnswers.push_back(own);
    frame.RunCommand(cmd::Replay);
    ASSERT_TRUE(QTest::qWaitFor([&] { return settled; }, 3000));
    EXPECT_FALSE(frame.ReceiverLink().Link().IsOpen()) << "the demo started again after the user's own replay";
    EXPECT_EQ(frame.Parser().m_gga.m_strTime, "222222");
    EXPECT_TRUE(Seams().messages.empty());
}

} // namespace
