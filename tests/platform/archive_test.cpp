// The object archive codec: the handheld's exact bytes, both ways, and a reader that survives
// any input.
#include <gtest/gtest.h>

#include <QBuffer>
#include <QByteArray>
#include <QFile>
#include <QFileInfo>

#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>

#include "platform/archive.h"

namespace {

// fromHex skips characters that are not hex digits, so the tables below may put spaces between the
// fields of a byte string.
QByteArray Hex(const char* hex) { return QByteArray::fromHex(hex); }

// Runs the given calls on a writer over a fresh array and returns the bytes it collected. Flush is
// not called, so the comparisons rely on the bytes already being in the array when the calls
// return.
QByteArray Written(const std::function<void(CArchiveWriter&)>& write)
{
    QByteArray data;
    CArchiveWriter archive(data);
    write(archive);
    return data;
}

TEST(Archive, CountsSwitchToThirtyTwoBitsAt65535)
{
    // FFFF in the 16-bit field announces a 32-bit count, so 65534 (feff) is the last value in the
    // short form, and 65535 itself must take the long one. 70000 is 0x00011170, hence ffff
    // followed by 70110100.
    const struct {
        std::uint32_t count;
        const char* hex;
    } cases[] = {
        {0, "0000"},
        {1, "0100"},
        {0x1234, "3412"},
        {65534, "feff"},
        {65535, "ffffffff0000"},
        {70000, "ffff70110100"},
        {0xffffffffu, "ffffffffffff"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.count);
        // The table's text is compared directly with toHex, which gives lowercase digits and no
        // separators, so this table must be written the same way.
        EXPECT_EQ(Written([&](CArchiveWriter& a) { a.WriteCount(c.count); }).toHex(), QByteArray(c.hex));
        CArchiveReader reader(Hex(c.hex));
        std::uint32_t count = 0;
        ASSERT_TRUE(reader.ReadCount(count));
        EXPECT_EQ(count, c.count);
        // Shows that the reader consumed the whole encoding, the four extra bytes of the long form
        // included.
        EXPECT_TRUE(reader.AtEnd());
    }
}

TEST(Archive, WideStringsCarryTheMarkerAndAGrowingLengthPrefix)
{
    // The bytes before the characters, by length: one byte up to 254, FF and 16 bits up to 65533,
    // FF FFFF and 32 bits from 65534 (16-bit FFFE would read as the marker in an 8-bit prefix).
    const struct {
        qsizetype length;
        const char* prefix;
    } cases[] = {
        {0, "fffeff00"},
        {1, "fffeff01"},
        {254, "fffefffe"},
        {255, "fffeffffff00"},
        {256, "fffeffff0001"},
        {65533, "fffeffff fdff"},
        {65534, "fffeffffffff feff0000"},
        {65535, "fffeffffffff ffff0000"},
        {70000, "fffeffffffff 70110100"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.length);
        // The euro sign does not fit in one byte, and its two bytes differ (ac 20), so a narrow or
        // byte-swapped write would show. The A in second place does the same for the order of the
        // characters.
        QString text(c.length, QChar(0x20ac));
        if (c.length > 1) text[1] = QLatin1Char('A');
        const QByteArray data = Written([&](CArchiveWriter& a) { a.WriteString(text); });
        const QByteArray prefix = Hex(c.prefix);
        // Every character takes two bytes: length 254 gives 4 + 508 = 512. This is an ASSERT
        // because the slices below only mean something if the size is right.
        ASSERT_EQ(data.size(), prefix.size() + 2 * c.length);
        EXPECT_EQ(data.left(prefix.size()).toHex(), prefix.toHex());
        if (c.length > 1) {
            EXPECT_EQ(data.mid(prefix.size(), 4).toHex(), QByteArray("ac204100"));
        }
        CArchiveReader reader(data);
        QString back;
        ASSERT_TRUE(reader.ReadString(back));
        EXPECT_EQ(back, text);
        EXPECT_TRUE(reader.AtEnd());
    }
}

TEST(Archive, CharactersAreUtf16CodeUnits)
{
    // Accents, the euro sign and a character outside the basic plane (a surrogate pair: 2 units).
    const QString text = QStringLiteral("Aé€") + QString::fromUcs4(U"\U0001D11E");
    const QByteArray data = Written([&](CArchiveWriter& a) { a.WriteString(text); });
    // Hex in the groups of the file layout.
    // clang-format off
    EXPECT_EQ(data.toHex(), QByteArray("fffeff05" "4100" "e900" "ac20" "34d8" "1edd"));
    // clang-format on
    CArchiveReader reader(data);
    QString back;
    ASSERT_TRUE(reader.ReadString(back));
    EXPECT_EQ(back, text);
}

TEST(Archive, EightBitStringsAreReadAsLatin1)
{
    // 300 is 0x012c, so the length is ff and then 2c01. The next one needs the third step, ff,
    // ffff and 70110100 for 70000, with no wide marker in front of either.
    QByteArray long300 = Hex("ff2c01") + QByteArray(300, 'x');
    QByteArray long70000 = Hex("ffffff70110100") + QByteArray(70000, '\xe9');
    const struct {
        QByteArray data;
        QString text;
    } cases[] = {
        {Hex("00"), QString()},
        {Hex("0361 62e9"), QStringLiteral("abé")},
        {long300, QString(300, QLatin1Char('x'))},
        {long70000, QString(70000, QChar(0xe9))},
        // A 16-bit length of FFFE after the marker still reads, as the handheld's reader allows.
        {Hex("fffeffff feff") + QByteArray(qsizetype{2} * 65534, '\0'), QString(65534, QChar(0))},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.data.left(8).toHex().toStdString());
        // A count of 7 follows each string. It reads back correctly only if ReadString stopped
        // exactly at the end of its characters.
        CArchiveReader reader(c.data + Hex("0700"));
        QString text;
        ASSERT_TRUE(reader.ReadString(text));
        // A null QString equals an empty one, so the first case does not depend on which of the
        // two the reader gives back.
        EXPECT_EQ(text, c.text);
        std::uint32_t next = 0;
        ASSERT_TRUE(reader.ReadCount(next));
        EXPECT_EQ(next, 7u);
    }
}

TEST(Archive, DoublesAndIntegersAreLittleEndian)
{
    const QByteArray data = Written([](CArchiveWriter& a) {
        a.WriteDouble(1.5);
        a.WriteDouble(-0.0);
        a.WriteDouble(std::numeric_limits<double>::denorm_min());
        a.WriteInt32(-2);
        a.WriteInt32(0x12345678);
    });
    // Hex in the groups of the file layout.
    // clang-format off
    EXPECT_EQ(data.toHex(), QByteArray("000000000000f83f" "0000000000000080" "0100000000000000"
                                       "feffffff" "78563412"));
    // clang-format on
    CArchiveReader reader(data);
    // Each variable starts with a value other than the one expected, so a read that reports
    // success without storing anything is caught.
    double a = 0, b = 1, c = 0;
    std::int32_t d = 0, e = 0;
    ASSERT_TRUE(reader.ReadDouble(a) && reader.ReadDouble(b) && reader.ReadDouble(c));
    ASSERT_TRUE(reader.ReadInt32(d) && reader.ReadInt32(e));
    EXPECT_EQ(a, 1.5);
    // -0.0 == 0.0 is true, so only signbit shows that the sign survived.
    EXPECT_TRUE(b == 0.0 && std::signbit(b));
    EXPECT_EQ(c, std::numeric_limits<double>::denorm_min());
    EXPECT_EQ(d, -2);
    EXPECT_EQ(e, 0x12345678);
}

TEST(Archive, EveryShortReadFailsAndTheFailureSticks)
{
    const QByteArray whole = Written([](CArchiveWriter& a) {
        a.WriteCount(70000);
        a.WriteString(QString(300, QLatin1Char('n')));
        a.WriteDouble(2.25);
        a.WriteString(QStringLiteral("d"));
        a.WriteInt32(5);
    });
    // Stops one short of the full size, so every prefix lacks at least the last byte of the final
    // integer.
    for (qsizetype size = 0; size < whole.size(); ++size) {
        SCOPED_TRACE(size);
        CArchiveReader reader(whole.left(size));
        std::uint32_t count = 1;
        QString name = QStringLiteral("kept"), description = QStringLiteral("kept");
        double value = 9;
        std::int32_t number = 9;
        const bool all = reader.ReadCount(count) && reader.ReadString(name) && reader.ReadDouble(value) &&
                         reader.ReadString(description) && reader.ReadInt32(number);
        EXPECT_FALSE(all);
        EXPECT_FALSE(reader.Ok());
        // The integer comes last, so it is either never reached or cut short; with only three of
        // its four bytes there, it must still be left alone.
        EXPECT_EQ(number, 9);
    }
}

TEST(Archive, AfterAFailureEvenAReadThatHasItsBytesFails)
{
    // Two bytes are too few for a double but form a complete count of 1, so the second read can
    // only fail because of the first.
    CArchiveReader reader(Hex("0100"));
    double value = 9;
    EXPECT_FALSE(reader.ReadDouble(value));
    std::uint32_t count = 42;
    EXPECT_FALSE(reader.ReadCount(count));
    EXPECT_EQ(count, 42u);
    EXPECT_EQ(value, 9);
}

TEST(Archive, ImpossibleLengthsAreRefusedWithoutAllocating)
{
    // Lengths far beyond the bytes that follow: each must fail at once, not try to make the string.
    const QByteArray cases[] = {
        Hex("fffeffffffffffffffff") + QByteArray(16, 'a'), // wide, 4 G characters
        Hex("ffffffffffffff") + QByteArray(16, 'a'),       // 8-bit, 4 G bytes
        Hex("fffeffffffffffffff7f"),                       // wide, 2 G characters, nothing after
        Hex("fffeff05410042004300"),                       // 5 characters, 3 there
        Hex("fffeff"),                                     // the marker and no length
        Hex("ff"),
    };
    // The first case would need 2 * 0xffffffff bytes, more than 32 bits can hold, so a size
    // computed in 32 bits would wrap.
    for (const QByteArray& data : cases) {
        SCOPED_TRACE(data.toHex().toStdString());
        CArchiveReader reader(data);
        QString text = QStringLiteral("kept");
        EXPECT_FALSE(reader.ReadString(text));
        // A refused read leaves the caller's string as it was.
        EXPECT_EQ(text, QStringLiteral("kept"));
        EXPECT_FALSE(reader.Ok());
    }
}

TEST(Archive, DeviceWriterWritesTheSameBytesAndReportsAFailingDevice)
{
    const auto write = [](CArchiveWriter& a) {
        a.WriteCount(3);
        // 3000 characters are 6000 bytes, and each string has its own letter, so a block lost or
        // written out of order changes the result.
        for (int i = 0; i < 3; ++i) a.WriteString(QString(3000, QChar(0x41 + i))); // beyond one block
        a.WriteDouble(7.0);
    };
    QByteArray expected = Written(write);
    QBuffer buffer;
    ASSERT_TRUE(buffer.open(QIODevice::WriteOnly));
    {
        CArchiveWriter archive(buffer);
        write(archive);
        // Flush comes before the buffer is compared, so that whatever the writer still holds has
        // reached the device.
        EXPECT_TRUE(archive.Flush());
        EXPECT_TRUE(archive.Ok());
    }
    EXPECT_EQ(buffer.data(), expected);

    // Linux's /dev/full refuses every write with "no space left". Where it is missing the test is
    // reported as skipped, although the comparison above has already run.
    if (!QFileInfo::exists(QStringLiteral("/dev/full"))) GTEST_SKIP() << "no /dev/full";
    QFile full(QStringLiteral("/dev/full"));
    // Unbuffered, because QFile could otherwise accept the bytes into its own buffer and the error
    // would not surface in the write.
    ASSERT_TRUE(full.open(QIODevice::WriteOnly | QIODevice::Unbuffered));
    CArchiveWriter archive(full);
    write(archive);
    EXPECT_FALSE(archive.Flush());
    EXPECT_FALSE(archive.Ok());
}

} // namespace
