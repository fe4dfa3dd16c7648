// The NMEA log file: exactly the selected bytes, the "Create New..." steps, and a write that fails.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include <array>
#include <filesystem>
#include <string>
#include <vector>

#include "link/connectionstate.h"
#include "link/intake.h"
#include "link/logrates.h"
#include "link/nmealog.h"
#include "nmea/linesplitter.h"
#include "nmea/parser.h"
#include "platform/paths.h"
#include "support/filesizelimit.h"
#include "support/nmeatext.h"
#include "support/seams.h"
#include "support/testdata.h"

namespace {

std::string FileBytes(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return "<missing>";
    return file.readAll().toStdString();
}

void WriteFile(const QString& path, const std::string& bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes.data(), static_cast<qint64>(bytes.size()));
}

// Counters of every type set to something, to see whether they were reset.
void CountSome(CLogRates& rates)
{
    for (auto& rule : rates.m_rules) rule.m_nCount = 3;
}

bool CountersAreZero(const CLogRates& rates)
{
    for (const auto& rule : rates.m_rules)
        if (rule.m_nCount != 0) return false;
    return true;
}

} // namespace

TEST(NMEALog, WritesExactlyTheBytesItIsGivenAndKeepsThemOnDisk)
{
    const QString path = platform::DataFile("trip.nmea");
    WriteFile(path, "an older log\r\n");
    CLogRates rates;
    CNMEALog log(rates);
    EXPECT_FALSE(log.IsLogging());
    QString error = "untouched";
    ASSERT_TRUE(log.Create(path, &error));
    EXPECT_EQ(error, "untouched");
    EXPECT_TRUE(log.IsLogging());
    EXPECT_EQ(log.Path(), path);
    EXPECT_EQ(FileBytes(path), ""); // an existing file is emptied

    const std::vector<std::string> lines = {
        "$GPGGA,123519,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,*47\r\n",
        "A Reception-Timeout occured!\r\n",
        "$GPRMC,a line from a Linux log\n",
        std::string("8-bit \xff\x80\x01 bytes\r\n"),
        std::string(82, 'x'), // a piece of an over-long line, no line end
        "\r\n",
    };
    std::string expected;
    for (const std::string& line : lines) {
        log.Write(line);
        expected += line;
        // On disk at once, not when the file is closed.
        EXPECT_EQ(FileBytes(path), expected);
    }
    log.Stop();
    EXPECT_FALSE(log.IsLogging());
    EXPECT_EQ(log.Path(), QString());
    log.Write("after the stop\r\n");
    EXPECT_EQ(FileBytes(path), expected);
}

// Through the real intake with every talker read: the rate keeps whole fixes, and the same lines
// with only the GPS talker read count one sentence at a time, as they always did.
TEST(NMEALog, WithEveryTalkerTheRatesKeepWholeFixes)
{
    auto fix = [](const char* time) {
        const std::string t = time;
        return std::vector<std::string>{
            nmeatest::Sentence("GNGGA," + t + ",4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,"),
            nmeatest::Sentence("GNGSA,A,3,04,05,09,,,,,,,,,,2.5,1.3,2.1,1"),
            nmeatest::Sentence("GNGSA,A,3,65,66,,,,,,,,,,,2.5,1.3,2.1,2"),
        };
    };
    for (bool all : {true, false}) {
        CLogRates rates;
        rates.m_rules[ST_GGA].m_nRate = 2;
        rates.m_rules[ST_GSA].m_nRate = 2;
        CNMEALog log(rates);
        CNMEAParser parser;
        parser.m_bAllSystems = all;
        CConnectionState connection;
        CSentenceIntake intake(parser, connection);
        intake.SetLog(&log);
        const QString path = platform::DataFile(all ? "all.nmea" : "gp.nmea");
        ASSERT_TRUE(log.Create(path, nullptr));
        std::string expected;
        for (const char* time : {"120000", "120001", "120002"}) {
            const std::vector<std::string> lines = fix(time);
            for (const std::string& line : lines) intake.HandleLine(line);
            if (all && std::string(time) == "120001") expected = lines[0] + lines[1] + lines[2];
        }
        log.Stop();
        if (!all) {
            // One talker: GN lines are others (logged), and nothing is grouped.
            std::string every;
            for (const char* time : {"120000", "120001", "120002"})
                for (const std::string& line : fix(time)) every += line;
            expected = every;
        }
        EXPECT_EQ(FileBytes(path), expected) << (all ? "every talker" : "GPS only");
    }
}

TEST(NMEALog, FirstRunSettingsWriteEveryLineThroughTheIntake)
{
    CLogRates rates;
    rates.Load();
    CNMEALog log(rates);
    CNMEAParser parser;
    CConnectionState connection;
    CSentenceIntake intake(parser, connection);
    intake.SetLog(&log);

    const std::vector<std::string> lines = {
        "$GPGGA,123519,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,*47\r\n",
        "$GPGSA,A,3,04,05,,09,12,,,24,,,,,2.5,1.3,2.1*39\r\n",
        "$GPGSV,2,1,08,01,40,083,46,02,17,308,41,12,07,344,39,14,22,228,45*75\r\n",
        "$GPGSV,2,2,08,15,40,083,46,16,17,308,41,17,07,344,39,18,22,228,45*7B\r\n",
        "$GPRMC,123519,A,4807.038,N,01131.000,E,022.4,084.4,230394,003.1,W*6A\r\n",
        "$GPVTG,054.7,T,034.4,M,005.5,N,010.2,K*48\r\n",
        "$GPGGA,123519,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,*00\r\n", // bad checksum
        "A Reception-Timeout occured!\r\n",
        "$PSRF156,something proprietary\r\n",
    };
    std::string all;
    for (const std::string& line : lines) {
        intake.HandleLine(line);
        all += line;
    }
    // Nothing written while no file is open.
    const QString path = platform::DataFile("first.nmea");
    EXPECT_FALSE(QFile::exists(path));
    ASSERT_TRUE(log.Create(path, nullptr));
    for (const std::string& line : lines) intake.HandleLine(line);
    log.Stop();
    EXPECT_EQ(FileBytes(path), all);
}

TEST(NMEALog, CreateNewResetsTheCountersUnlessTheFileCannotBeCreated)
{
    CLogRates rates;
    CNMEALog log(rates);
    QString error;

    // Cancelled: no file, no error, but the counters start again.
    CountSome(rates);
    EXPECT_FALSE(log.CreateNew(std::nullopt, &error));
    EXPECT_TRUE(CountersAreZero(rates));
    EXPECT_FALSE(log.IsLogging());
    EXPECT_TRUE(error.isEmpty());

    // Cannot be created: the error, and the counters go on.
    CountSome(rates);
    EXPECT_FALSE(log.CreateNew(platform::DataFile("no such folder/trip.nmea"), &error));
    EXPECT_FALSE(log.IsLogging());
    EXPECT_FALSE(CountersAreZero(rates));
    EXPECT_EQ(error, "Failed to create log file.");

    // A folder is no log file either.
    error.clear();
    EXPECT_FALSE(log.Create(platform::DataDir(), &error));
    EXPECT_EQ(error, "Failed to create log file.");

    const QString path = platform::DataFile("trip.nmea");
    error.clear();
    EXPECT_TRUE(log.CreateNew(path, &error));
    EXPECT_TRUE(log.IsLogging());
    EXPECT_EQ(log.Path(), path);
    EXPECT_TRUE(CountersAreZero(rates));
    EXPECT_TRUE(error.isEmpty());
}

TEST(NMEALog, AFailingWriteStopsLoggingAndSaysSoOnce)
{
    CLogRates rates;
    CNMEALog log(rates);
    QStringList reports;
    log.SetFailureHandler([&](const QString& message) { reports << message; });

    if (QFile::exists("/dev/full")) {
        ASSERT_TRUE(log.Create("/dev/full", nullptr));
        for (int i = 0; i < 3; ++i) log.Write("$GPGGA,123519,,,,,0,00,,,M,,M,,*66\r\n");
        EXPECT_FALSE(log.IsLogging());
        ASSERT_EQ(reports.size(), 1);
        EXPECT_TRUE(reports[0].startsWith("Failed to write log file. Logging stopped."))
            << reports[0].toStdString();
        EXPECT_TRUE(reports[0].contains("/dev/full"));
        EXPECT_TRUE(reports[0].contains("\nNo space left on device")) << reports[0].toStdString();
    }

    // The file taken away under the log: writing would go nowhere.
    const QString path = platform::DataFile("removed.nmea");
    ASSERT_TRUE(log.Create(path, nullptr));
    log.Write("$GPGSA,A,1,,,,,,,,,,,,,,,*1E\r\n");
    ASSERT_TRUE(QFile::remove(path));
    log.Write("$GPGSA,A,1,,,,,,,,,,,,,,,*1E\r\n");
    log.Write("$GPGSA,A,1,,,,,,,,,,,,,,,*1E\r\n");
    EXPECT_FALSE(log.IsLogging());
    ASSERT_EQ(reports.size(), QFile::exists("/dev/full") ? 2 : 1);
    EXPECT_TRUE(reports.back().contains("removed"));

    // A new log after a failure works and reports its own failures again; without a handler a
    // failure only stops the log.
    const QString next = platform::DataFile("next.nmea");
    ASSERT_TRUE(log.Create(next, nullptr));
    log.Write("kept\r\n");
    log.Stop();
    EXPECT_EQ(FileBytes(next), "kept\r\n");
    log.SetFailureHandler(nullptr);
    if (QFile::exists("/dev/full")) {
        ASSERT_TRUE(log.Create("/dev/full", nullptr));
        log.Write("lost\r\n");
        EXPECT_FALSE(log.IsLogging());
    }
}

// Under a file-size limit (ulimit -f, or a file system's largest file) the line that crosses it is
// written as far as it fits; the log stops there and says why, not "Unknown error".
TEST(NMEALog, TheFileSizeLimitStopsLoggingWithItsReason)
{
    CLogRates rates;
    CNMEALog log(rates);
    QStringList reports;
    log.SetFailureHandler([&](const QString& message) { reports << message; });
    const QString path = platform::DataFile("limited.nmea");
    ASSERT_TRUE(log.Create(path, nullptr));
    const std::string line = "$GPGGA,123519,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,*47\r\n";
    constexpr std::size_t kLimit = 1000; // not a whole number of lines
    std::string offered;
    {
        CFileSizeLimit limit(kLimit);
        ASSERT_TRUE(limit.Ok());
        for (int i = 0; i < 20; ++i) {
            log.Write(line);
            offered += line;
        }
    }
    EXPECT_FALSE(log.IsLogging());
    ASSERT_EQ(reports.size(), 1);
    EXPECT_TRUE(reports[0].startsWith("Failed to write log file. Logging stopped.\n" + path + "\n"))
        << reports[0].toStdString();
    EXPECT_TRUE(reports[0].contains("File too large")) << reports[0].toStdString();
    EXPECT_FALSE(reports[0].contains("Unknown error"));
    EXPECT_EQ(FileBytes(path), offered.substr(0, kLimit));
}

// Real logs through the line splitter, the real intake and the rates; the file must hold exactly
// the lines an independent count selects.
TEST(NMEALog, ReplayedRealLogsKeepExactlyTheSelectedLines)
{
    REQUIRE_SHARED_DATA();
    const auto logs = testdata::NMEALogs();
    ASSERT_FALSE(logs.empty());

    struct Config {
        const char* name;
        std::array<int, CLogRates::kTypes> rate; // by SentenceType; 0 also unchecks the type
        bool others;
    };
    const Config configs[] = {
        {"GGA 2, GSV 1, RMC 4, others off", {2, 0, 1, 4, 0}, false},
        {"GGA 1, GSA 5, GSV 2, RMC 3, VTG 1, others on", {1, 5, 2, 3, 1}, true},
    };
    for (const Config& config : configs) {
        std::size_t writtenInAll = 0;
        for (const auto& file : logs) {
            SCOPED_TRACE(std::string(config.name) + " " + file.filename().string());
            const std::string input = testdata::ReadFile(file);

            CLogRates rates;
            for (int type = 0; type < CLogRates::kTypes; ++type) {
                rates.m_rules[type].m_nRate = config.rate[type];
                rates.m_rules[type].m_bRecord = config.rate[type] != 0;
            }
            rates.m_bLogOthers = config.others;
            CNMEALog log(rates);
            const QString path = platform::DataFile(QString::fromStdString(file.filename().string()));
            ASSERT_TRUE(log.Create(path, nullptr));
            CNMEAParser parser;
            CConnectionState connection;
            CSentenceIntake intake(parser, connection);
            intake.SetLog(&log);

            // The expectation: its own parser to tell the types, plain counting per type.
            CNMEAParser reference;
            std::array<unsigned, CLogRates::kTypes> seen{};
            unsigned gsvGroups = 0;
            std::string expected;

            CLineSplitter splitter;
            for (char byte : input) {
                if (!splitter.Push(byte)) continue;
                const std::string line(splitter.Line());
                intake.HandleLine(line);

                const int type = reference.ParseLine(line);
                bool keep = false;
                if (type < 0 || type >= CLogRates::kTypes) {
                    keep = config.others;
                } else if (type == ST_GSV) {
                    keep = config.rate[type] != 0 && gsvGroups % config.rate[type] == 0;
                    if (!reference.m_gsv.m_bMore) ++gsvGroups;
                } else {
                    ++seen[type];
                    keep = config.rate[type] != 0 && seen[type] % config.rate[type] == 0;
                }
                if (keep) expected += line;
            }
            log.Stop();
            EXPECT_EQ(FileBytes(path), expected);
            writtenInAll += expected.size();
        }
        EXPECT_GT(writtenInAll, 0u) << config.name;
    }
}
