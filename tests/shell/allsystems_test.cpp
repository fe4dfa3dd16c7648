// "All Satellite Systems" in the GPS menu: on by default, stored under SerialPort as a 4-byte flag,
// felt by the parser from the next line on; lines of every talker through the real intake.
#include <gtest/gtest.h>

#include <QAction>
#include <QByteArray>
#include <QCheckBox>
#include <QFile>
#include <QPlainTextEdit>

#include <optional>
#include <string>

#include "nmea/parser.h"
#include "pages/datalogview.h"
#include "platform/paths.h"
#include "platform/registrykey.h"
#include "shell/childview.h"
#include "shell/commandbar.h"
#include "shell/commands.h"
#include "shell/linkcontroller.h"
#include "shell/mainframe.h"
#include "support/nmeatext.h"
#include "support/storedvalue.h"

namespace {

const QString kSerialKey = QStringLiteral("Software\\Tervion\\SerialPort");

std::optional<QByteArray> Stored(const char* name) { return storedvalue::Bytes(kSerialKey, name); }

QByteArray Int32(int value) { return storedvalue::Int32s({value}); }

bool Checked(CMainFrame& frame)
{
    frame.UpdateCommands();
    QAction* item = frame.CommandBar().Action(cmd::AllSystems);
    EXPECT_NE(item, nullptr);
    EXPECT_TRUE(item && item->isEnabled());
    EXPECT_TRUE(item && item->isCheckable());
    return item && item->isChecked();
}

TEST(AllSystems, OnWhenNeverStoredAndNotWrittenUntilChosen)
{
    {
        CMainFrame frame;
        EXPECT_TRUE(frame.Parser().m_bAllSystems);
        EXPECT_TRUE(frame.ReceiverLink().SerialSettings().AllSystems());
        EXPECT_TRUE(Checked(frame));
    }
    // Starting and ending leave the store as it was for this value.
    EXPECT_FALSE(Stored("AllSystems").has_value());
}

TEST(AllSystems, TheMenuItemSwitchesAtOnceAndIsStoredAsFourBytes)
{
    {
        CMainFrame frame;
        ASSERT_TRUE(frame.RunCommand(cmd::AllSystems));
        EXPECT_FALSE(frame.Parser().m_bAllSystems);
        EXPECT_FALSE(Checked(frame));
        // Stored before the window goes: a crash later keeps the choice.
        EXPECT_EQ(Stored("AllSystems"), Int32(0));
    }
    {
        CMainFrame frame;
        EXPECT_FALSE(frame.Parser().m_bAllSystems);
        EXPECT_FALSE(Checked(frame));
        ASSERT_TRUE(frame.RunCommand(cmd::AllSystems));
        EXPECT_TRUE(frame.Parser().m_bAllSystems);
        EXPECT_TRUE(Checked(frame));
        EXPECT_EQ(Stored("AllSystems"), Int32(1));
    }
    CMainFrame again;
    EXPECT_TRUE(again.Parser().m_bAllSystems);
}

TEST(AllSystems, StoredValuesAreReadAsEveryFlagIs)
{
    struct Case {
        QByteArray bytes;
        bool on;
    } cases[] = {
        {Int32(0), false},
        {Int32(1), true},
        {Int32(7), true},                                          // any value but 0 is on
        {QByteArray("\x00\x00\x00\x00\x00\x00\x00\x00", 8), true}, // too large: as good as missing
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bytes.toHex().toStdString());
        {
            CRegistryKey key(kSerialKey, true);
            key.WriteBinary(QStringLiteral("AllSystems"), c.bytes.constData(), c.bytes.size());
        }
        CMainFrame frame;
        EXPECT_EQ(frame.Parser().m_bAllSystems, c.on);
        EXPECT_EQ(Checked(frame), c.on);
        // What the user never chose again is left as it was found.
        EXPECT_EQ(Stored("AllSystems"), c.bytes);
    }
}

TEST(AllSystems, TheOtherPortSettingsKeepTheirBytes)
{
    {
        CRegistryKey key(kSerialKey, true);
        key.WriteString(QStringLiteral("ComPort"), QStringLiteral("/dev/ttyS3"));
        key.Write(QStringLiteral("BaudRate"), 7);
        key.Write(QStringLiteral("Chipset"), 1);
    }
    const std::optional<QByteArray> baud = Stored("BaudRate"), chipset = Stored("Chipset");
    {
        CMainFrame frame;
        frame.RunCommand(cmd::AllSystems);
        frame.RunCommand(cmd::AllSystems);
        frame.RunCommand(cmd::AllSystems);
        EXPECT_EQ(frame.ReceiverLink().SerialSettings().BaudRate(), 115200);
        EXPECT_TRUE(frame.ReceiverLink().SerialSettings().IsSiRF());
    }
    EXPECT_EQ(Stored("BaudRate"), baud);
    EXPECT_EQ(Stored("Chipset"), chipset);
    EXPECT_EQ(Stored("BaudRate"), Int32(7));
    CRegistryKey key(kSerialKey, false);
    EXPECT_EQ(key.ReadString(QStringLiteral("ComPort"), QString()), "/dev/ttyS3");
    EXPECT_EQ(Stored("AllSystems"), Int32(0));
}

// What the monitor holds, newest first, one line each.
QStringList MonitorLines(CMainFrame& frame)
{
    auto* monitor = frame.View().findChild<QPlainTextEdit*>("monitor");
    EXPECT_NE(monitor, nullptr);
    if (!monitor) return {};
    frame.View().DataLog().Refresh(); // the view takes new lines on a short timer
    QStringList lines = monitor->toPlainText().split('\n');
    lines.removeAll(QString());
    return lines;
}

QString Shown(const std::string& line) { return QString::fromStdString(line).trimmed(); }

const std::string kGNGGA = nmeatest::Sentence("GNGGA,123519,4807.038,N,01131.000,E,1,14,0.9,545.4,M,46.9,M,,");

TEST(AllSystems, TakesEffectWithTheNextLine)
{
    CMainFrame frame;
    EXPECT_EQ(frame.OnLine(kGNGGA), ST_GGA);
    EXPECT_EQ(frame.Parser().m_gga.m_nSatsUsed, 14);
    frame.RunCommand(cmd::AllSystems);
    const std::string later = nmeatest::Sentence("GNGGA,123520,4807.038,N,01131.000,E,1,09,0.9,545.4,M,46.9,M,,");
    EXPECT_EQ(frame.OnLine(later), ST_INVALID);
    EXPECT_EQ(frame.Parser().m_gga.m_nSatsUsed, 14);
    // Not read, it is one of the "others" for the monitor, which shows only those by default.
    EXPECT_EQ(MonitorLines(frame), QStringList{Shown(later)});
    frame.RunCommand(cmd::AllSystems);
    EXPECT_EQ(frame.OnLine(later), ST_GGA);
    EXPECT_EQ(frame.Parser().m_gga.m_nSatsUsed, 9);
}

// The monitor's type boxes and the log's rates go by the sentence type, whatever the talker.
TEST(AllSystems, EveryTalkersLinesAreOfTheirTypeForTheMonitor)
{
    struct Line {
        std::string text;
        int type;
        const char* box;
    };
    using nmeatest::Sentence;
    const Line lines[] = {
        {kGNGGA, ST_GGA, "showGGA"},
        {Sentence("GNRMC,123519,A,4807.038,N,01131.000,E,022.4,084.4,230394,003.1,W,A"), ST_RMC, "showRMC"},
        {Sentence("GNVTG,054.7,T,034.4,M,005.5,N,010.2,K,A"), ST_VTG, "showVTG"},
        {Sentence("GNGSA,A,3,05,12,29,,,,,,,,,,1.8,0.9,1.5,1"), ST_GSA, "showGSA"},
        {Sentence("BDGSA,A,3,06,09,,,,,,,,,,,1.8,0.9,1.5"), ST_GSA, "showGSA"},
        {Sentence("GLGSV,1,1,02,65,30,150,35,71,70,010,42"), ST_GSV, "showGSV"},
        {Sentence("GAGSV,1,1,01,05,45,120,41"), ST_GSV, "showGSV"},
        {Sentence("PUBX,00,123519.00,4807.03800,N,01131.00000,E,545.4,G3,2.1,2.0,0.0,0.0,0.0,,0.9,1.3,0.8,14,0,0"),
         ST_INVALID, "showOthers"},
    };
    for (const char* box : {"showGGA", "showRMC", "showVTG", "showGSA", "showGSV", "showOthers"}) {
        SCOPED_TRACE(box);
        CMainFrame frame;
        // Only this box ticked ("others" is, from the start).
        if (std::string(box) != "showOthers") {
            frame.View().findChild<QCheckBox*>("showOthers")->click();
            frame.View().findChild<QCheckBox*>(box)->click();
        }
        QStringList expected;
        for (const Line& line : lines) {
            EXPECT_EQ(frame.OnLine(line.text), line.type) << line.text;
            if (std::string(line.box) == box) expected.prepend(Shown(line.text));
        }
        EXPECT_EQ(MonitorLines(frame), expected);
    }
}

TEST(AllSystems, TheLogRatesCountEveryTalkersSentences)
{
    CMainFrame frame;
    CLinkController& link = frame.ReceiverLink();
    link.LogSettings().Rates().m_rules[ST_GGA].m_nRate = 2;
    const QString path = platform::DataFile("all.nmea");
    QString error;
    ASSERT_TRUE(link.LogFile().CreateNew(path, &error)) << error.toStdString();

    using nmeatest::Sentence;
    std::string expected;
    for (int second = 0; second < 4; ++second) {
        const std::string time = "12351" + std::to_string(second);
        // Every second GGA (the second, the fourth) is written, GN as GP would be; the GSV groups
        // of both systems whole.
        const std::string gga = Sentence("GNGGA," + time + ",4807.038,N,01131.000,E,1,14,0.9,545.4,M,46.9,M,,");
        ASSERT_EQ(frame.OnLine(gga), ST_GGA);
        if (second % 2 == 1) expected += gga;
        for (const std::string& line :
             {Sentence("GPGSV,2,1,05,05,40,083,46,12,55,200,40,20,13,312,33,29,60,090,44"),
              Sentence("GPGSV,2,2,05,31,10,010,20"), Sentence("GLGSV,1,1,02,65,30,150,35,71,70,010,42")}) {
            ASSERT_EQ(frame.OnLine(line), ST_GSV);
            expected += line;
        }
        const std::string rmc = Sentence("GNRMC," + time + ",A,4807.038,N,01131.000,E,022.4,084.4,230394,003.1,W,A");
        ASSERT_EQ(frame.OnLine(rmc), ST_RMC);
        expected += rmc;
    }
    link.LogFile().Stop();
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll().toStdString(), expected);
}

} // namespace
