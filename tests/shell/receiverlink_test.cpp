// The GPS and Log menus of the real main window against a socat receiver and replayed logs.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>

#include <chrono>

#include "base/numtext.h"
#include "platform/registrykey.h"
#include "shell/commandbar.h"
#include "shell/commands.h"
#include "shell/linkcontroller.h"
#include "shell/mainframe.h"
#include "support/faketime.h"
#include "support/nmeatext.h"
#include "support/ptypair.h"
#include "support/seams.h"
#include "support/testdata.h"

using namespace std::chrono_literals;

namespace {

using nmeatest::Sentence;

// Stores the port settings in the registry key. The tests here call it before building CMainFrame,
// so that the window starts with a port already chosen; the chipset stays 0 unless the test gives
// one.
void StorePort(const QString& device, int chipset = 0)
{
    CRegistryKey key("Software\\Tervion\\SerialPort", true);
    key.WriteString("ComPort", device);
    key.Write("BaudRate", 0);
    key.Write("Chipset", chipset);
}

// Refreshes the command states first: the action holds only what the last update set, so reading
// it directly after a connect or disconnect could give an old answer.
bool Enabled(CMainFrame& frame, int id)
{
    frame.UpdateCommands();
    return frame.CommandBar().Action(id)->isEnabled();
}

// Opens without the Text flag, so the bytes reach the disk unchanged, line endings included. The
// file lives only as long as the caller's temporary folder.
QString WriteFile(const QTemporaryDir& dir, const QString& name, const std::string& bytes)
{
    QString path = dir.filePath(name);
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write(bytes.data(), static_cast<qint64>(bytes.size()));
    return path;
}

TEST(ReceiverLink, PlainConnectOnAFirstRunAsksForThePortAndCancelLeavesItDisconnected)
{
    CMainFrame frame;
    bool asked = false;
    // Has to be queued before the command runs: the port dialog is modal and RunCommand does not
    // return until it closes. The timer fires inside the dialog's own event loop, notes the title
    // and rejects it.
    QTimer::singleShot(0, [&asked] {
        QWidget* dialog = QApplication::activeModalWidget();
        asked = dialog && dialog->windowTitle() == "Open Serial Port";
        if (dialog) static_cast<QDialog*>(dialog)->reject();
    });
    EXPECT_TRUE(frame.RunCommand(cmd::PlainConnect));
    EXPECT_TRUE(asked);
    EXPECT_FALSE(frame.ReceiverLink().Link().IsOpen());
    EXPECT_FALSE(Enabled(frame, cmd::AutoConnect));
    EXPECT_TRUE(Seams().messages.empty());
}

TEST(ReceiverLink, AMissingDeviceSaysSoAndStaysDisconnected)
{
    StorePort("/dev/ttyNoSuchReceiver7");
    CMainFrame frame;
    EXPECT_TRUE(Enabled(frame, cmd::AutoConnect)); // the settings count as confirmed
    frame.RunCommand(cmd::PlainConnect);
    ASSERT_EQ(Seams().messages.size(), 1u);
    EXPECT_TRUE(Seams().messages[0].text.startsWith("Failed to open COM Port.\n"));
    EXPECT_TRUE(Seams().messages[0].text.contains("No such device")) << Seams().messages[0].text.toStdString();
    EXPECT_EQ(Seams().messages[0].caption, "ERROR");
    EXPECT_FALSE(frame.ReceiverLink().Link().IsOpen());
    EXPECT_FALSE(Enabled(frame, cmd::Disconnect));
    EXPECT_TRUE(Enabled(frame, cmd::ResetGauges) || !frame.Commands().Has(cmd::ResetGauges));
}

TEST(ReceiverLink, AReceiverOnAPortDrivesTheWindowAndTakesTheChipsetCommands)
{
    // The macro also supplies `pty`, the pair of ports whose near end the window opens while the
    // test plays the receiver.
    REQUIRE_SOCAT();
    StorePort(pty.Near(), 1); // SiRF
    CMainFrame frame;
    frame.RunCommand(cmd::PlainConnect);
    ASSERT_TRUE(frame.ReceiverLink().Link().IsOpen()) << Seams().MessageTexts().join('|').toStdString();
    EXPECT_TRUE(Enabled(frame, cmd::Disconnect));
    EXPECT_FALSE(Enabled(frame, cmd::StopReplay));
    EXPECT_TRUE(Enabled(frame, cmd::ProgramCS));

    pty.Send(Sentence("GPGGA,123519,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,"));
    pty.Send(Sentence("GPRMC,123519,A,4807.038,N,01131.000,E,022.4,084.4,230394,003.1,W"));
    // RMC is sent after GGA, so seeing its time in the parser means that both sentences have come
    // through the link.
    ASSERT_TRUE(WaitUntil([&] { return frame.Parser().m_rmc.m_strTime == "123519"; }, 5000));
    // The list is compared as a whole: two sentences with a position give one sound, not two.
    EXPECT_EQ(Seams().sounds, QStringList{"notify.wav"});
    EXPECT_TRUE(Enabled(frame, cmd::SyncClock));

    frame.RunCommand(cmd::ProgramCS);
    // Five sentences of 25 bytes each, 125 in all, in a fixed order. The two hex digits are the
    // XOR of the characters between $ and *: the first line gives 25, and changing its 00 to 04
    // flips one bit, which gives 21.
    const std::string expected = "$PSRF103,00,00,01,01*25\r\n$PSRF103,04,00,01,01*21\r\n"
                                 "$PSRF103,05,00,01,01*20\r\n$PSRF103,02,00,04,01*22\r\n"
                                 "$PSRF103,03,00,04,01*23\r\n";
    std::string got = pty.Receive(expected.size(), 3000);
    EXPECT_EQ(got, expected);

    // "Plain Connect" while connected opens the port again.
    frame.RunCommand(cmd::PlainConnect);
    EXPECT_TRUE(frame.ReceiverLink().Link().IsOpen());
    frame.RunCommand(cmd::Disconnect);
    EXPECT_FALSE(frame.ReceiverLink().Link().IsOpen());
    EXPECT_FALSE(Enabled(frame, cmd::Disconnect));
}

TEST(ReceiverLink, AReceiverThatGoesAwayDisconnectsWithoutAMessage)
{
    REQUIRE_SOCAT();
    StorePort(pty.Near());
    CMainFrame frame;
    frame.RunCommand(cmd::PlainConnect);
    ASSERT_TRUE(frame.ReceiverLink().Link().IsOpen());
    pty.Kill();
    // The loss is noticed some time after the kill, not by a command, so the test has to wait for
    // the link to close itself.
    EXPECT_TRUE(WaitUntil([&] { return !frame.ReceiverLink().Link().IsOpen(); }, 5000));
    EXPECT_FALSE(Enabled(frame, cmd::Disconnect));
    EXPECT_TRUE(Seams().messages.empty());
}

TEST(ReceiverLink, ReplayRunsToItsEndThroughTheMenus)
{
    QTemporaryDir dir;
    std::string log;
    // The digit makes the times 123510, 123511 and 123512, so the parser's last time shows whether
    // the replay got to the final line.
    for (int i = 0; i < 3; ++i)
        log += Sentence(tervion::Format("GPGGA,12351%d,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,", i));
    const QString path = WriteFile(dir, "short.nmea", log);

    CFakeTimeSource time;
    CMainFrame frame;
    // Set before the replay starts, so that the reader's pauses run on the fake clock. The clock
    // is declared before the window and is therefore destroyed after it.
    frame.ReceiverLink().Link().SetTimeSource(time);
    frame.RunCommand(cmd::Replay400);
    EXPECT_EQ(frame.ReceiverLink().Connection().m_nReplayDelay, 250);
    Seams().fileAnswers.push_back(path);
    frame.RunCommand(cmd::Replay);
    EXPECT_EQ(Seams().fileDialogs.at(0).request.title, "Select log file to replay...");
    // A replay also counts as an open link, but it has its own way to end: Stop Replay is on while
    // Disconnect and the chipset command stay off.
    EXPECT_TRUE(frame.ReceiverLink().Link().IsReplaying());
    EXPECT_TRUE(Enabled(frame, cmd::StopReplay));
    EXPECT_FALSE(Enabled(frame, cmd::Disconnect));
    EXPECT_FALSE(Enabled(frame, cmd::ProgramCS));
    frame.UpdateCommands();
    EXPECT_TRUE(frame.CommandBar().Action(cmd::Replay400)->isChecked());
    EXPECT_FALSE(frame.CommandBar().Action(cmd::Replay100)->isChecked());

    // The menu's speed paces the reader: a quarter of a second before each GGA.
    for (int i = 0; i < 3; ++i) {
        // The reader must be asleep before the clock moves, since its wake time is counted from
        // the moment it goes to sleep. Three rounds of 250 ms move the fake clock by 750 ms in
        // total.
        ASSERT_TRUE(time.AwaitSleepers(1)) << "GGA " << i;
        EXPECT_EQ(time.NextWake(), 250ms);
        time.Advance(250ms);
    }
    EXPECT_TRUE(ProcessEventsUntil([&] { return !frame.ReceiverLink().Link().IsOpen(); }));
    EXPECT_EQ(frame.Parser().m_gga.m_strTime, "123512");
    EXPECT_FALSE(Enabled(frame, cmd::StopReplay));
    EXPECT_FALSE(Enabled(frame, cmd::Disconnect));
    EXPECT_FALSE(Enabled(frame, cmd::SyncClock)); // a replay never sets the clock
    EXPECT_TRUE(Seams().messages.empty());
    EXPECT_TRUE(Seams().clockSets.empty());

    // This file was never created. The message list was empty just before, so the comparison also
    // proves that the failure is reported once.
    Seams().fileAnswers.push_back(dir.filePath("missing.nmea"));
    frame.RunCommand(cmd::Replay);
    EXPECT_EQ(Seams().MessageTexts(), QStringList{"failed to open file."});
}

TEST(ReceiverLink, StopReplayReturnsAtOnce)
{
    QTemporaryDir dir;
    std::string log;
    // Each line is a GGA, the sentence the replay pauses before, so the reader is held at the very
    // first one with the rest still to come.
    for (int i = 0; i < 20; ++i) log += Sentence("GPGGA,123519,,,,,0,00,,,M,,M,,");
    CFakeTimeSource time;
    CMainFrame frame;
    frame.ReceiverLink().Link().SetTimeSource(time);
    frame.RunCommand(cmd::Replay100);
    Seams().fileAnswers.push_back(WriteFile(dir, "slow.nmea", log));
    frame.RunCommand(cmd::Replay);
    ASSERT_TRUE(time.AwaitSleepers(1)); // the reader sleeps before the first GGA
    {
        // The clock stands still: a stop that waited for the sleep would freeze the window.
        CHangGuard guard("Stop Replay");
        frame.RunCommand(cmd::StopReplay);
    }
    EXPECT_FALSE(frame.ReceiverLink().Link().IsOpen());
    // No reader may be left sleeping on the clock, which goes away at the end of the test.
    EXPECT_EQ(time.Sleepers(), 0);
}

// A log written during a replay holds exactly the lines the rates pick, byte for byte.
TEST(ReceiverLink, LoggingDuringAReplayKeepsTheReceivedBytes)
{
    REQUIRE_SHARED_DATA();
    const std::string source = testdata::ReadFile(testdata::SharedDir() / "nmea" / "bu353s4.nmea");
    QTemporaryDir dir;
    CMainFrame frame;
    // No pause between sentences: this test runs on the real clock and has ten seconds for the
    // whole file.
    frame.ReceiverLink().Connection().m_nReplayDelay = 0;
    Seams().fileAnswers.push_back(dir.filePath("trip.nmea"));
    // Logging starts before the replay, otherwise the first lines would be missing from the copy.
    frame.RunCommand(cmd::CreateLog);
    ASSERT_TRUE(frame.ReceiverLink().LogFile().IsLogging()) << Seams().MessageTexts().join('|').toStdString();
    EXPECT_FALSE(Enabled(frame, cmd::CreateLog));
    EXPECT_TRUE(Enabled(frame, cmd::StopLogging));

    Seams().fileAnswers.push_back(
        QString::fromStdString((testdata::SharedDir() / "nmea" / "bu353s4.nmea").string()));
    frame.RunCommand(cmd::Replay);
    ASSERT_TRUE(WaitUntil([&] { return !frame.ReceiverLink().Link().IsOpen(); }, 10000));
    // Stopped only after the link has closed, so that the last lines are in the log, and before
    // the file is read back for the comparison.
    frame.RunCommand(cmd::StopLogging);
    EXPECT_FALSE(frame.ReceiverLink().LogFile().IsLogging());

    // Default rates record every line.
    QFile written(dir.filePath("trip.nmea"));
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    EXPECT_EQ(written.readAll().toStdString(), source);
}

} // namespace
