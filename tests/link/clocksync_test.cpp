// Setting the clock from the RMC date and time, through a fake clock: the instant asked for, the
// box shown when the clock refuses or no time has been received, and when the command is offered.
#include <gtest/gtest.h>

#include <QString>

#include <cstdint>
#include <string>
#include <vector>

#include "link/clocksync.h"
#include "nmea/parser.h"
#include "support/seams.h"

namespace {

class CFakeClock : public platform::ISystemClock {
public:
    bool SetUTC(std::int64_t unixSeconds, QString* error) override
    {
        m_asked.push_back(unixSeconds);
        if (!m_bAccept && error) *error = QStringLiteral("Operation not permitted");
        return m_bAccept;
    }
    bool m_bAccept = true;
    std::vector<std::int64_t> m_asked;
};

// The sum written by hand, so a fault in the parser's own checksum code cannot hide here.
std::string Sentence(const std::string& body)
{
    unsigned char sum = 0;
    for (char c : body) sum ^= static_cast<unsigned char>(c);
    static const char kHex[] = "0123456789ABCDEF";
    return "$" + body + "*" + kHex[sum >> 4] + kHex[sum & 15] + "\r\n";
}

std::string RMC(const std::string& time, const std::string& date)
{
    return Sentence("GPRMC," + time + ",A,4807.038,N,01131.000,E,022.4,084.4," + date + ",003.1,W");
}

// Each resets the clock override, so no test can leave its fake behind for another.
class ClockSync : public testing::Test {
protected:
    // Back to the seams' fake, never to the real clock.
    void TearDown() override { Seams().Install(); }
    CNMEAParser m_parser;
    CFakeClock m_clock;
};

TEST_F(ClockSync, SetsExactlyTheUTCInstantOfTheLatestRMC)
{
    struct Case {
        const char* time;
        const char* date;
        std::int64_t unix; // worked out by hand from the calendar
    };
    const Case cases[] = {
        {"235959", "311204", 1104537599},    // 2004-12-31 23:59:59, the last second of a year
        {"101542.75", "280704", 1091009742}, // 2004-07-28 10:15:42: the fraction is dropped
        {"000000", "290224", 1709164800},    // 2024-02-29 00:00:00, a leap day
        {"235960", "301216", 1483142400},    // 2016-12-30 23:59:60, a leap second: next midnight
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.time) + " " + c.date);
        ASSERT_EQ(m_parser.ParseLine(RMC(c.time, c.date)), 3);
        m_clock.m_asked.clear();
        const CClockSyncResult result = SyncSystemClock(m_parser.m_rmc, m_clock);
        EXPECT_TRUE(result.m_bSet);
        EXPECT_EQ(result.m_nUnixSeconds, c.unix);
        EXPECT_TRUE(result.m_strMessage.isEmpty());
        EXPECT_EQ(m_clock.m_asked, std::vector<std::int64_t>{c.unix});
    }
}

TEST_F(ClockSync, ARefusingClockGivesTheErrorMessage)
{
    ASSERT_EQ(m_parser.ParseLine(RMC("235959", "311204")), 3);
    m_clock.m_bAccept = false;

    const CClockSyncResult result = SyncSystemClock(m_parser.m_rmc, m_clock);

    EXPECT_FALSE(result.m_bSet);
    EXPECT_EQ(m_clock.m_asked, std::vector<std::int64_t>{1104537599});
    EXPECT_EQ(result.m_strMessage, "failed to set System Time.");
    EXPECT_EQ(result.m_strCaption, "ERROR");
    EXPECT_EQ(result.m_strReason, "Operation not permitted");
}

// Nothing valid received yet: the clock must not be thrown back to year 0, 1970 or 2000.
TEST_F(ClockSync, WithoutAValidTimeTheClockIsLeftAlone)
{
    const CClockSyncResult fresh = SyncSystemClock(m_parser.m_rmc, m_clock);
    EXPECT_FALSE(fresh.m_bSet);
    EXPECT_EQ(fresh.m_strMessage, "failed to set System Time.");
    EXPECT_FALSE(fresh.m_strReason.isEmpty());

    // An RMC whose date is unusable (no date yet, day 32) does not make one either.
    ASSERT_EQ(m_parser.ParseLine(RMC("123519", "")), 3);
    ASSERT_EQ(m_parser.ParseLine(RMC("123519", "320104")), 3);
    EXPECT_FALSE(SyncSystemClock(m_parser.m_rmc, m_clock).m_bSet);

    EXPECT_TRUE(m_clock.m_asked.empty());
}

// The latest valid time is kept when a later RMC brings none.
TEST_F(ClockSync, AnUnusableRMCKeepsTheLastValidTime)
{
    ASSERT_EQ(m_parser.ParseLine(RMC("235959", "311204")), 3);
    ASSERT_EQ(m_parser.ParseLine(RMC("", "")), 3);
    EXPECT_EQ(SyncSystemClock(m_parser.m_rmc, m_clock).m_nUnixSeconds, 1104537599);
}

// Receivers of several systems send GNRMC (or one RMC per system): with every talker read each of
// them sets the clock as GPRMC does; with the GP talker alone the others are not read at all.
TEST_F(ClockSync, EveryTalkersRMCSetsTheClockWhenEveryTalkerIsRead)
{
    const std::string body = "RMC,235959,A,4807.038,N,01131.000,E,022.4,084.4,311204,003.1,W";
    for (const char* talker : {"GN", "GP", "GL", "GA", "GB", "BD", "GQ", "QZ", "GI"}) {
        SCOPED_TRACE(talker);
        CNMEAParser parser;
        parser.m_bAllSystems = true;
        ASSERT_EQ(parser.ParseLine(Sentence(talker + body)), 3);
        m_clock.m_asked.clear();
        const CClockSyncResult result = SyncSystemClock(parser.m_rmc, m_clock);
        EXPECT_TRUE(result.m_bSet);
        EXPECT_EQ(m_clock.m_asked, std::vector<std::int64_t>{1104537599});
    }

    // GP only: a GNRMC of a later day changes nothing, the GPRMC before it still counts.
    ASSERT_EQ(m_parser.ParseLine(RMC("235959", "311204")), 3);
    EXPECT_EQ(m_parser.ParseLine(Sentence("GNRMC,000001,A,4807.038,N,01131.000,E,022.4,084.4,010105,003.1,W")), -1);
    EXPECT_EQ(SyncSystemClock(m_parser.m_rmc, m_clock).m_nUnixSeconds, 1104537599);

    // The GN sentence is the receiver's combined fix: for its time, a later single-system RMC of
    // another date does not move the clock's source.
    CNMEAParser parser;
    parser.m_bAllSystems = true;
    ASSERT_EQ(parser.ParseLine(Sentence("GNRMC,120000,A,4807.038,N,01131.000,E,0.0,0.0,150624,,")), 3);
    ASSERT_EQ(parser.ParseLine(Sentence("GPRMC,120000,A,4807.038,N,01131.000,E,0.0,0.0,150699,,")), 3);
    EXPECT_EQ(SyncSystemClock(parser.m_rmc, m_clock).m_nUnixSeconds, 1718452800); // 2024-06-15 12:00:00
}

TEST_F(ClockSync, OfferedOnlyOnAnOpenPortWithAFix)
{
    struct Case {
        bool open, replaying;
        int quality;
        bool enabled;
    };
    const Case cases[] = {
        {true, false, 1, true},   {true, false, 2, true}, {true, false, 0, false},
        {false, false, 1, false}, {true, true, 1, false},
    };
    for (const Case& c : cases) {
        CConnectionState connection;
        connection.m_bOpen = c.open;
        connection.m_bReplaying = c.replaying;
        EXPECT_EQ(CanSyncSystemClock(connection, c.quality), c.enabled)
            << "open " << c.open << " replaying " << c.replaying << " quality " << c.quality;
    }
}

} // namespace
