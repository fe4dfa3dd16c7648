// "All Satellite Systems" in the GPS menu: on by default, stored under SerialPort as a 4-byte flag,
// felt by the parser from the next line on.
#include <gtest/gtest.h>

#include <QAction>
#include <QByteArray>

#include <optional>
#include <string>

#include "nmea/parser.h"
#include "platform/registrykey.h"
#include "shell/commandbar.h"
#include "shell/commands.h"
#include "shell/linkcontroller.h"
#include "shell/mainframe.h"
#include "support/nmeatext.h"

namespace {

const QString kSerialKey = QStringLiteral("Software\\Tervion\\SerialPort");

// The stored bytes of a value, or nothing when it is missing.
std::optional<QByteArray> Stored(const char* name)
{
    CRegistryKey key(kSerialKey, false);
    char buffer[16] = {};
    qsizetype size = sizeof buffer;
    if (!key.ReadBinary(QLatin1String(name), buffer, size)) return std::nullopt;
    return QByteArray(buffer, size);
}

QByteArray Int32(int value) { return QByteArray(reinterpret_cast<const char*>(&value), sizeof value); }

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

} // namespace
