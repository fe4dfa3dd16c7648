// The receiver link's own messages: "Create New..." and setting the clock from GPS time, as the
// window shows them.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "nmea/parser.h"
#include "platform/paths.h"
#include "shell/commands.h"
#include "shell/linkcontroller.h"
#include "shell/mainframe.h"
#include "support/nmeatext.h"
#include "support/seams.h"

namespace {

// The log file and clock actions of CLinkController are run through a real CMainFrame, while the
// seams answer the dialog, collect the messages and take the clock setting. A test queues an
// answer or sets clockAnswer first, makes the call, then reads what the seams recorded. The
// message list grows through a test, so a count that stays the same shows that a later step was
// quiet.
TEST(LinkController, CreateNewAsksForTheFileAndSaysWhenItCannotBeMade)
{
    CMainFrame frame;
    CLinkController& link = frame.ReceiverLink();

    // Cancelled: nothing said, nothing logged.
    EXPECT_FALSE(link.CreateLog());
    ASSERT_EQ(Seams().fileDialogs.size(), 1u);
    const CSeams::FileDialog& asked = Seams().fileDialogs[0];
    EXPECT_TRUE(asked.save);
    EXPECT_EQ(asked.request.title, "Select log file...");
    EXPECT_EQ(asked.request.filter, "NMEA Logs (*.nmea)");
    EXPECT_EQ(asked.request.directory, platform::DataDir());
    EXPECT_TRUE(Seams().messages.empty());

    // The folder does not exist, so the file cannot be created. RunCommand still returns true: the
    // failure is told by the box and by IsLogging.
    Seams().fileAnswers.push_back(platform::DataFile("no such folder/trip.nmea"));
    EXPECT_TRUE(frame.RunCommand(cmd::CreateLog));
    EXPECT_FALSE(link.LogFile().IsLogging());
    ASSERT_EQ(Seams().messages.size(), 1u);
    EXPECT_EQ(Seams().messages[0].text, "Failed to create log file.");
    EXPECT_EQ(Seams().messages[0].caption, "ERROR");
    EXPECT_EQ(Seams().messages[0].buttons, platform::MsgButtons::OK);

    const QString path = platform::DataFile("trip.nmea");
    Seams().fileAnswers.push_back(path);
    EXPECT_TRUE(frame.RunCommand(cmd::CreateLog));
    EXPECT_TRUE(link.LogFile().IsLogging());
    EXPECT_EQ(link.LogFile().Path(), path);
    // Still the one message from the failed attempt: a log that opens adds none.
    EXPECT_EQ(Seams().messages.size(), 1u);
    // Logging: "Create New..." waits until it stops.
    EXPECT_FALSE(frame.Commands().IsEnabled(cmd::CreateLog));
}

TEST(LinkController, CreateNewAddsTheLogExtensionToABareName)
{
    CMainFrame frame;
    Seams().fileAnswers.push_back(platform::DataFile("bare"));
    EXPECT_TRUE(frame.ReceiverLink().CreateLog());
    // Found again by the filter of "Replay...".
    EXPECT_EQ(frame.ReceiverLink().LogFile().Path(), platform::DataFile("bare.nmea"));
    EXPECT_EQ(Seams().fileDialogs.at(0).request.defaultSuffix, "nmea");
}

TEST(LinkController, AClockThatRefusesIsSaidInABoxAndSuccessIsQuiet)
{
    CMainFrame frame;
    // RMC carries both time and date, here 23:59:59 on 31 December 2004, so this one line is
    // enough to set a clock from.
    ASSERT_EQ(frame.OnLine(nmeatest::Sentence("GPRMC,235959,A,4807.038,N,01131.000,E,022.4,084.4,311204,003.1,W")),
              ST_RMC);

    Seams().clockAnswer = false;
    EXPECT_FALSE(frame.ReceiverLink().SyncClockFromGPS());
    // Seconds since 1970 in UTC, one short of 1104537600, the start of 2005. The attempt is
    // recorded even though the clock refused it.
    EXPECT_EQ(Seams().clockSets, std::vector<std::int64_t>{1104537599});
    ASSERT_EQ(Seams().messages.size(), 1u);
    EXPECT_EQ(Seams().messages[0].text, "failed to set System Time.");
    EXPECT_EQ(Seams().messages[0].caption, "ERROR");
    EXPECT_EQ(Seams().messages[0].icon, platform::MsgIcon::Error);

    Seams().clockAnswer = true;
    EXPECT_TRUE(frame.ReceiverLink().SyncClockFromGPS());
    // The count has not moved since the refusal, so the second call said nothing.
    EXPECT_EQ(Seams().messages.size(), 1u);
}

TEST(LinkController, WithoutAValidTimeTheClockIsLeftAloneAndThatIsSaid)
{
    CMainFrame frame;
    // No line has been received by this frame, so there is no time to use.
    EXPECT_FALSE(frame.ReceiverLink().SyncClockFromGPS());
    // An empty list means the clock was not even tried, although the message is the same as for a
    // refusal.
    EXPECT_TRUE(Seams().clockSets.empty());
    EXPECT_EQ(Seams().MessageTexts(), QStringList{"failed to set System Time."});
}

} // namespace
