// The sentence intake driven line by line with fakes for every consumer: the calls each line
// causes, in their order.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/numtext.h"
#include "link/intake.h"
#include "link/receptiontimeout.h"
#include "support/nmeatext.h"

namespace {

std::string WithChecksum(const std::string& body) { return nmeatest::Sentence(body); }

std::string GGA(int quality, const std::string& time = "123519.00")
{
    return WithChecksum("GPGGA," + time + ",4807.038,N,01131.000,E," + std::to_string(quality) +
                        ",08,0.9,545.4,M,46.9,M,,");
}

std::string RMC(double knots, double course = 84.4, char status = 'A')
{
    return WithChecksum(tervion::Format("GPRMC,123519,%c,4807.038,N,01131.000,E,%.3f,%.1f,230394,003.1,W",
                                        status, knots, course));
}

std::string GSV(int count, int number, int inView)
{
    return WithChecksum(tervion::Format("GPGSV,%d,%d,%02d,03,03,111,00,04,15,270,00,06,01,010,00,13,06,292,00",
                                        count, number, inView));
}

// One fake for every consumer; each call is written down as text.
struct Recorder : IInstrumentSink, IMapSink, IDataPageSink, IMonitorSink, INavigationSink, ILogSink, IIntakeServices {
    std::vector<std::string> calls;
    bool colorCode = true;
    bool target = false;
    bool logging = false;
    int logEvery = 1; // the log decision lets every n-th line of a type through
    int decisions = 0;
    std::vector<int> shown = {-1};
    std::string logged;
    // SetLive of the instruments and the List page (one fake for both: two entries a change).
    std::vector<bool> live;

    void Add(const std::string& s) { calls.push_back(s); }
    void SetAltitude(double m) override { Add(tervion::Format("altitude %.1f", m)); }
    void SetTimeOfDay(double s) override { Add(tervion::Format("clock %.2f", s)); }
    void SetSpeed(double kmh) override { Add(tervion::Format("speed %.4f", kmh)); }
    void SetHeading(double c, double b, double d) override
    {
        Add(tervion::Format("heading %.1f %.1f %.1f", c, b, d));
    }
    void SetSatellites(const CNMEAParser&) override { Add("satellites"); }
    void AddFix(const CRMCSentence&, bool replaying) override { Add(replaying ? "fix replay" : "fix"); }
    void SetLive(bool on) override { live.push_back(on); }
    void SetPosition(const CPosition& p) override
    {
        Add(tervion::Format("position %.4f %.4f", p.m_dLatitude, p.m_dLongitude));
    }
    void SetFixValid(bool v) override { Add(v ? "map fix" : "map nofix"); }
    void SetReception(double share) override { Add(tervion::Format("reception %.3f", share)); }
    bool ColorCodeReception() const override { return colorCode; }
    void SetHeadingField(double c) override { Add(tervion::Format("map heading %.1f", c)); }
    void SetBearingField(double b) override { Add(tervion::Format("map bearing %.1f", b)); }
    void Update(const CNMEAParser&) override { Add("list"); }
    bool Shows(int type) const override
    {
        for (int t : shown)
            if (t == type) return true;
        return false;
    }
    void AddLine(std::string_view) override { Add("monitor"); }
    bool HasTarget() const override { return target; }
    void CheckArrival() override { Add("arrival"); }
    double BearingToTarget() const override { return 45.0; }
    double DistanceToTarget() const override { return 1.5; }
    bool IsLogging() const override { return logging; }
    bool Decide(int type, bool more, double /*epoch*/) override
    {
        Add(tervion::Format("decide %d%s", type, more ? " more" : ""));
        return ++decisions % logEvery == 0;
    }
    void Write(std::string_view bytes) override
    {
        Add("write");
        logged += bytes;
    }
    void PlaySound(std::string_view name) override { Add("sound " + std::string(name)); }
    void SyncSystemClock() override { Add("sync"); }
    void KeepAwake() override { Add("awake"); }

    bool Saw(const std::string& call) const
    {
        for (const auto& c : calls)
            if (c == call) return true;
        return false;
    }
    int Count(const std::string& call) const
    {
        int n = 0;
        for (const auto& c : calls) n += c == call;
        return n;
    }
};

class IntakeTest : public ::testing::Test {
protected:
    IntakeTest() : intake(parser, connection)
    {
        intake.SetInstruments(&r);
        intake.SetMap(&r);
        intake.SetDataPage(&r);
        intake.SetMonitor(&r);
        intake.SetNavigation(&r);
        intake.SetLog(&r);
        intake.SetServices(&r);
    }
    std::vector<std::string> Feed(const std::string& line)
    {
        r.calls.clear();
        intake.HandleLine(line);
        return r.calls;
    }

    CNMEAParser parser;
    CConnectionState connection;
    Recorder r;
    CSentenceIntake intake;
};

using Calls = std::vector<std::string>;

TEST_F(IntakeTest, GgaFeedsAltimeterClockMapArrivalAndList)
{
    EXPECT_EQ(Feed(GGA(1)),
              (Calls{"awake", "altitude 545.4", "clock 45319.00", "position 48.1173 11.5167", "arrival", "list"}));
    // Without a fix the map and the arrival check are left alone; the list still updates.
    EXPECT_EQ(Feed(GGA(0)), (Calls{"awake", "altitude 545.4", "clock 45319.00", "list"}));
    // An empty time leaves the clock as it was.
    EXPECT_EQ(Feed(GGA(0, "")), (Calls{"awake", "altitude 545.4", "list"}));
    // A receiver that sends the ellipsoidal height: the separation comes off.
    parser.m_bSubtractGeoid = true;
    EXPECT_EQ(Feed(GGA(0, "")), (Calls{"awake", "altitude 498.5", "list"}));
}

TEST_F(IntakeTest, FixGainedAndLostFollowTheGgaQualityOncePerChange)
{
    connection.m_bOpen = true;
    intake.m_bAutoSync = true;
    Feed(GGA(1));
    EXPECT_EQ(Feed(RMC(10)), (Calls{"map fix", "sync", "sound notify.wav", "heading 84.4 -1.0 -1.0",
                                    "map heading 84.4", "speed 18.5200", "fix", "list"}));
    EXPECT_TRUE(intake.HasFix());
    // A fix held: no second sound.
    EXPECT_EQ(r.Count("sound notify.wav"), 1);
    Feed(RMC(10));
    EXPECT_FALSE(r.Saw("sound notify.wav"));

    Feed(GGA(0));
    EXPECT_EQ(Feed(RMC(10)), (Calls{"speed 0.0000", "map nofix", "sound online.wav"}));
    EXPECT_FALSE(intake.HasFix());
    EXPECT_EQ(Feed(RMC(10)), (Calls{"speed 0.0000"}));
}

TEST_F(IntakeTest, SoundAndClockFollowTheirSettingsAndTheSource)
{
    struct Case {
        bool playSound, autoSync, open, replaying;
        bool expectSound, expectSync;
    };
    const Case cases[] = {
        {true, false, true, false, true, false},
        {false, true, true, false, false, true},
        {true, true, true, true, true, false},   // a replay never sets the clock
        {true, true, false, false, true, false}, // nor does a closed connection
    };
    for (const Case& c : cases) {
        CNMEAParser p;
        CConnectionState conn;
        conn.m_bOpen = c.open;
        conn.m_bReplaying = c.replaying;
        CSentenceIntake in(p, conn);
        Recorder rec;
        in.SetServices(&rec);
        in.m_bPlaySound = c.playSound;
        in.m_bAutoSync = c.autoSync;
        in.HandleLine(GGA(1));
        in.HandleLine(RMC(0));
        EXPECT_EQ(rec.Saw("sound notify.wav"), c.expectSound);
        EXPECT_EQ(rec.Saw("sync"), c.expectSync);
    }
}

TEST_F(IntakeTest, SlowRmcKeepsCourseButFeedsSpeedAndMileage)
{
    Feed(GGA(1));
    Feed(RMC(10));
    // 0.486 knots is 0.9 km/h.
    EXPECT_EQ(Feed(RMC(0.486, 200.0)), (Calls{"speed 0.9001", "fix", "list"}));
    connection.m_bReplaying = true;
    EXPECT_EQ(Feed(RMC(0.486, 200.0)), (Calls{"speed 0.9001", "fix replay", "list"}));
}

TEST_F(IntakeTest, TargetGivesBearingAndDistanceToCompassAndMap)
{
    r.target = true;
    Feed(GGA(1));
    Feed(RMC(10));
    EXPECT_EQ(Feed(RMC(10, 90.0)), (Calls{"heading 90.0 45.0 1.5", "map bearing 45.0", "map heading 90.0",
                                          "speed 18.5200", "fix", "list"}));
}

TEST_F(IntakeTest, GsvGroupReachesSatelliteViewOnceComplete)
{
    Feed(GGA(1));
    EXPECT_EQ(Feed(GSV(3, 1, 9)), Calls{});
    EXPECT_EQ(Feed(GSV(3, 2, 9)), Calls{});
    EXPECT_EQ(Feed(GSV(3, 3, 9)), (Calls{"satellites", "reception 0.889"}));
    r.colorCode = false;
    EXPECT_EQ(Feed(GSV(1, 1, 4)), (Calls{"satellites"}));
    // Nothing in view: no reception rather than a division by zero.
    r.colorCode = true;
    EXPECT_EQ(Feed(GSV(1, 1, 0)), (Calls{"satellites", "reception 0.000"}));
}

// With every talker read a GN line is a line of its type for every consumer, and the satellite
// view and the reception colour follow each talker's complete group, counting all systems.
TEST_F(IntakeTest, EveryTalkerWithAllSystems)
{
    parser.m_bAllSystems = true;
    r.logging = true;
    r.shown = {ST_GGA, ST_GSV};
    const std::string gga = WithChecksum("GNGGA,123519.00,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,");
    EXPECT_EQ(Feed(gga), (Calls{"awake", "altitude 545.4", "clock 45319.00", "position 48.1173 11.5167",
                                "arrival", "list", "monitor", "decide 0", "write"}));
    r.logging = false;
    Feed(WithChecksum("GNGSA,A,3,03,04,,,,,,,,,,,1.8,0.9,1.5,1"));
    Feed(WithChecksum("GNGSA,A,3,65,,,,,,,,,,,,1.8,0.9,1.5,2"));
    // GPS 3, 4, 6, 13 in view; three used of all systems.
    EXPECT_EQ(Feed(GSV(1, 1, 4)), (Calls{"satellites", "reception 0.750", "monitor"}));
    r.logging = true;
    EXPECT_EQ(Feed(WithChecksum("GLGSV,2,1,02,65,40,083,46")), (Calls{"monitor", "decide 2 more", "write"}));
    r.logging = false;
    EXPECT_EQ(Feed(WithChecksum("GLGSV,2,2,02,66,10,100,30")), (Calls{"satellites", "reception 0.500", "monitor"}));
    EXPECT_EQ(parser.Sky().InView(), 6);
}

TEST_F(IntakeTest, MonitorShowsOnlyTickedTypesAndRejectedLinesCountAsOthers)
{
    r.shown = {-1};
    Feed(GGA(1));
    EXPECT_FALSE(r.Saw("monitor"));
    std::string bad = GGA(1);
    bad[10] = '9'; // checksum no longer matches
    EXPECT_EQ(Feed(bad), (Calls{"monitor"}));
    EXPECT_EQ(Feed("$PSRFTXT,hello\r\n"), (Calls{"monitor"}));
    EXPECT_EQ(Feed("A Reception-Timeout occured!\r\n"), (Calls{"monitor"}));
    r.shown = {ST_GGA, ST_VTG};
    EXPECT_EQ(Feed(GGA(1)).back(), "monitor");
    EXPECT_EQ(Feed(WithChecksum("GPVTG,054.7,T,034.4,M,005.5,N,010.2,K")), (Calls{"monitor"}));
    EXPECT_EQ(Feed(bad), Calls{});
}

TEST_F(IntakeTest, LogTakesTheExactBytesTheRateAllows)
{
    r.logging = true;
    r.logEvery = 2;
    r.shown = {};
    std::string gga = GGA(0);
    Feed(gga);
    EXPECT_EQ(r.calls.back(), "decide 0");
    EXPECT_EQ(r.logged, "");
    Feed(gga);
    EXPECT_EQ(r.calls.back(), "write");
    EXPECT_EQ(r.logged, gga);
    // GSV decisions know whether the group is complete.
    Feed(GSV(2, 1, 8));
    EXPECT_TRUE(r.Saw("decide 2 more"));
    r.logging = false;
    EXPECT_EQ(Feed(gga), (Calls{"awake", "altitude 545.4", "clock 45319.00", "list"}));
}

TEST_F(IntakeTest, MainStepThenMonitorThenLog)
{
    r.logging = true;
    r.shown = {ST_RMC};
    Feed(GGA(1));
    Calls calls = Feed(RMC(10));
    ASSERT_GE(calls.size(), 3u);
    EXPECT_EQ(calls[calls.size() - 3], "monitor");
    EXPECT_EQ(calls[calls.size() - 2], "decide 3");
    EXPECT_EQ(calls.back(), "write");
}

// The instruments and the List page are told when their values stop being current and when the
// next fix makes them current again, once per change.
TEST_F(IntakeTest, LiveStateFollowsTimeOutFixLostAndRegained)
{
    using Live = std::vector<bool>;
    struct Step {
        std::string line;
        Live told; // the SetLive calls the line causes
        bool live;
    };
    const std::string timeOut(kReceptionTimeoutLine);
    const Step steps[] = {
        {GGA(1), {}, true}, // the sinks start live: nothing to say
        {RMC(10), {}, true},
        {timeOut, {false, false}, false},
        {timeOut, {}, false},            // a second time-out changes nothing
        {RMC(10), {true, true}, true},   // the next fix
        {GGA(0), {false, false}, false}, // quality 0
        {RMC(10), {}, false},            // an RMC alone does not bring a lost GGA fix back
        {GGA(1), {true, true}, true},
        {RMC(10, 84.4, 'V'), {false, false}, false}, // the receiver calls its fix void
        {GGA(1), {}, false},                         // ... until an RMC says otherwise
        {RMC(10), {true, true}, true},
    };
    for (const Step& step : steps) {
        r.live.clear();
        Feed(step.line);
        EXPECT_EQ(r.live, step.told) << step.line;
        EXPECT_EQ(intake.IsLive(), step.live) << step.line;
    }
    // Closing the source (the link controller's call) is told once, like any other change.
    r.live.clear();
    intake.SetLive(false);
    intake.SetLive(false);
    EXPECT_EQ(r.live, (Live{false, false}));
}

} // namespace
