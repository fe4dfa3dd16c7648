/*
 * Checks which lines ParseLine accepts and where their values go: the tag chooses the sentence
 * type, and a checksum, where the line has a '*', must match before anything is stored. Rejected
 * lines and VTG must change nothing, which the tests show by comparing Describe() of the whole
 * parser before and after. Two of these tests first fill the parser with good lines, so that a
 * wrongly cleared value would show as well as a wrongly written one.
 */
#include <string>

#include <gtest/gtest.h>

#include "nmea/checksum.h"
#include "nmea/parser.h"
#include "sentencetext.h"

using nmeatest::Describe;
using nmeatest::Sentence;

namespace {

const char* const kGGA = "GPGGA,123519,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,";
const char* const kGSA = "GPGSA,A,3,04,05,,09,12,,,24,,,,,2.5,1.3,2.1";
const char* const kGSV = "GPGSV,2,1,08,01,40,083,46,02,17,308,41,12,07,344,39,14,22,228,45";
const char* const kRMC = "GPRMC,123519,A,4807.038,N,01131.000,E,022.4,084.4,230394,003.1,W";
const char* const kVTG = "GPVTG,054.7,T,034.4,M,005.5,N,010.2,K";

} // namespace

TEST(Parser, DispatchesTheFiveKnownTags)
{
    CNMEAParser p;
    EXPECT_EQ(p.ParseLine(Sentence(kGGA)), ST_GGA);
    EXPECT_EQ(p.ParseLine(Sentence(kGSA)), ST_GSA);
    EXPECT_EQ(p.ParseLine(Sentence(kGSV)), ST_GSV);
    EXPECT_EQ(p.ParseLine(Sentence(kRMC)), ST_RMC);
    EXPECT_EQ(p.ParseLine(Sentence(kVTG)), ST_VTG);
    // Each landed in its own object.
    EXPECT_EQ(p.m_gga.m_nSatsUsed, 8);
    EXPECT_EQ(p.m_gsa.m_dPDOP, 2.5);
    EXPECT_EQ(p.m_gsv.m_nInView, 8);
    EXPECT_EQ(p.m_rmc.m_dSpeedKnots, 22.4);
}

TEST(Parser, FramingVariantsOfKnownLines)
{
    CNMEAParser p;
    EXPECT_EQ(p.ParseLine("\x01z" + Sentence(kRMC)), ST_RMC);         // stray bytes in front
    EXPECT_EQ(p.ParseLine(std::string("$") + kVTG + "\r\n"), ST_VTG); // no '*': not tested
    // The second argument replaces the line ending: a lone LF, or none at all, is accepted too.
    EXPECT_EQ(p.ParseLine(Sentence(kGGA, "\n")), ST_GGA);
    EXPECT_EQ(p.ParseLine(Sentence(kGGA, "")), ST_GGA);
}

TEST(Parser, UnknownAndRejectedLinesReturnInvalid)
{
    // The whole tag must match, the leading GP included, so GNGGA, GPGGAX and gpgga are all
    // refused.
    const std::string lines[] = {
        "",
        "\r\n",
        "A Reception-Timeout occured!\r\n",
        Sentence("GPGLL,4916.45,N,12311.12,W,225444,A"),
        Sentence("GPZDA,201530.00,04,07,2002,00,00"),
        Sentence("GNGGA,123519,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,"),
        Sentence("GLGSV,1,1,01,65,40,083,46"),
        Sentence("GNRMC,123519,A,4807.038,N,01131.000,E,022.4,084.4,230394,003.1,W"),
        Sentence("PGRME,15.0,M,45.0,M,25.0,M"),
        Sentence("PSRFTXTVersion GSW3.2.2"),
        Sentence("gpgga,123519,4807.038,N"), // tags are case-sensitive
        Sentence("GPGGAX,123519"),
        Sentence("GPGG,123519"),
        Sentence(" GPGGA,123519"),
        "GPGGA,123519,4807.038,N\r\n",       // no '$'
        "$GPGGA",                            // no field terminated
        std::string("$") + kGGA + "*00\r\n", // checksum mismatch
        std::string("$") + kGGA + "*\r\n",
    };
    CNMEAParser p;
    const std::string fresh = Describe(p);
    // One parser takes the whole list, so a lasting change made by one of these lines shows in the
    // comparison after the loop.
    for (const std::string& line : lines) EXPECT_EQ(p.ParseLine(line), ST_INVALID) << line;
    EXPECT_EQ(Describe(p), fresh);
}

// Nothing of a line that fails its checksum may reach the state.
TEST(Parser, CorruptedLineLeavesEveryObjectAsItWas)
{
    CNMEAParser p;
    for (const char* body : {kGGA, kGSA, kGSV, kRMC}) ASSERT_GE(p.ParseLine(Sentence(body)), 0);
    const std::string before = Describe(p);
    for (const char* body : {kGGA, kGSA, kGSV, kRMC}) {
        // Index 8 holds a 3 or a 1 in these bodies, so the 9 is a real change: in the GGA, 123519
        // becomes 129519.
        std::string line = Sentence(std::string(body).replace(8, 1, "9"));
        // Sentence() computed the checksum of the altered body. Putting back that of the original
        // leaves a well-formed line that fails on its checksum alone.
        line.replace(line.find('*') + 1, 2, nmeatest::Hex2(NMEAChecksum(body)));
        EXPECT_EQ(p.ParseLine(line), ST_INVALID) << line;
    }
    EXPECT_EQ(Describe(p), before);
}

TEST(Parser, VTGChangesNothing)
{
    CNMEAParser p;
    for (const char* body : {kGGA, kGSA, kGSV, kRMC}) ASSERT_GE(p.ParseLine(Sentence(body)), 0);
    const std::string before = Describe(p);
    EXPECT_EQ(p.ParseLine(Sentence(kVTG)), ST_VTG);
    EXPECT_EQ(p.ParseLine(Sentence("GPVTG,,,,,,,,")), ST_VTG);
    // Here the line ending closes the tag, unlike the bare "$GPGGA" above, which is refused.
    EXPECT_EQ(p.ParseLine("$GPVTG\r\n"), ST_VTG);
    EXPECT_EQ(Describe(p), before);
}

TEST(Parser, StartsFromZerosAndEmptyTexts)
{
    CNMEAParser p;
    EXPECT_EQ(p.m_gga.m_nQuality, 0);
    EXPECT_EQ(p.m_gga.m_position.m_dLatitude, 0.0);
    // Holds only until the first GGA line, which turns a zero HDOP into 50.0.
    EXPECT_EQ(p.m_gga.m_dHDOP, 0.0);
    EXPECT_EQ(p.m_gga.m_strTime, "");
    EXPECT_EQ(p.m_rmc.m_time, CDateTime());
    EXPECT_TRUE(p.m_gsa.m_usedPRNs.empty());
    for (const CSatellite& s : p.m_gsv.m_sats) {
        EXPECT_EQ(s.m_nPRN, 0);
        EXPECT_EQ(s.m_nSNR, 0);
    }
    EXPECT_FALSE(p.m_gsv.m_bMore);
}
