/*
 * Feeds GSA and GSV sentences to a parser and checks the stored PRNs, dilutions and satellite
 * records, above all which old values survive empty, unreadable or cut-off input. A parser keeps
 * state from one sentence to the next, so many tests first lay down known values and then send the
 * line under test; the order of the Feed calls is part of each test. Made-up satellites derive
 * every field from their PRN, which lets a check recompute a whole record from one number. The
 * last test works without the fixture and sends raw lines to its own parser.
 */
#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "nmea/parser.h"
#include "sentencetext.h"

using nmeatest::Describe;
using nmeatest::Sentence;

namespace {

// GoogleTest builds a new fixture for each TEST_F, so every test starts with a parser that has
// read nothing.
class Satellites : public ::testing::Test {
protected:
    int Feed(const std::string& body) { return parser.ParseLine(Sentence(body)); }

    // "prn,elevation,azimuth,snr" of one made-up satellite.
    static std::string Sat(int prn)
    {
        // PRN 105 gives "105,15,15,5": 105 % 90, 735 % 360 and 105 % 50. ExpectRecord repeats
        // these formulas, so the two must change together.
        return std::to_string(prn) + "," + std::to_string(prn % 90) + "," + std::to_string(prn * 7 % 360) +
               "," + std::to_string(prn % 50);
    }
    // The blocks written (sats) are independent of the announced inView, so a test can make the
    // two disagree. Group(3, 3, 9, 9, 1) gives "GPGSV,3,3,9,9,9,63,9".
    static std::string Group(int count, int number, int inView, int firstPRN, int sats)
    {
        std::string body = "GPGSV," + std::to_string(count) + "," + std::to_string(number) + "," +
                           std::to_string(inView);
        for (int i = 0; i < sats; ++i) body += "," + Sat(firstPRN + i);
        return body;
    }
    void ExpectRecord(int slot, int prn) const
    {
        const CSatellite& s = gsv.m_sats[slot];
        EXPECT_EQ(s.m_nPRN, prn) << "record " << slot;
        EXPECT_EQ(s.m_nElevation, prn % 90) << "record " << slot;
        EXPECT_EQ(s.m_nAzimuth, prn * 7 % 360) << "record " << slot;
        EXPECT_EQ(s.m_nSNR, prn % 50) << "record " << slot;
    }
    // A complete group of twelve satellites, PRN 101 to 112, as the earlier state.
    void FillTable()
    {
        // Message m starts at PRN 101 + (m - 1) * 4, so afterwards record i holds PRN 101 + i. The
        // tests rely on this to recognise an untouched record.
        for (int m = 1; m <= 3; ++m) ASSERT_EQ(Feed(Group(3, m, 12, 101 + (m - 1) * 4, 4)), ST_GSV);
    }
    // The GSV state is left out because the messages under test may change it; the text is
    // compared before and after to show that these other sentences stayed as they were.
    std::string Others() const
    {
        return Describe(parser.m_gga) + Describe(parser.m_gsa) + Describe(parser.m_rmc);
    }

    CNMEAParser parser;
    // These references bind to members of parser, which is therefore declared before them.
    CGSASentence& gsa = parser.m_gsa;
    CGSVSentence& gsv = parser.m_gsv;
};

CPRNSet Used(std::initializer_list<int> prns)
{
    CPRNSet out;
    for (int p : prns) out.insert(p);
    return out;
}

} // namespace

TEST_F(Satellites, GSAReadsEveryField)
{
    ASSERT_EQ(Feed("GPGSA,A,3,04,05,,09,12,,,24,,,,,2.5,1.3,2.1"), ST_GSA);
    EXPECT_EQ(gsa.m_strMode, "A");
    EXPECT_EQ(gsa.m_nFixType, 3);
    // Each PRN stays at the position of its field: 09 is the fourth field and lands in slot 3.
    // Empty fields read 0 here only because no earlier sentence filled the slots.
    const int expected[12] = {4, 5, 0, 9, 12, 0, 0, 24, 0, 0, 0, 0};
    for (int i = 0; i < 12; ++i) EXPECT_EQ(gsa.m_anPRN[i], expected[i]) << i;
    EXPECT_EQ(gsa.m_usedPRNs, Used({4, 5, 9, 12, 24}));
    EXPECT_TRUE(gsa.IsUsed(24));
    EXPECT_FALSE(gsa.IsUsed(0)); // an empty slot is no satellite
    EXPECT_EQ(gsa.m_dPDOP, 2.5);
    EXPECT_EQ(gsa.m_dHDOP, 1.3);
    EXPECT_EQ(gsa.m_dVDOP, 2.1);
}

TEST_F(Satellites, GSAUsedSetHoldsOnlyTheLatestSentence)
{
    ASSERT_EQ(Feed("GPGSA,A,3,01,02,03,04,05,06,07,08,09,10,,,1.0,1.0,1.0"), ST_GSA);
    // Eight PRNs after ten: slots 0 to 7 are overwritten, while slots 8 and 9 still show 9 and 10
    // from the first sentence.
    ASSERT_EQ(Feed("GPGSA,A,3,11,12,13,14,15,16,17,18,,,,,1.0,1.0,1.0"), ST_GSA);
    EXPECT_EQ(gsa.m_usedPRNs, Used({11, 12, 13, 14, 15, 16, 17, 18}));
    // Display slots left empty keep the older PRNs, which must not count as used.
    EXPECT_EQ(gsa.m_anPRN[8], 9);
    EXPECT_EQ(gsa.m_anPRN[9], 10);
    EXPECT_FALSE(gsa.IsUsed(9));
    EXPECT_FALSE(gsa.IsUsed(10));
    ASSERT_EQ(Feed("GPGSA,A,1,,,,,,,,,,,,,,,"), ST_GSA);
    EXPECT_TRUE(gsa.m_usedPRNs.empty());
    EXPECT_EQ(gsa.m_anPRN[0], 11);
}

TEST_F(Satellites, GSAUnreadablePRNKeepsTheSlotAndIsNotUsed)
{
    ASSERT_EQ(Feed("GPGSA,A,3,01,02,03,04,05,06,07,08,09,10,11,12,1.0,1.0,1.0"), ST_GSA);
    // Slots 0, 1, 4 and 5 get text without digits or numbers too large for an int (2147483648 is
    // one too many), so they keep 1, 2, 5 and 6. Only 007 and 13 are read, into slots 2 and 6.
    ASSERT_EQ(Feed("GPGSA,A,3,abc,99999999999,007,,2147483648,-,13,,,,,,2.0,1.0,1.5"), ST_GSA);
    const int expected[12] = {1, 2, 7, 4, 5, 6, 13, 8, 9, 10, 11, 12};
    for (int i = 0; i < 12; ++i) EXPECT_EQ(gsa.m_anPRN[i], expected[i]) << i;
    EXPECT_EQ(gsa.m_usedPRNs, Used({7, 13}));
}

TEST_F(Satellites, GSAUsedSetIsOrderedOnceEachWhateverTheNumbers)
{
    struct Case {
        const char* line;
        std::vector<int> used;
    };
    // A field "00" is a number that was read, so 0 joins the used set, unlike an empty field.
    // Repeats such as 01 and 05 appear once, and iteration runs in ascending order, negatives
    // first.
    const Case cases[] = {
        // Out of order, repeated, at the edges of 64-number words.
        {"GPGSA,A,3,32,01,65,01,255,128,64,63,00,,,,1.0,1.0,1.0", {0, 1, 32, 63, 64, 65, 128, 255}},
        // Numbers beyond 255 and below 0 mixed in.
        {"GPGSA,A,3,24,05,05,300,-3,256,63,,,,,,1.0,1.0,1.0", {-3, 5, 24, 63, 256, 300}},
    };
    for (const Case& c : cases) {
        ASSERT_EQ(Feed(c.line), ST_GSA) << c.line;
        EXPECT_EQ(std::vector<int>(gsa.m_usedPRNs.begin(), gsa.m_usedPRNs.end()), c.used) << c.line;
    }
}

TEST_F(Satellites, GSAWithoutPDOPAddsNoSample)
{
    ASSERT_EQ(Feed("GPGSA,A,1,,,,,,,,,,,,,,,"), ST_GSA);
    for (const CDOPWindow* w : {&gsa.m_pdopWindow, &gsa.m_hdopWindow, &gsa.m_vdopWindow})
        EXPECT_EQ(w->Count(), 0u);
    // With no sample in the window the average is NaN rather than 0, so callers must test for it
    // before showing or comparing it.
    EXPECT_TRUE(std::isnan(gsa.GetAvgPDOP()));
    EXPECT_TRUE(std::isnan(gsa.GetAvgHDOP()));
    EXPECT_TRUE(std::isnan(gsa.GetAvgVDOP()));

    ASSERT_EQ(Feed("GPGSA,A,3,04,05,,,,,,,,,,,2.5,1.2,2.1"), ST_GSA);
    EXPECT_EQ(gsa.m_pdopWindow.Count(), 1u);
    EXPECT_EQ(gsa.m_hdopWindow.Count(), 1u);
    EXPECT_EQ(gsa.m_vdopWindow.Count(), 1u);
    EXPECT_EQ(gsa.GetAvgPDOP(), 2.5);
    EXPECT_EQ(gsa.GetAvgHDOP(), 1.2);
    EXPECT_EQ(gsa.GetAvgVDOP(), 2.1);

    // A PDOP of 0 is no sample either, whatever the other two read.
    ASSERT_EQ(Feed("GPGSA,A,3,04,05,,,,,,,,,,,0.0,9.0,9.0"), ST_GSA);
    // The field itself is still stored as 9.0; only the windows skip the sentence, which is why
    // the HDOP average stays at 1.2.
    EXPECT_EQ(gsa.m_dHDOP, 9.0);
    EXPECT_EQ(gsa.m_pdopWindow.Count(), 1u);
    EXPECT_EQ(gsa.m_hdopWindow.Count(), 1u);
    EXPECT_EQ(gsa.GetAvgHDOP(), 1.2);
}

TEST_F(Satellites, GSASampleTakesTheKeptValuesOfEmptyFields)
{
    ASSERT_EQ(Feed("GPGSA,A,3,04,,,,,,,,,,,,2.0,1.0,3.0"), ST_GSA);
    // PDOP 4.0 makes this line a sample, and the empty HDOP and VDOP enter with their kept values:
    // the averages become (2 + 4) / 2 = 3, (1 + 1) / 2 = 1 and (3 + 3) / 2 = 3.
    ASSERT_EQ(Feed("GPGSA,A,3,04,,,,,,,,,,,,4.0,,"), ST_GSA);
    EXPECT_EQ(gsa.m_dHDOP, 1.0);
    EXPECT_EQ(gsa.GetAvgPDOP(), 3.0);
    EXPECT_EQ(gsa.GetAvgHDOP(), 1.0);
    EXPECT_EQ(gsa.GetAvgVDOP(), 3.0);
    // A cut-down no-fix line (a real receiver sends "$GPGSA,A,1,,,,*32") keeps the dilutions,
    // so the last PDOP counts once more.
    ASSERT_EQ(parser.ParseLine("$GPGSA,A,1,,,,*32\r\n"), ST_GSA);
    EXPECT_EQ(gsa.m_nFixType, 1);
    EXPECT_EQ(gsa.m_dPDOP, 4.0);
    EXPECT_EQ(gsa.m_pdopWindow.Count(), 3u);
}

TEST_F(Satellites, GSAWindowsSlideOverTheLastSixty)
{
    std::vector<double> p, h, v;
    for (int i = 0; i < 200; ++i) {
        // The first PDOP stands out so that its leaving the window shows: the average is 5.6 at i
        // = 59, with 100.0 still inside, and 4.05 at i = 60, once it has dropped out.
        p.push_back(i == 0 ? 100.0 : 1.0 + i * 0.1);
        h.push_back(0.5 + (i % 7) * 0.01);
        v.push_back(2.0 + i * 0.05);
        ASSERT_EQ(Feed("GPGSA,A,3,04,,,,,,,,,,,," + nmeatest::D(p.back()) + "," + nmeatest::D(h.back()) + "," +
                       nmeatest::D(v.back())),
                  ST_GSA);
        const std::size_t n = p.size() < 60 ? p.size() : 60;
        auto tailSum = [n](const std::vector<double>& xs) {
            double s = 0;
            for (std::size_t k = xs.size() - n; k < xs.size(); ++k) s += xs[k];
            return s;
        };
        // The checks fall on the window just full, on the first sample pushed out, and on a state
        // where the contents have been replaced several times.
        if (i == 59 || i == 60 || i == 199) {
            EXPECT_EQ(gsa.m_pdopWindow.Count(), n) << i;
            EXPECT_EQ(gsa.m_hdopWindow.Count(), n) << i;
            EXPECT_EQ(gsa.m_vdopWindow.Count(), n) << i;
            EXPECT_NEAR(gsa.m_pdopWindow.Sum(), tailSum(p), 1e-9) << i;
            EXPECT_NEAR(gsa.m_hdopWindow.Sum(), tailSum(h), 1e-9) << i;
            EXPECT_NEAR(gsa.m_vdopWindow.Sum(), tailSum(v), 1e-9) << i;
            EXPECT_NEAR(gsa.GetAvgPDOP(), tailSum(p) / static_cast<double>(n), 1e-9) << i;
            EXPECT_NEAR(gsa.GetAvgHDOP(), tailSum(h) / static_cast<double>(n), 1e-9) << i;
            EXPECT_NEAR(gsa.GetAvgVDOP(), tailSum(v) / static_cast<double>(n), 1e-9) << i;
        }
    }
}

TEST_F(Satellites, GSVGroupOfThreeFillsItsRecords)
{
    FillTable();
    // A new group doesn't clear the table. Message m writes from record (m - 1) * 4 on, so until
    // message 2 arrives record 4 still belongs to the earlier group.
    ASSERT_EQ(Feed(Group(3, 1, 9, 1, 4)), ST_GSV);
    EXPECT_TRUE(gsv.m_bMore);
    ExpectRecord(0, 1);
    ExpectRecord(4, 105); // not reached yet
    ASSERT_EQ(Feed(Group(3, 2, 9, 5, 4)), ST_GSV);
    EXPECT_TRUE(gsv.m_bMore);
    ASSERT_EQ(Feed(Group(3, 3, 9, 9, 1)), ST_GSV);
    EXPECT_FALSE(gsv.m_bMore);
    EXPECT_EQ(gsv.m_nMsgCount, 3);
    EXPECT_EQ(gsv.m_nMsgNumber, 3);
    EXPECT_EQ(gsv.m_nInView, 9);
    EXPECT_EQ(gsv.UsableCount(), 9);
    for (int i = 0; i < 9; ++i) ExpectRecord(i, 1 + i);
    for (int i = 9; i < 12; ++i) ExpectRecord(i, 101 + i); // no message reached them
}

TEST_F(Satellites, GSVSingleMessageCompletesAtOnce)
{
    ASSERT_EQ(Feed(Group(3, 1, 9, 1, 4)), ST_GSV);
    ASSERT_TRUE(gsv.m_bMore);
    // This arrives while a group of three is still open. Its number equals its count, which ends
    // the group at once, but record 2 keeps PRN 3 from the abandoned group, so readers must stop
    // at UsableCount().
    ASSERT_EQ(Feed(Group(1, 1, 2, 20, 2)), ST_GSV);
    EXPECT_FALSE(gsv.m_bMore);
    EXPECT_EQ(gsv.UsableCount(), 2);
    ExpectRecord(0, 20);
    ExpectRecord(1, 21);
    ExpectRecord(2, 3);
    // A number beyond the count is no end of a group either.
    ASSERT_EQ(Feed(Group(2, 3, 9, 9, 1)), ST_GSV);
    EXPECT_TRUE(gsv.m_bMore);
}

TEST_F(Satellites, GSVUnreadableValuesBecomeMinusOne)
{
    struct Case {
        std::string block;
        CSatellite expected;
    };
    // Unlike a GSA slot, a GSV value that can't be read overwrites the old one with -1. Reading
    // stops at the first character that doesn't fit, so "1e3" gives 1 and "4.5" gives 4; signs and
    // leading blanks are accepted, so -5 is a real value.
    const Case cases[] = {
        {"07,38,351,", {7, 38, 351, -1}}, // no signal yet
        {",,,", {-1, -1, -1, -1}},
        {"abc,x,-,25", {-1, -1, -1, 25}},
        {"99999999999,-5,+90,007", {-1, -5, 90, 7}},
        {" 12,2147483648,1e3,4.5", {12, -1, 1, 4}},
    };
    for (const Case& c : cases) {
        ASSERT_EQ(Feed("GPGSV,1,1,01," + c.block), ST_GSV) << c.block;
        const CSatellite& s = gsv.m_sats[0];
        EXPECT_EQ(s.m_nPRN, c.expected.m_nPRN) << c.block;
        EXPECT_EQ(s.m_nElevation, c.expected.m_nElevation) << c.block;
        EXPECT_EQ(s.m_nAzimuth, c.expected.m_nAzimuth) << c.block;
        EXPECT_EQ(s.m_nSNR, c.expected.m_nSNR) << c.block;
    }
}

TEST_F(Satellites, GSVStoresOnlyCompleteBlocks)
{
    FillTable();
    // A line cut short: the last block lacks its SNR field altogether.
    ASSERT_EQ(Feed("GPGSV,3,3,10," + Sat(1) + ",2,20,200"), ST_GSV);
    ExpectRecord(8, 1);
    // Record 9 keeps PRN 110 although the PRN, elevation and azimuth of its block were sent. An
    // SNR field that is present but empty would have completed the block and stored -1.
    ExpectRecord(9, 110);
    EXPECT_EQ(gsv.m_nInView, 10);
    // The signal id of NMEA 4.10 after the last block is no block.
    ASSERT_EQ(Feed(Group(3, 1, 12, 31, 4) + ",1"), ST_GSV);
    for (int i = 0; i < 4; ++i) ExpectRecord(i, 31 + i);
    ExpectRecord(4, 105);
}

// The table has twelve records; whatever a message announces, nothing may land outside it.
TEST_F(Satellites, GSVBlocksOutsideTheTableAreDropped)
{
    struct Case {
        std::string body;
        int touched; // first record that the message may change, -1 for none
        int inView;
    };
    // Message 4 would start at record 12, just past the end, and message 0 at record -4. The
    // extreme numbers would overflow an int if the start were computed before the range check. In
    // the last case PRNs 50 to 53 fill records 8 to 11 and 54 is dropped.
    const Case cases[] = {
        {Group(4, 4, 16, 13, 4), -1, 16}, // the fourth message of more than 12 satellites
        {Group(5, 5, 20, 17, 4), -1, 20},
        {Group(3, 0, 9, 1, 4), -1, 9},
        {Group(3, -1, 9, 1, 4), -1, 9},
        {Group(3, 2147483647, 9, 1, 4), -1, 9},
        {Group(3, -2147483647 - 1, 9, 1, 4), -1, 9},
        {Group(3, 3, 12, 50, 5), 8, 12}, // a fifth block in the last message
    };
    for (const Case& c : cases) {
        // Refilled for each case, so that a record changed by one case can't hide a fault in the
        // next.
        FillTable();
        const std::string others = Others();
        ASSERT_EQ(Feed(c.body), ST_GSV) << c.body;
        EXPECT_EQ(gsv.m_nInView, c.inView) << c.body;
        EXPECT_LE(gsv.UsableCount(), CGSVSentence::kMaxSats) << c.body;
        for (int i = 0; i < 12; ++i) {
            if (c.touched >= 0 && i >= c.touched)
                ExpectRecord(i, 50 + i - c.touched);
            else
                ExpectRecord(i, 101 + i);
        }
        EXPECT_EQ(Others(), others) << c.body;
    }
    EXPECT_EQ(gsv.UsableCount(), 12);

    // Empty counters before any GSV: message number 0, so nothing is stored.
    CNMEAParser fresh;
    const std::string before = Describe(fresh.m_gsv);
    ASSERT_EQ(fresh.ParseLine(Sentence("GPGSV,,,," + Sat(1))), ST_GSV);
    EXPECT_EQ(Describe(fresh.m_gsv), before);
}

TEST_F(Satellites, GSVEmptyCountersKeepTheGroupPosition)
{
    FillTable();
    ASSERT_EQ(Feed(Group(3, 2, 12, 1, 4)), ST_GSV);
    // With the counters empty the message still counts as 2 of 3, so its block goes to record 4
    // and replaces PRN 1, which the line before put there.
    ASSERT_EQ(Feed("GPGSV,,,," + Sat(60)), ST_GSV);
    EXPECT_EQ(gsv.m_nMsgCount, 3);
    EXPECT_EQ(gsv.m_nMsgNumber, 2);
    EXPECT_TRUE(gsv.m_bMore);
    EXPECT_EQ(gsv.m_nInView, 12);
    ExpectRecord(4, 60);
}

TEST_F(Satellites, GSVUsableCountKeepsToTheTableAndTheAnnouncement)
{
    struct Case {
        const char* inView;
        int usable;
    };
    // These lines carry no satellite blocks: the count comes from the announced number alone, held
    // between 0 and 12, not from the records stored.
    const Case cases[] = {{"00", 0}, {"9", 9}, {"12", 12}, {"13", 12}, {"99", 12}, {"-3", 0}};
    for (const Case& c : cases) {
        ASSERT_EQ(Feed(std::string("GPGSV,1,1,") + c.inView), ST_GSV);
        EXPECT_EQ(gsv.UsableCount(), c.usable) << c.inView;
    }
}

// One garbled dilution (a line without checksum) must not spoil the averages once it has left
// the window: neither by swallowing the samples beside it nor by overflowing the sum.
TEST(GSA, AveragesRecoverFromAHugeDilution)
{
    // Near 1e17 neighbouring doubles are 16 apart, so a plain running sum would lose the 1.5 added
    // beside it. Two samples of 1e308 add up to infinity, which subtracting them later can't undo.
    for (const char* huge : {"100000000000000000", "1e308"}) {
        CNMEAParser p;
        for (int i = 0; i < 2; ++i)
            ASSERT_EQ(p.ParseLine(std::string("$GPGSA,A,3,01,,,,,,,,,,,,") + huge + ",1,1\r\n"), ST_GSA);
        // Sixty normal samples push both huge ones out of the window, so the averages must depend
        // on these alone.
        for (int i = 0; i < 60; ++i) ASSERT_EQ(p.ParseLine("$GPGSA,A,3,01,,,,,,,,,,,,1.5,1,1\r\n"), ST_GSA);
        EXPECT_DOUBLE_EQ(p.m_gsa.GetAvgPDOP(), 1.5) << huge;
        EXPECT_DOUBLE_EQ(p.m_gsa.GetAvgHDOP(), 1.0) << huge;
    }
}
