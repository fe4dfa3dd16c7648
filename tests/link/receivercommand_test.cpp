// The SiRF sentences byte for byte, the GPS week arithmetic, what reaches the port and when the
// commands are offered.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "link/receivercommand.h"

namespace {

// Recomputed here from the text alone, so an expected sentence below is checked for itself.
std::string ChecksumOf(const std::string& sentence)
{
    // The sentence must hold a star: without one, find gives npos and the loop would run past the
    // end of the text. That is why a caller with only a body adds "*" before asking.
    const std::size_t star = sentence.find('*');
    unsigned char sum = 0;
    // Starts at 1 to leave out the dollar and stops before the star, so neither of them enters the
    // sum.
    for (std::size_t i = 1; i < star; ++i) sum ^= static_cast<unsigned char>(sentence[i]);
    static const char kHex[] = "0123456789ABCDEF";
    // High half first, with a leading zero kept: a sum of 0x0B becomes "0B", as one of the
    // altitude cases below needs.
    return {kHex[sum >> 4], kHex[sum & 15]};
}

// Checks that expected is itself well formed, then that built is exactly it.
void ExpectSentence(const std::string& built, const std::string& expected)
{
    // Six characters are the dollar and the five of "*HH\r\n". The check must come first, since
    // the subtractions below are unsigned and would wrap on a shorter text. A failed ASSERT leaves
    // only this helper, and the calling test goes on with its next case.
    ASSERT_GE(expected.size(), 6u);
    ASSERT_EQ(expected.substr(expected.size() - 5, 1), "*") << expected;
    EXPECT_EQ(expected.substr(expected.size() - 4, 2), ChecksumOf(expected)) << expected;
    EXPECT_EQ(expected.substr(expected.size() - 2), "\r\n");
    EXPECT_EQ(built, expected);
}

// Takes the place of the port. Each write stays a separate entry, so a test can count the writes
// as well as compare their bytes, and accept is the answer that every write gets.
struct CPortRecorder {
    std::vector<std::string> writes;
    bool accept = true;
    // The returned function holds a pointer to this recorder, so the recorder must outlive it and
    // stay where it is. The tests keep it in a local and pass the writer straight into the call.
    CReceiverCommand::Writer Writer()
    {
        return [this](const std::string& bytes) {
            // Recorded before the answer is given, so a refused write is counted too.
            writes.push_back(bytes);
            return accept;
        };
    }
};

// GPS week 2422 begins at 1780790400, which leaves 552600 seconds: six days from Sunday (518400)
// and nine and a half hours (34200).
constexpr std::int64_t k2026_06_13_093000 = 1781343000; // Saturday, 09:30:00 UTC

TEST(SiRFRateCommand, BuildsTheRateSentence)
{
    struct Case {
        CSiRFRateCommand command;
        const char* expected;
    };
    // The sums can be checked against each other, as one changed digit changes the sum by the XOR
    // of the two digits. From 00 to 04 in the first field 0x25 becomes 0x21; 02 there and 04 in
    // the third field change it by 2 and by 5, which gives 0x22.
    const Case cases[] = {
        {{0, 0, 1, 1}, "$PSRF103,00,00,01,01*25\r\n"}, {{4, 0, 1, 1}, "$PSRF103,04,00,01,01*21\r\n"},
        {{5, 0, 1, 1}, "$PSRF103,05,00,01,01*20\r\n"}, {{2, 0, 4, 1}, "$PSRF103,02,00,04,01*22\r\n"},
        {{3, 0, 4, 1}, "$PSRF103,03,00,04,01*23\r\n"},
    };
    for (const Case& c : cases) {
        // Build has to replace what the string held. If it appended, the old text would stand
        // before the dollar and the comparison would fail.
        std::string out = "left over";
        c.command.Build(out);
        ExpectSentence(out, c.expected);
    }
}

TEST(SiRFRateCommand, ChecksumCoversTheNineteenCharactersAfterTheDollar)
{
    const std::string body = "PSRF103,00,00,01,01";
    ASSERT_EQ(body.size(), 19u);
    unsigned char sum = 0;
    // Summed over the bare body, so this check depends neither on ChecksumOf nor on finding a
    // star.
    for (char c : body) sum ^= static_cast<unsigned char>(c);
    EXPECT_EQ(sum, 0x25);

    std::string sentence = "$" + body;
    // AppendChecksum gets the sentence with its dollar but without a star, and adds the star, the
    // two digits and the line end in place.
    CReceiverCommand::AppendChecksum(sentence);
    EXPECT_EQ(sentence, "$PSRF103,00,00,01,01*25\r\n");
}

TEST(SiRFInitCommand, GPSWeekAndTimeOfWeek)
{
    struct Case {
        std::int64_t unix;
        int week, timeOfWeek;
    };
    // Week and seconds counted by hand from the GPS epoch 1980-01-06 00:00:00 UTC, without leap
    // seconds.
    const Case cases[] = {
        {k2026_06_13_093000, 2422, 6 * 86400 + 9 * 3600 + 30 * 60},
        {935280000, 1024, 0},      // 1999-08-22 00:00:00, the first roll-over
        {935279999, 1023, 604799}, // one second before it
        {1554595200, 2048, 0},     // 2019-04-07 00:00:00, the second roll-over
        {1554595199, 2047, 604799},
        {1104537599, 1303, 518399}, // 2004-12-31 23:59:59
        {315964800, 0, 0},          // the epoch itself
    };
    for (const Case& c : cases) {
        // Zero is a right answer in several cases, so the start value is -1: a result that was
        // never written cannot pass.
        int week = -1, tow = -1;
        // The week is the full count since the epoch and does not wrap at 1024: the two roll-over
        // dates must give 1024 and 2048, not 0. One second before the first, 619315199 seconds
        // after the epoch, is still week 1023 with the last second of the week, 604799.
        CSiRFInitCommand::GPSWeekAndTimeOfWeek(c.unix, week, tow);
        EXPECT_EQ(week, c.week) << c.unix;
        EXPECT_EQ(tow, c.timeOfWeek) << c.unix;
    }
}

TEST(SiRFInitCommand, BuildsTheInitialisationSentence)
{
    struct Case {
        double latitude, longitude, altitude;
        std::int64_t unix;
        const char* expected;
    };
    // Latitude and longitude go out with six decimals, padded or rounded: 48.1173 becomes
    // 48.117300 and 11.516666666 becomes 11.516667. The time of week stands before the week
    // number.
    const Case cases[] = {
        {48.1173, 11.516666666, 500.0, k2026_06_13_093000,
         "$PSRF104,48.117300,11.516667,500,0,552600,2422,12,3*18\r\n"},
        {-33.8567844, -151.2152967, 500.0, k2026_06_13_093000,
         "$PSRF104,-33.856784,-151.215297,500,0,552600,2422,12,3*2A\r\n"},
        // The altitude goes out truncated toward zero.
        {47.5, 8.25, 123.9, 1554595200, "$PSRF104,47.500000,8.250000,123,0,0,2048,12,3*15\r\n"},
        {47.5, 8.25, -12.7, 1554595200, "$PSRF104,47.500000,8.250000,-12,0,0,2048,12,3*0B\r\n"},
    };
    for (const Case& c : cases) {
        CSiRFInitCommand command;
        command.m_position.m_dLatitude = c.latitude;
        command.m_position.m_dLongitude = c.longitude;
        command.m_dAltitude = c.altitude;
        const std::int64_t now = c.unix;
        // A fixed clock makes the whole sentence predictable, including the time, the week and the
        // checksum.
        command.m_timeSource = [now] { return now; };
        std::string out;
        command.Build(out);
        ExpectSentence(out, c.expected);
    }
}

TEST(SiRFInitCommand, StartsAtZeroPosition500MetresAndTheSystemTime)
{
    CSiRFInitCommand command;
    EXPECT_EQ(command.m_dAltitude, 500.0);
    int week = 0, tow = 0;
    // The command keeps its own time source here, so the clock is read on both sides of the build
    // to bracket the second it used.
    const std::int64_t before = CSiRFInitCommand::SystemTimeNow();
    std::string out;
    command.Build(out);
    const std::int64_t after = CSiRFInitCommand::SystemTimeNow();

    // Whatever second the build fell into, it is one of the two around it.
    std::vector<std::string> candidates;
    for (std::int64_t t : {before, after}) {
        CSiRFInitCommand::GPSWeekAndTimeOfWeek(t, week, tow);
        std::string body = "$PSRF104,0.000000,0.000000,500,0," + std::to_string(tow) + "," +
                           std::to_string(week) + ",12,3";
        // The star is added only for the sum to find its end; it is not part of the sum.
        candidates.push_back(body + "*" + ChecksumOf(body + "*") + "\r\n");
    }
    EXPECT_TRUE(out == candidates[0] || out == candidates[1]) << out;
}

TEST(ReceiverCommand, SendWritesTheWholeSentenceRepeatCountTimes)
{
    const CSiRFRateCommand command(0, 0, 1, 1);
    const std::string sentence = "$PSRF103,00,00,01,01*25\r\n";

    struct Case {
        int repeat;
        std::size_t writes;
    };
    // The count is taken modulo 256.
    const Case cases[] = {{1, 1}, {2, 2}, {0, 0}, {256, 0}, {257, 1}};
    for (const Case& c : cases) {
        CPortRecorder port;
        const int result = command.Send(port.Writer(), c.repeat);
        // With a count of 0 or 256 the expected list is empty, and 257 leaves one write.
        EXPECT_EQ(port.writes, std::vector<std::string>(c.writes, sentence)) << c.repeat;
        // The result is the length of one sentence, 25 here, however often it was written: a count
        // of 2 gives 25 and not 50.
        EXPECT_EQ(result, c.writes ? static_cast<int>(sentence.size()) : 0) << c.repeat;
    }
}

TEST(ReceiverCommand, NoPortOrAFailedWriteReportsNothingWritten)
{
    const CSiRFRateCommand command(0, 0, 1, 1);
    // An empty std::function stands for a port that is not there, and Send must not call it.
    EXPECT_EQ(command.Send(CReceiverCommand::Writer(), 2), 0);

    CPortRecorder port;
    port.accept = false;
    EXPECT_EQ(command.Send(port.Writer(), 2), 0);
    // A refused write does not end the repeats: both are tried, though the result stays 0.
    EXPECT_EQ(port.writes.size(), 2u);
}

// A position from a broken calibration must not reach the receiver as a runaway sentence.
TEST(ReceiverCommand, AnOverlongSentenceIsNotSent)
{
    CSiRFInitCommand command;
    // Written out with six decimals this number has 301 digits before the point.
    command.m_position.m_dLatitude = 1e300;
    CPortRecorder port;
    EXPECT_EQ(command.Send(port.Writer(), 2), 0);
    // The writer is not called at all, so not even a cut sentence goes out.
    EXPECT_TRUE(port.writes.empty());
}

TEST(ReceiverCommand, ProgramChipsetSendsTheFiveRatesOnceInOrder)
{
    CPortRecorder port;
    // The order matters as well as the content, since the whole list of writes is compared.
    ProgramChipset(port.Writer());
    EXPECT_EQ(port.writes, (std::vector<std::string>{
                               "$PSRF103,00,00,01,01*25\r\n",
                               "$PSRF103,04,00,01,01*21\r\n",
                               "$PSRF103,05,00,01,01*20\r\n",
                               "$PSRF103,02,00,04,01*22\r\n",
                               "$PSRF103,03,00,04,01*23\r\n",
                           }));
    ProgramChipset(CReceiverCommand::Writer()); // no port: nothing happens
}

TEST(ReceiverCommand, HotConnectSendsTheInitialisationTwiceWithPositionOnly)
{
    CPortRecorder port;
    // The altitude of the point is not used: the receiver is told 500 m.
    const CPosition cursor(11.516666666, 48.1173, 1234.0);
    // CPosition above takes the longitude first, while the sentence has the latitude first;
    // swapped values would show in the prefix checked below.
    const int written = SendHotConnect(cursor, port.Writer());
    ASSERT_EQ(port.writes.size(), 2u);
    EXPECT_EQ(port.writes[0], port.writes[1]);
    // As with Send, two writes still report the length of one.
    EXPECT_EQ(written, static_cast<int>(port.writes[0].size()));
    const std::string& s = port.writes[0];
    // Searching backwards from position 0 can match only at the start. The time and week that
    // follow come from the running clock and are left out.
    EXPECT_EQ(s.rfind("$PSRF104,48.117300,11.516667,500,0,", 0), 0u) << s;
    // The last ten characters are the six of ",12,3*", two checksum digits and the line end.
    EXPECT_EQ(s.substr(s.size() - 10), ",12,3*" + ChecksumOf(s) + "\r\n") << s;
}

TEST(ReceiverCommand, OfferedOnlyForSiRF)
{
    struct Case {
        int chipset;
        bool open, replaying, calibrated;
        bool program, hotConnect;
    };
    // Chipsets: 0 unspecified, 1 SiRF, 2 EverMore, 3 CMC.
    const Case cases[] = {
        {1, true, false, true, true, true},
        {1, false, false, true, false, true}, // Hot Connect opens the port itself
        {1, true, true, true, false, true},   // and ends a replay
        {1, true, false, false, true, false}, // no calibrated map
        {0, true, false, true, false, false},
        {2, true, false, true, false, false},
        {3, true, false, true, false, false},
    };
    for (const Case& c : cases) {
        CConnectionState connection;
        connection.m_bOpen = c.open;
        connection.m_bReplaying = c.replaying;
        // Programming needs all three: chipset 1, an open port and no replay.
        EXPECT_EQ(CanProgramChipset(c.chipset, connection), c.program) << c.chipset << c.open << c.replaying;
        // Hot Connect is not given the connection state, so only the chipset and the calibration
        // can decide.
        EXPECT_EQ(CanHotConnect(c.chipset, c.calibrated), c.hotConnect) << c.chipset << c.calibrated;
    }
}

} // namespace
