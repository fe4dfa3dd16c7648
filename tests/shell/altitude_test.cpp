// The altitude the window shows is GGA's height above mean sea level as received; "Subtract Geoid
// Separation" in the GPS menu (stored under SerialPort, off when absent) takes the separation off
// for receivers that send the ellipsoidal height there. Through the real main window: the
// altimeter and the List page's row, over crafted lines and the shared logs.
#include <gtest/gtest.h>

#include <QAction>
#include <QByteArray>

#include <optional>
#include <string>

#include "instruments/altimeter.h"
#include "instruments/dashboard.h"
#include "nmea/parser.h"
#include "pages/gpsdata.h"
#include "platform/registrykey.h"
#include "shell/childview.h"
#include "shell/commandbar.h"
#include "shell/commands.h"
#include "shell/mainframe.h"
#include "support/nmeatext.h"
#include "support/storedvalue.h"
#include "support/testdata.h"

namespace {

const QString kSerialKey = QStringLiteral("Software\\Tervion\\SerialPort");

std::optional<QByteArray> Stored(const char* name) { return storedvalue::Bytes(kSerialKey, name); }

QByteArray Int32(int value) { return storedvalue::Int32s({value}); }

bool Checked(CMainFrame& frame)
{
    frame.UpdateCommands();
    QAction* item = frame.CommandBar().Action(cmd::SubtractGeoid);
    EXPECT_TRUE(item && item->isEnabled() && item->isCheckable());
    return item && item->isChecked();
}

// The List page's altitude row: label and value.
std::pair<QString, QString> ListRow(CMainFrame& frame)
{
    const CGPSData::CRowList& rows = frame.View().GPSData().Rows(CGPSData::Position);
    if (rows.size() != 3) return {};
    return {rows[2].label, rows[2].value};
}

double Altimeter(CMainFrame& frame) { return frame.View().Dashboard().Altimeter().Value(); }

TEST(Altitude, ShownAsReceivedUnlessTheMenuSaysTheReceiverSendsEllipsoidalHeights)
{
    struct Case {
        const char* altitude;
        const char* separation;
        double shown, subtracted;
        QString list, listSubtracted;
    };
    const Case cases[] = {
        {"545.4", "46.9", 545.4, 498.5, "545.4 m", "498.5 m"},
        {"3.5", "42.2", 3.5, 3.5 - 42.2, "3.5 m", "-38.7 m"}, // a receiver on the shore
        {"-28.28", "-13.9", -28.28, -28.28 + 13.9, "-28.28 m", "-14.38 m"},
        {"1579.2", "0.0", 1579.2, 1579.2, "1579.2 m", "1579.2 m"}, // a receiver without a geoid model
    };
    for (bool subtract : {false, true}) {
        CMainFrame frame;
        if (subtract) {
            ASSERT_TRUE(frame.RunCommand(cmd::SubtractGeoid));
        }
        EXPECT_EQ(Checked(frame), subtract);
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << c.altitude << " " << c.separation << " subtract " << subtract);
            frame.OnLine(nmeatest::Sentence(std::string("GPGGA,123519,4807.038,N,01131.000,E,1,08,0.9,") +
                                            c.altitude + ",M," + c.separation + ",M,,"));
            EXPECT_NEAR(Altimeter(frame), subtract ? c.subtracted : c.shown, 1e-9);
            const bool corrected = subtract && std::stod(c.separation) != 0.0;
            const auto [label, value] = ListRow(frame);
            EXPECT_EQ(label.toStdString(), corrected ? "Altitude (corr.):" : "Altitude (geoid):");
            EXPECT_EQ(value, subtract ? c.listSubtracted : c.list) << value.toStdString();
        }
    }
}

TEST(Altitude, TheSettingIsOffWhenAbsentAndStoredAsFourBytesWhenChosen)
{
    {
        CMainFrame frame;
        EXPECT_FALSE(frame.Parser().m_bSubtractGeoid);
        EXPECT_FALSE(Checked(frame));
    }
    EXPECT_FALSE(Stored("SubtractGeoid").has_value());
    {
        CMainFrame frame;
        ASSERT_TRUE(frame.RunCommand(cmd::SubtractGeoid));
        EXPECT_TRUE(frame.Parser().m_bSubtractGeoid);
        EXPECT_EQ(Stored("SubtractGeoid"), Int32(1)); // at once, not only on the way out
    }
    {
        CMainFrame frame;
        EXPECT_TRUE(Checked(frame));
        ASSERT_TRUE(frame.RunCommand(cmd::SubtractGeoid));
        EXPECT_EQ(Stored("SubtractGeoid"), Int32(0));
    }
    CRegistryKey(kSerialKey, true).WriteBinary(QStringLiteral("SubtractGeoid"), Int32(7).constData(), 4);
    CMainFrame frame;
    EXPECT_TRUE(frame.Parser().m_bSubtractGeoid);
}

// The last altitude of real receivers, as the window shows it with either setting.
TEST(Altitude, RealLogs)
{
    REQUIRE_SHARED_DATA();
    struct Case {
        const char* log;
        double shown, subtracted;
    };
    const Case cases[] = {
        {"haicom-305N.nmea", 3.5, 3.5 - 42.2}, // a shore: not 38.7 m under the sea
        {"bu353s4.nmea", 60.2, 60.2 - 23.7},
        {"ac12.nmea", -28.28, -28.28 + 13.9}, // below the geoid as sent, and a negative separation
        {"garmin15x.nmea", 1579.2, 1579.2 + 24.6},
        {"tn200.nmea", 0.0, 0.0},
    };
    for (const Case& c : cases) {
        const auto path = testdata::SharedDir() / "nmea" / c.log;
        const std::string text = testdata::ReadFile(path);
        if (text.empty()) {
            ADD_FAILURE() << "missing " << path;
            continue;
        }
        for (bool subtract : {false, true}) {
            SCOPED_TRACE(testing::Message() << c.log << " subtract " << subtract);
            CMainFrame frame;
            frame.Parser().m_bSubtractGeoid = subtract;
            for (std::size_t start = 0; start < text.size();) {
                std::size_t end = text.find('\n', start);
                end = end == std::string::npos ? text.size() : end + 1;
                frame.OnLine(std::string_view(text).substr(start, end - start));
                start = end;
            }
            const double expected = subtract ? c.subtracted : c.shown;
            EXPECT_NEAR(Altimeter(frame), expected, 1e-9);
            EXPECT_NEAR(std::stod(ListRow(frame).second.toStdString()), expected, 0.005);
        }
    }
}

} // namespace
