// The parser with every talker read: which line of a fix counts, the sky of all systems from GSV
// groups of several talkers and signals, the satellites used in one epoch; and the sky of the
// GP-only mode, which must be what the GSV table and the latest GSA always gave.
#include <algorithm>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "base/numtext.h"
#include "nmea/parser.h"
#include "nmea/skytracker.h"
#include "sentencetext.h"

using nmeatest::Describe;
using nmeatest::Sentence;

namespace {

using Id = std::pair<int, int>; // system, number

struct AllSystemsParser : CNMEAParser {
    AllSystemsParser() { m_bAllSystems = true; }
    int Feed(const std::string& body) { return ParseLine(Sentence(body)); }
    void FeedAll(const std::vector<std::string>& bodies)
    {
        for (const std::string& b : bodies) ASSERT_NE(Feed(b), ST_INVALID) << b;
    }
    std::set<Id> InView() const
    {
        std::set<Id> out;
        for (const CSkySatellite& s : Sky().Satellites()) out.insert({s.m_nSystem, s.m_nPRN});
        return out;
    }
    std::set<Id> UsedSet() const
    {
        std::set<Id> out;
        for (const CSkySatellite& s : Sky().Satellites())
            if (s.m_bUsed) out.insert({s.m_nSystem, s.m_nPRN});
        return out;
    }
    const CSkySatellite* Find(int system, int prn) const
    {
        for (const CSkySatellite& s : Sky().Satellites())
            if (s.m_nSystem == system && s.m_nPRN == prn) return &s;
        return nullptr;
    }
};

std::string GGA(const char* talker, const char* time, int sats)
{
    return tervion::Format("%sGGA,%s,4807.038,N,01131.000,E,1,%02d,0.9,545.4,M,46.9,M,,", talker, time, sats);
}
std::string RMC(const char* talker, const char* time, int knots)
{
    return tervion::Format("%sRMC,%s,A,4807.038,N,01131.000,E,%d.0,084.4,230394,003.1,W", talker, time, knots);
}

// One GSV message: count, number, in view, then "prn,el,az,snr" blocks, then the signal id if
// given ("" for none).
std::string GSV(const char* talker, int count, int number, int inView, const std::vector<int>& prns,
                const char* signal = "", int snr = 30)
{
    std::string body = tervion::Format("%sGSV,%d,%d,%02d", talker, count, number, inView);
    for (int prn : prns)
        body += tervion::Format(",%02d,%02d,%03d,%02d", prn, 10 + prn % 80, prn * 7 % 360, snr);
    if (*signal) body += std::string(",") + signal;
    return body;
}

// A whole group of one talker and signal, four satellites to a message.
std::vector<std::string> Group(const char* talker, const std::vector<int>& prns, const char* signal = "",
                               int snr = 30)
{
    const std::size_t count = std::max<std::size_t>(1, (prns.size() + 3) / 4);
    std::vector<std::string> out;
    for (std::size_t m = 0; m < count; ++m) {
        const std::vector<int> part(prns.begin() + static_cast<std::ptrdiff_t>(std::min(m * 4, prns.size())),
                                    prns.begin() + static_cast<std::ptrdiff_t>(std::min(m * 4 + 4, prns.size())));
        out.push_back(GSV(talker, static_cast<int>(count), static_cast<int>(m + 1),
                          static_cast<int>(prns.size()), part, signal, snr));
    }
    return out;
}

std::vector<int> Range(int first, int n)
{
    std::vector<int> out(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) out[static_cast<std::size_t>(i)] = first + i;
    return out;
}

// "GNGSA,A,3,<12 PRN slots>,PDOP,HDOP,VDOP[,system]".
std::string GSA(const char* talker, const std::vector<int>& prns, const char* system = nullptr,
                const char* dops = "1.8,0.9,1.5")
{
    std::string body = std::string(talker) + "GSA,A,3";
    for (std::size_t i = 0; i < 12; ++i) body += i < prns.size() ? tervion::Format(",%02d", prns[i]) : ",";
    body += std::string(",") + dops;
    if (system) body += std::string(",") + system;
    return body;
}

} // namespace

TEST(AllSystems, EveryTalkerOfTheFiveTypesIsReadAndNothingElse)
{
    const char* const talkers[] = {"GP", "GL", "GA", "GB", "BD", "GQ", "QZ", "GI", "GN"};
    for (const char* talker : talkers) {
        SCOPED_TRACE(talker);
        AllSystemsParser all;
        CNMEAParser gpsOnly;
        const std::pair<std::string, int> lines[] = {
            {GGA(talker, "123519", 8), ST_GGA},
            {GSA(talker, {4, 5}), ST_GSA},
            {GSV(talker, 1, 1, 1, {3}), ST_GSV},
            {RMC(talker, "123519", 22), ST_RMC},
            {std::string(talker) + "VTG,054.7,T,034.4,M,005.5,N,010.2,K", ST_VTG},
        };
        for (const auto& [body, type] : lines) {
            EXPECT_EQ(all.Feed(body), type) << body;
            EXPECT_EQ(gpsOnly.ParseLine(Sentence(body)), std::string(talker) == "GP" ? type : ST_INVALID) << body;
        }
        EXPECT_EQ(all.m_gga.m_nSatsUsed, 8);
        EXPECT_EQ(all.m_rmc.m_dSpeedKnots, 22.0);
    }

    // Other types, unknown talkers, proprietary sentences, a tag one letter too long or short.
    const std::string others[] = {
        Sentence("GNGLL,4916.45,N,12311.12,W,225444,A"),
        Sentence("GNZDA,201530.00,04,07,2002,00,00"),
        Sentence("GNGNS,074156.799,3114.8950,N,12135.2442,E,ANNA,07,1.1,190.7,8.3,,0000"),
        Sentence("GNTXT,01,01,02,u-blox AG"),
        Sentence("GXGGA,123519,4807.038,N"),
        Sentence("PGRME,15.0,M,45.0,M,25.0,M"),
        Sentence("gnGGA,123519,4807.038,N"),
        Sentence("GNGGAX,123519"),
        Sentence("GNGG,123519"),
        "$GNGGA",                   // no field terminated
        "$GNGGA,123519,1,2*00\r\n", // checksum mismatch
        "$GNGGA\nx,1\r\n",          // an LF inside the tag does not end it
    };
    AllSystemsParser p;
    const std::string fresh = Describe(p);
    for (const std::string& line : others) EXPECT_EQ(p.ParseLine(line), ST_INVALID) << line;
    EXPECT_EQ(Describe(p), fresh);
    EXPECT_EQ(p.ParseLine("$GNVTG\n"), ST_VTG);
}

// A fix sentence of several talkers for one time: the GN one counts, whichever order they came
// in; without a GN one, the last. The GGA's satellite count and the RMC's speed tell which line
// was read.
TEST(AllSystems, TheCombinedFixWinsForItsTime)
{
    struct Line {
        const char* talker;
        const char* time;
        int marker;
        bool passedOver;
    };
    struct Case {
        const char* what;
        std::vector<Line> lines;
        int read;
    };
    const Case cases[] = {
        {"GN then GP, one time", {{"GN", "081542.00", 12, false}, {"GP", "081542.00", 8, true}}, 12},
        {"GP then GN, one time", {{"GP", "081542.00", 8, false}, {"GN", "081542.00", 12, false}}, 12},
        {"GP then GL, no GN", {{"GP", "081542.00", 8, false}, {"GL", "081542.00", 5, false}}, 5},
        {"GN then GP of the next second", {{"GN", "081542.00", 12, false}, {"GP", "081543.00", 8, false}}, 8},
        {"GN then GP, neither with a time", {{"GN", "", 12, false}, {"GP", "", 8, false}}, 8},
        {"two epochs",
         {{"GN", "081542.00", 12, false},
          {"GP", "081542.00", 8, true},
          {"GN", "081543.00", 11, false},
          {"GL", "081543.00", 4, true}},
         11},
    };
    for (const Case& c : cases) {
        for (int type : {ST_GGA, ST_RMC}) {
            SCOPED_TRACE(std::string(c.what) + (type == ST_GGA ? " GGA" : " RMC"));
            AllSystemsParser p;
            for (const Line& l : c.lines) {
                const std::string before = Describe(p);
                // A line passed over still is a line of its type, and changes nothing.
                EXPECT_EQ(p.Feed(type == ST_GGA ? GGA(l.talker, l.time, l.marker) : RMC(l.talker, l.time, l.marker)),
                          type);
                EXPECT_EQ(Describe(p) == before, l.passedOver) << l.talker << " " << l.time;
            }
            if (type == ST_GGA)
                EXPECT_EQ(p.m_gga.m_nSatsUsed, c.read);
            else
                EXPECT_EQ(p.m_rmc.m_dSpeedKnots, c.read);
        }
    }
}

TEST(AllSystems, GroupsOfEachTalkerAndSignalMakeOneSky)
{
    AllSystemsParser p;
    // GPS on two signals (L1 C/A "1", L5 "7"; satellite 5 is louder on L5 and has no position
    // there), Galileo with its own 5, GLONASS without a signal id, BeiDou in its extended range.
    std::vector<std::string> lines = Group("GP", {2, 5, 12, 33, 14}, "1", 30);
    lines.push_back("GPGSV,1,1,02,05,,,44,12,40,084,20,7");
    for (const auto& g : {Group("GA", {5, 301}, "7"), Group("GL", {65, 70, 71}), Group("BD", {201, 14})})
        lines.insert(lines.end(), g.begin(), g.end());

    bool lastOfGroup[] = {false, true, true, true, true, true};
    for (std::size_t i = 0; i < lines.size(); ++i) {
        ASSERT_EQ(p.Feed(lines[i]), ST_GSV) << lines[i];
        // m_bMore follows each line's own group, as the intake and the log read it.
        EXPECT_EQ(p.m_gsv.m_bMore, !lastOfGroup[i]) << lines[i];
    }

    const std::set<Id> expected = {{GNSS_GPS, 2},      {GNSS_GPS, 5},      {GNSS_GPS, 12},
                                   {GNSS_GPS, 14},     {GNSS_GPS, 33},     {GNSS_GLONASS, 65},
                                   {GNSS_GLONASS, 70}, {GNSS_GLONASS, 71}, {GNSS_GALILEO, 1},
                                   {GNSS_GALILEO, 5},  {GNSS_BEIDOU, 1},   {GNSS_BEIDOU, 14}};
    EXPECT_EQ(p.InView(), expected);
    EXPECT_EQ(p.Sky().InView(), 12);
    // Each once, ordered by system and number.
    const auto& sats = p.Sky().Satellites();
    EXPECT_TRUE(std::is_sorted(sats.begin(), sats.end(), [](const CSkySatellite& a, const CSkySatellite& b) {
        return std::pair(a.m_nSystem, a.m_nPRN) < std::pair(b.m_nSystem, b.m_nPRN);
    }));
    // The best SNR of a satellite's signals; its position from the signal that had one.
    const CSkySatellite* gps5 = p.Find(GNSS_GPS, 5);
    ASSERT_NE(gps5, nullptr);
    EXPECT_EQ(gps5->m_nSNR, 44);
    EXPECT_EQ(gps5->m_nElevation, 15);
    EXPECT_EQ(gps5->m_nAzimuth, 35);
    EXPECT_EQ(p.Find(GNSS_GPS, 12)->m_nSNR, 30);
    EXPECT_EQ(p.Find(GNSS_GALILEO, 5)->m_nSNR, 30);
}

// More than the GSV table's twelve, in groups of four messages and more, of four systems.
TEST(AllSystems, LongGroupsAreReadInFull)
{
    AllSystemsParser p;
    std::vector<std::string> lines;
    for (const auto& g : {Group("GP", Range(1, 16)), Group("GL", Range(65, 12)), Group("GA", Range(1, 10)),
                          Group("GB", Range(1, 6))})
        lines.insert(lines.end(), g.begin(), g.end());
    p.FeedAll(lines);
    EXPECT_EQ(p.Sky().InView(), 44);
    ASSERT_EQ(p.Sky().Satellites().size(), 44u);
    int perSystem[kGnssSystems] = {};
    for (const CSkySatellite& s : p.Sky().Satellites()) ++perSystem[s.m_nSystem];
    EXPECT_EQ(perSystem[GNSS_GPS], 16);
    EXPECT_EQ(perSystem[GNSS_GLONASS], 12);
    EXPECT_EQ(perSystem[GNSS_GALILEO], 10);
    EXPECT_EQ(perSystem[GNSS_BEIDOU], 6);
    const CSkySatellite* last = p.Find(GNSS_GPS, 16);
    ASSERT_NE(last, nullptr);
    EXPECT_EQ(last->m_nElevation, 26);
    EXPECT_EQ(last->m_nAzimuth, 112);
    // The GSV object reads the lines as it always did: at most its table.
    EXPECT_EQ(p.m_gsv.UsableCount(), 6);
}

// A group is taken with what came of it, in place of the one before.
TEST(AllSystems, GroupsWithAMessageLost)
{
    AllSystemsParser p;
    const auto later = Range(11, 9);
    const auto group = Group("GP", later); // 11-14, 15-18, 19
    p.FeedAll(Group("GP", Range(1, 9)));
    auto gpsInView = [&] {
        std::set<int> out;
        for (const CSkySatellite& s : p.Sky().Satellites()) out.insert(s.m_nPRN);
        return out;
    };
    // Message 2 lost.
    p.FeedAll({group[0], group[2]});
    EXPECT_FALSE(p.m_gsv.m_bMore);
    EXPECT_EQ(gpsInView(), (std::set<int>{11, 12, 13, 14, 19}));
    // Message 1 lost (a log that begins inside a group).
    p.FeedAll({group[1], group[2]});
    EXPECT_EQ(gpsInView(), (std::set<int>{15, 16, 17, 18, 19}));
    // Out of order, or of another count: the group begins afresh.
    p.FeedAll({group[1], group[0], group[2]});
    EXPECT_EQ(gpsInView(), (std::set<int>{11, 12, 13, 14, 19}));
    p.FeedAll({group[0], GSV("GP", 4, 2, 9, {1, 2, 3, 4}), group[1], group[2]});
    EXPECT_EQ(gpsInView(), (std::set<int>{15, 16, 17, 18, 19}));
    p.FeedAll(group);
    EXPECT_EQ(gpsInView(), std::set<int>(later.begin(), later.end()));
    // A receiver that sees nothing of a system says so with an empty group.
    p.FeedAll({GSV("GP", 1, 1, 0, {})});
    EXPECT_EQ(p.Sky().InView(), 0);
}

// A talker that falls silent leaves the sky once the others came round without it.
TEST(AllSystems, ASilentTalkerLeavesTheSky)
{
    AllSystemsParser p;
    const auto gps = Group("GP", Range(1, 9));
    p.FeedAll(gps);
    p.FeedAll(Group("GL", Range(65, 3)));
    p.FeedAll(Group("GP", Range(1, 9), "1")); // another signal: no new round
    ASSERT_EQ(p.Sky().InView(), 12);
    p.FeedAll(gps); // the next round begins
    EXPECT_EQ(p.Sky().InView(), 12);
    p.FeedAll(gps); // a whole round without GLONASS
    EXPECT_EQ(p.Sky().InView(), 9);
    EXPECT_EQ(p.Find(GNSS_GLONASS, 65), nullptr);
}

TEST(AllSystems, UsedSatellitesOfOneEpochAreUnited)
{
    struct Case {
        const char* what;
        std::vector<std::string> lines;
        std::set<Id> used;
    };
    const Case cases[] = {
        {"system ids of NMEA 4.10",
         {GGA("GN", "1", 9), GSA("GN", {1, 5, 12}, "1"), GSA("GN", {65, 70}, "2"), GSA("GN", {5, 7}, "3"),
          GSA("GN", {5}, "4")},
         {{GNSS_GPS, 1},
          {GNSS_GPS, 5},
          {GNSS_GPS, 12},
          {GNSS_GLONASS, 65},
          {GNSS_GLONASS, 70},
          {GNSS_GALILEO, 5},
          {GNSS_GALILEO, 7},
          {GNSS_BEIDOU, 5}}},
        {"a new time is a new epoch",
         {GGA("GN", "1", 9), GSA("GN", {1, 5}, "1"), GSA("GN", {65}, "2"), RMC("GN", "2", 0), GSA("GN", {7, 9}, "1")},
         {{GNSS_GPS, 7}, {GNSS_GPS, 9}}},
        {"GSA before the time sentences of their epoch",
         {GSA("GN", {1, 5}), GSA("GN", {65}), RMC("GN", "1", 0), GGA("GN", "1", 0), GSA("GN", {7}),
          GSA("GN", {66}), RMC("GN", "2", 0), GGA("GN", "2", 0)},
         {{GNSS_GPS, 7}, {GNSS_GLONASS, 66}}},
        {"by the number ranges, without system ids",
         {GGA("GN", "1", 9), GSA("GN", {1, 5, 33}), GSA("GN", {65, 96})},
         {{GNSS_GPS, 1}, {GNSS_GPS, 5}, {GNSS_GPS, 33}, {GNSS_GLONASS, 65}, {GNSS_GLONASS, 96}}},
        {"a system again is a new epoch, with no time at all",
         {GSA("GN", {1, 5}), GSA("GN", {65}), GSA("GN", {7, 9}), GSA("GN", {})},
         {{GNSS_GPS, 7}, {GNSS_GPS, 9}}},
        {"extended ranges",
         {GSA("GN", {301, 336}), GSA("GN", {401, 201}), GSA("GN", {193})},
         {{GNSS_GALILEO, 1}, {GNSS_GALILEO, 36}, {GNSS_BEIDOU, 1}, {GNSS_QZSS, 1}}},
        {"talkers name their system; a fraction in field 18 is no system id (SiRF-TriG)",
         {GGA("GN", "1", 9), GSA("GP", {2, 5}, "1.2"), GSA("BD", {2, 3}, "1.2"), GSA("GN", {70}, "1.2")},
         {{GNSS_GPS, 2}, {GNSS_GPS, 5}, {GNSS_GLONASS, 70}, {GNSS_BEIDOU, 2}, {GNSS_BEIDOU, 3}}},
        {"QZSS under the GPS system id", {GSA("GN", {3, 193}, "1")}, {{GNSS_GPS, 3}, {GNSS_QZSS, 1}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        AllSystemsParser p;
        p.FeedAll(c.lines);
        EXPECT_EQ(p.Sky().Used(), static_cast<int>(c.used.size()));
        // Every satellite in view; those used marked.
        p.FeedAll(Group("GP", Range(1, 14)));
        p.FeedAll(Group("GL", Range(65, 32)));
        p.FeedAll(Group("GA", Range(1, 36)));
        p.FeedAll(Group("GB", Range(1, 14)));
        p.FeedAll(Group("GQ", Range(1, 2)));
        p.FeedAll(Group("GP", {33}, "9"));
        EXPECT_EQ(p.UsedSet(), c.used);
        EXPECT_EQ(p.Sky().Used(), static_cast<int>(c.used.size()));
    }
}

TEST(AllSystems, DilutionWindowsTakeEachEpochOnce)
{
    AllSystemsParser p;
    for (int epoch = 0; epoch < 3; ++epoch) {
        const std::string time = std::to_string(100 + epoch);
        const std::string dops = tervion::Format("%d.5,1.0,1.2", epoch + 1);
        p.FeedAll({GGA("GN", time.c_str(), 12), GSA("GN", {1}, "1", dops.c_str()),
                   GSA("GN", {65}, "2", dops.c_str()), GSA("GN", {2}, "3", dops.c_str())});
    }
    EXPECT_EQ(p.m_gsa.m_dPDOP, 3.5);
    EXPECT_EQ(p.m_gsa.m_pdopWindow.Count(), 3u);
    EXPECT_DOUBLE_EQ(p.m_gsa.GetAvgPDOP(), 2.5);
    // The GSA object itself is the latest line's, as always.
    EXPECT_EQ(std::vector<int>(p.m_gsa.m_usedPRNs.begin(), p.m_gsa.m_usedPRNs.end()), std::vector<int>{2});
}

TEST(AllSystems, UsedIsGGAsCountUntilAGSACame)
{
    AllSystemsParser p;
    p.FeedAll(Group("GP", Range(1, 10)));
    p.FeedAll({GGA("GN", "1", 7)});
    EXPECT_EQ(p.Sky().Used(), 7);
    EXPECT_EQ(p.Sky().InView(), 10);
    EXPECT_EQ(p.Sky().UsedShare(), 0.7);
    p.FeedAll({GSA("GN", {1, 2, 3}, "1"), GGA("GN", "2", 9)});
    EXPECT_EQ(p.Sky().Used(), 3);
    EXPECT_EQ(p.UsedSet(), (std::set<Id>{{GNSS_GPS, 1}, {GNSS_GPS, 2}, {GNSS_GPS, 3}}));
}

TEST(SatelliteIds, NumbersByTheirSystemAndRange)
{
    struct Case {
        GnssSystem named;
        int prn;
        Id id;
    };
    const Case cases[] = {
        {GNSS_UNKNOWN, 1, {GNSS_GPS, 1}},
        {GNSS_UNKNOWN, 32, {GNSS_GPS, 32}},
        {GNSS_UNKNOWN, 33, {GNSS_GPS, 33}},
        {GNSS_UNKNOWN, 64, {GNSS_GPS, 64}},
        {GNSS_UNKNOWN, 65, {GNSS_GLONASS, 65}},
        {GNSS_UNKNOWN, 96, {GNSS_GLONASS, 96}},
        {GNSS_UNKNOWN, 97, {GNSS_UNKNOWN, 97}},
        {GNSS_UNKNOWN, 120, {GNSS_GPS, 120}},
        {GNSS_UNKNOWN, 158, {GNSS_GPS, 158}},
        {GNSS_UNKNOWN, 193, {GNSS_QZSS, 1}},
        {GNSS_UNKNOWN, 200, {GNSS_QZSS, 8}},
        {GNSS_UNKNOWN, 201, {GNSS_BEIDOU, 1}},
        {GNSS_UNKNOWN, 263, {GNSS_BEIDOU, 63}},
        {GNSS_UNKNOWN, 301, {GNSS_GALILEO, 1}},
        {GNSS_UNKNOWN, 336, {GNSS_GALILEO, 36}},
        {GNSS_UNKNOWN, 401, {GNSS_BEIDOU, 1}},
        {GNSS_UNKNOWN, 463, {GNSS_BEIDOU, 63}},
        {GNSS_UNKNOWN, 500, {GNSS_UNKNOWN, 500}},
        {GNSS_GPS, 5, {GNSS_GPS, 5}},
        {GNSS_GPS, 70, {GNSS_GLONASS, 70}},
        {GNSS_GPS, 194, {GNSS_QZSS, 2}},
        {GNSS_GPS, 170, {GNSS_GPS, 170}},
        {GNSS_GLONASS, 65, {GNSS_GLONASS, 65}},
        {GNSS_GLONASS, 3, {GNSS_GLONASS, 67}},
        {GNSS_GALILEO, 5, {GNSS_GALILEO, 5}},
        {GNSS_GALILEO, 305, {GNSS_GALILEO, 5}},
        {GNSS_BEIDOU, 5, {GNSS_BEIDOU, 5}},
        {GNSS_BEIDOU, 205, {GNSS_BEIDOU, 5}},
        {GNSS_BEIDOU, 405, {GNSS_BEIDOU, 5}},
        {GNSS_QZSS, 202, {GNSS_QZSS, 10}},
        {GNSS_QZSS, 2, {GNSS_QZSS, 2}},
        {GNSS_NAVIC, 5, {GNSS_NAVIC, 5}},
    };
    for (const Case& c : cases) {
        const CSatelliteId id = IdentifySatellite(c.named, c.prn);
        EXPECT_EQ(Id(id.system, id.prn), c.id) << GnssSystemName(c.named) << " " << c.prn;
    }
}

// With only the GP talker the sky is the GSV table and the latest GSA, record for record, and its
// counts those the pages always showed.
TEST(GpsOnlySky, TheTableAndTheLatestGSA)
{
    CNMEAParser p;
    auto feed = [&](const std::string& body) { return p.ParseLine(Sentence(body)); };
    ASSERT_EQ(feed(GGA("GP", "1", 7)), ST_GGA);
    ASSERT_EQ(feed(GSA("GP", {1, 3})), ST_GSA);
    const auto group = Group("GP", Range(1, 11));
    for (const std::string& line : group) ASSERT_EQ(feed(line), ST_GSV);
    ASSERT_EQ(feed("GPGSV,3,3,11,09,,,,10,11,222"), ST_GSV); // empty values, a block cut short
    EXPECT_EQ(p.Sky().InView(), 11);
    EXPECT_EQ(p.Sky().Used(), 7);
    ASSERT_EQ(p.Sky().Satellites().size(), 11u);
    for (int i = 0; i < 11; ++i) {
        const CSkySatellite& s = p.Sky().Satellites()[static_cast<std::size_t>(i)];
        const CSatellite& r = p.m_gsv.m_sats[i];
        EXPECT_EQ(s.m_nSystem, GNSS_GPS);
        EXPECT_EQ(std::vector({s.m_nPRN, s.m_nElevation, s.m_nAzimuth, s.m_nSNR}),
                  std::vector({r.m_nPRN, r.m_nElevation, r.m_nAzimuth, r.m_nSNR}));
        EXPECT_EQ(s.m_bUsed, r.m_nPRN == 1 || r.m_nPRN == 3) << r.m_nPRN;
    }
    EXPECT_EQ(p.Sky().Satellites()[8].m_nElevation, -1);

    // Mid-group the satellites stay those of the complete group; the count in view is GSV's at
    // once, GGA's count of used ones at once, the used marks with the GSA.
    ASSERT_EQ(feed(GSV("GP", 4, 1, 13, {20, 21, 22, 23})), ST_GSV);
    EXPECT_EQ(p.Sky().InView(), 13);
    EXPECT_EQ(p.Sky().Satellites()[0].m_nPRN, 1);
    ASSERT_EQ(feed(GSA("GP", {2})), ST_GSA);
    EXPECT_FALSE(p.Sky().Satellites()[0].m_bUsed);
    EXPECT_TRUE(p.Sky().Satellites()[1].m_bUsed);
    ASSERT_EQ(feed(GGA("GP", "2", 9)), ST_GGA);
    EXPECT_EQ(p.Sky().Used(), 9);
    // Other talkers are not read at all.
    const std::string before = Describe(p);
    EXPECT_EQ(feed(GSV("GL", 1, 1, 1, {65})), ST_INVALID);
    EXPECT_EQ(feed(GSA("GN", {70})), ST_INVALID);
    EXPECT_EQ(Describe(p), before);
    // A group of 13: the table's twelve, and GSV's count as received.
    for (int m = 2; m <= 4; ++m)
        ASSERT_EQ(feed(GSV("GP", 4, m, 13, Range(20 + 4 * (m - 1), m < 4 ? 4 : 1))), ST_GSV);
    EXPECT_EQ(p.Sky().Satellites().size(), 12u);
    EXPECT_EQ(p.Sky().InView(), 13);
}

// The mode changes while lines come (the user's setting): the sky starts afresh in the new mode.
TEST(AllSystems, SwitchingTheModeStartsTheSkyAfresh)
{
    AllSystemsParser p;
    p.FeedAll(Group("GL", Range(65, 5)));
    p.FeedAll({GGA("GN", "1", 6)});
    ASSERT_EQ(p.Sky().InView(), 5);
    p.m_bAllSystems = false;
    EXPECT_EQ(p.Feed(GGA("GP", "2", 4)), ST_GGA);
    EXPECT_EQ(p.Sky().InView(), p.m_gsv.m_nInView);
    EXPECT_EQ(p.Sky().Used(), 4);
    p.m_bAllSystems = true;
    EXPECT_EQ(p.Feed(GGA("GN", "3", 8)), ST_GGA);
    EXPECT_EQ(p.Sky().InView(), 0);
    EXPECT_EQ(p.Sky().Used(), 8);
}
