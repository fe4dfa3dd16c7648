// The waypoint database: its bytes, loading at start, saving, and what a damaged file does.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cmath>
#include <limits>
#include <random>
#include <vector>

#include "platform/paths.h"
#include "support/filesizelimit.h"
#include "waypoints/waypointdb.h"

namespace {

// fromHex skips characters that are not hex digits, so literals may be spaced into groups: "03 42
// e9 72" gives four bytes.
QByteArray Hex(const char* hex) { return QByteArray::fromHex(hex); }

// Longitude comes first, in the order CPosition takes it and the file stores it. An altitude can
// be given so that a test can show it being dropped.
CWaypoint Point(const QString& name, double longitude, double latitude, double radius,
                const QString& description, double altitude = 0)
{
    CWaypoint w;
    w.m_strName = name;
    w.m_position = CPosition(longitude, latitude, altitude);
    w.m_dRadius = radius;
    w.m_strDescription = description;
    return w;
}

// Doubles are compared exactly, which holds because the file keeps their eight raw bytes. Altitude
// and reserved fields are compared with 0, not with the expected list: the file stores no
// altitude, so a list built with 812.0 must still come back with 0.
void ExpectSameList(const CWaypointList& actual, const CWaypointList& expected)
{
    ASSERT_EQ(actual.size(), expected.size());
    auto a = actual.begin();
    for (const CWaypoint& e : expected) {
        EXPECT_EQ(a->m_strName, e.m_strName);
        EXPECT_EQ(a->m_position.m_dLongitude, e.m_position.m_dLongitude);
        EXPECT_EQ(a->m_position.m_dLatitude, e.m_position.m_dLatitude);
        EXPECT_EQ(a->m_position.m_dAltitude, 0.0);
        EXPECT_EQ(a->m_dRadius, e.m_dRadius);
        EXPECT_EQ(a->m_strDescription, e.m_strDescription);
        EXPECT_EQ(a->m_nReserved1, 0);
        EXPECT_EQ(a->m_nReserved2, 0);
        ++a;
    }
}

QByteArray FileBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Truncates, so that shorter content leaves no tail of the file before it. The QFile closes as it
// leaves the scope, so the bytes are written out before a loader reads them.
void PutFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
    ASSERT_EQ(file.write(bytes), bytes.size());
}

QStringList DamagedCopies(const QString& dir)
{
    return QDir(dir).entryList({QStringLiteral("*.damaged-*")}, QDir::Files | QDir::Hidden);
}

// Two waypoints, and their bytes worked out by hand.
CWaypointList SmallList()
{
    // Chosen to reach the corners of the layout: a letter outside ASCII, U+00FC, stored as fc 00;
    // an empty description beside a filled one; a negative latitude; and an altitude of 812.0, for
    // which the layout has no place.
    return {Point(QStringLiteral("Hü"), 1.5, -2.0, 30.0, QString(), 812.0),
            Point(QStringLiteral("X"), 0.0, 0.25, 1.0, QStringLiteral("d"))};
}
// Hex in the groups of the file layout.
// clang-format off
const char* const kSmallListHex =
    "0200"
    "fffeff02" "4800" "fc00"             // name "Hü"
    "000000000000f83f"                   // longitude 1.5
    "00000000000000c0"                   // latitude -2.0
    "0000000000003e40"                   // radius 30.0
    "fffeff00"                           // empty description
    "00000000" "00000000"                // reserved
    "fffeff01" "5800"
    "0000000000000000"
    "000000000000d03f"
    "000000000000f03f"
    "fffeff01" "6400"
    "00000000" "00000000";
// clang-format on

TEST(WaypointFile, KnownListHasTheHandheldsBytes)
{
    // Both sides are hex text, which keeps a failure readable. An empty list is nothing but its
    // count, two zero bytes.
    EXPECT_EQ(EncodeWaypoints(SmallList()).toHex(), QByteArray(kSmallListHex));
    EXPECT_EQ(EncodeWaypoints({}).toHex(), QByteArray("0000"));

    CWaypointList back;
    ASSERT_TRUE(DecodeWaypoints(Hex(kSmallListHex), back));
    ExpectSameList(back, SmallList());
}

TEST(WaypointFile, RoundTripKeepsOrderAndDropsAltitudeAndReservedFields)
{
    // Reserved fields that come in non-zero are not kept, so the next save writes 0.
    QByteArray withReserved = Hex(kSmallListHex);
    // Hex in the groups of the file layout.
    // clang-format off
    withReserved.replace(Hex("fffeff00" "00000000" "00000000"), Hex("fffeff00" "07000000" "ffffffff"));
    // clang-format on
    CWaypointList list;
    // The replaced pattern, an empty description followed by two zero fields, occurs only in the
    // first waypoint, since the second has the description "d". Decoding must accept the changed
    // fields, 7 and ffffffff, and still hand out 0.
    ASSERT_TRUE(DecodeWaypoints(withReserved, list));
    ExpectSameList(list, SmallList());

    const QString path = platform::DataFile(kWaypointsFileName);
    QString error;
    ASSERT_TRUE(SaveWaypoints(list, path, &error)) << error.toStdString();
    EXPECT_EQ(FileBytes(path).toHex(), QByteArray(kSmallListHex));

    // A filled list goes in, so the check fails if reading appends to it instead of replacing it.
    CWaypointList read{Point("stale", 0, 0, 0, "")};
    ASSERT_TRUE(ReadWaypointFile(path, read, &error)) << error.toStdString();
    ExpectSameList(read, SmallList());

    // The file shrinks from 90 bytes to 2: saving an empty list must leave nothing of the longer
    // content behind.
    ASSERT_TRUE(SaveWaypoints({}, path, &error)) << error.toStdString();
    EXPECT_EQ(FileBytes(path).toHex(), QByteArray("0000"));
}

TEST(WaypointFile, LargeCountsAndLongStringsRoundTrip)
{
    CWaypointList list;
    for (int i = 0; i < 70000; ++i)
        list.push_back(Point(QString::number(i), i * 1e-3, -i * 1e-3, i, QString()));
    // 255 is the first length that the single length byte cannot hold, as ff is its escape. The
    // last description, 65545 characters, is too long for the 16-bit length as well, so it needs
    // the widest prefix.
    list.front().m_strName = QString(255, QChar(0x00e4));
    list.back().m_strDescription = QString(65535 + 10, QLatin1Char('z'));

    const QByteArray data = EncodeWaypoints(list);
    // ffff announces a wider count, and 70110100 is 0x00011170, or 70000, least significant byte
    // first.
    EXPECT_EQ(data.left(6).toHex(), QByteArray("ffff70110100"));
    // fffeff marks a wide string, the next ff says that a 16-bit length follows, and ff00 is that
    // length, 255.
    EXPECT_EQ(data.mid(6, 6).toHex(), QByteArray("fffeffffff00"));

    const QString path = platform::DataFile(kWaypointsFileName);
    QString error;
    ASSERT_TRUE(WriteWaypointFile(list, path, &error)) << error.toStdString();
    CWaypointList back;
    ASSERT_TRUE(ReadWaypointFile(path, back, &error)) << error.toStdString();
    ExpectSameList(back, list);
}

TEST(WaypointFile, EightBitStringsFromDesktopBuildsRead)
{
    // Hex in the groups of the file layout.
    // clang-format off
    const QByteArray data = Hex("0100" "03 42 e9 72" "0000000000002a40" "0000000000004a40"
                                "000000000000f03f" "00" "00000000" "00000000");
    // clang-format on
    CWaypointList list;
    // Without the fffeff mark the first byte is the length and each character takes one byte: 03,
    // then 42 e9 72 for "Bér". The empty description is a single 00.
    ASSERT_TRUE(DecodeWaypoints(data, list));
    ExpectSameList(list, {Point(QStringLiteral("Bér"), 13.0, 52.0, 1.0, QString())});
}

TEST(LoadWaypoints, PicksTheUsersFileThenTheWorldFileThenSaysSo)
{
    const QString dir = platform::DataDir();
    const QString user = dir + "/Waypoints.wdb";
    const QString world = dir + "/Worldpoints.wdb";
    const CWaypointList worldList{Point("Rome", 12.4964, 41.9028, 30, "Italy")};
    const CWaypointList userList{Point("Home", 11.0, 47.7, 5, "")};

    // First start with neither file: the message, and an empty list (whatever was in it before).
    CWaypointList list{Point("stale", 0, 0, 0, "")};
    // Needs a data folder that holds neither database yet. A missing file is reported with the
    // plain opening message, not as damage, and source stays empty because nothing was read.
    CLoadResult result = LoadWaypoints(list, dir);
    EXPECT_FALSE(result.ok);
    EXPECT_EQ(result.message, QStringLiteral("Unable to open\nWaypoint-Database."));
    EXPECT_TRUE(result.source.isEmpty());
    EXPECT_TRUE(list.empty());

    // Only the world file: loaded silently.
    QString error;
    ASSERT_TRUE(WriteWaypointFile(worldList, world, &error));
    result = LoadWaypoints(list, dir);
    EXPECT_TRUE(result.ok);
    EXPECT_TRUE(result.message.isEmpty());
    EXPECT_EQ(result.source, world);
    ExpectSameList(list, worldList);

    // The first save creates the user's file, which wins from then on; the world file is never written.
    const QByteArray worldBytes = FileBytes(world);
    // The new waypoint goes in front of the loaded one, so the saved file holds Home, then Rome,
    // and the next load must keep that order.
    list.push_front(userList.front());
    ASSERT_TRUE(SaveWaypoints(list, user, &error)) << error.toStdString();
    CWaypointList expected = userList;
    expected.push_back(worldList.front());
    result = LoadWaypoints(list, dir);
    EXPECT_TRUE(result.ok);
    EXPECT_EQ(result.source, user);
    ExpectSameList(list, expected);
    EXPECT_EQ(FileBytes(world), worldBytes);
}

TEST(LoadWaypoints, BytesAfterTheLastWaypointAreIgnored)
{
    // The handheld rewrote the file in place without cutting it: a shorter list leaves the old tail.
    const QString dir = platform::DataDir();
    const QByteArray tail = EncodeWaypoints({Point("old", 1, 2, 3, "tail"), Point("older", 4, 5, 6, "")});
    // Dropping the tail's own two count bytes leaves bare waypoint records behind the two that the
    // count announces. The reader has to stop by the count, not at the end of the file.
    PutFile(dir + "/Waypoints.wdb", Hex(kSmallListHex) + tail.mid(2));
    CWaypointList list;
    const CLoadResult result = LoadWaypoints(list, dir);
    EXPECT_TRUE(result.ok) << result.message.toStdString();
    ExpectSameList(list, SmallList());
    EXPECT_TRUE(DamagedCopies(dir).isEmpty());
}

// Every way a damaged user's file is met: reported, nothing of it used, the world file not taken
// for it, the original left alone and kept beside it exactly once, and the next save goes ahead.
void ExpectDamageHandled(const QString& dir, const QByteArray& bytes)
{
    // A failed ASSERT leaves this helper only, so a caller in a loop has to ask HasFatalFailure.
    // It needs a folder of its own: a copy left there by another case would upset the counts.
    const QString user = dir + "/Waypoints.wdb";
    QDir().mkpath(dir);
    PutFile(user, bytes);
    QString error;
    // A good world file lies beside the damaged one. If the loader fell back on it, result.ok
    // would be true and the list would hold Rome.
    ASSERT_TRUE(WriteWaypointFile({Point("Rome", 12.4964, 41.9028, 30, "Italy")}, dir + "/Worldpoints.wdb", &error));

    CWaypointList list{Point("stale", 0, 0, 0, "")};
    // The second load meets the same damaged bytes again. It has to name the copy that exists
    // rather than make another, so the count stays 1 on both rounds.
    for (int attempt = 0; attempt < 2; ++attempt) {
        const CLoadResult result = LoadWaypoints(list, dir);
        EXPECT_FALSE(result.ok);
        EXPECT_TRUE(result.message.startsWith(QStringLiteral("The waypoint database is damaged")))
            << result.message.toStdString();
        EXPECT_TRUE(result.message.contains(QDir::toNativeSeparators(user)));
        EXPECT_TRUE(result.message.contains(QStringLiteral("A copy was kept as")));
        EXPECT_TRUE(list.empty());
        EXPECT_EQ(FileBytes(user), bytes);
        const QStringList copies = DamagedCopies(dir);
        ASSERT_EQ(copies.size(), 1) << copies.join(' ').toStdString();
        EXPECT_TRUE(copies.front().startsWith(QStringLiteral("Waypoints.wdb.damaged-")));
        EXPECT_TRUE(result.message.contains(copies.front()));
        EXPECT_EQ(FileBytes(dir + "/" + copies.front()), bytes);
    }

    const CWaypointList fresh{Point("New", 1, 2, 3, "")};
    ASSERT_TRUE(SaveWaypoints(fresh, user, &error)) << error.toStdString();
    EXPECT_EQ(DamagedCopies(dir).size(), 1);
    const CLoadResult result = LoadWaypoints(list, dir);
    EXPECT_TRUE(result.ok);
    ExpectSameList(list, fresh);
}

TEST(LoadWaypoints, AFileCutAtAnyByteIsReportedAndKept)
{
    // The three waypoints take 770 bytes: 2 for the count, then 60, 48 and 660. The 300-letter
    // name has the wider length prefix, so cuts fall inside that form too.
    const QByteArray whole = EncodeWaypoints({Point("Alpha", 1, 2, 3, "first"), Point("Beta", -4, -5, 6, ""),
                                              Point(QString(300, QLatin1Char('c')), 7, 8, 9, "long name")});
    // Starts at 0, an empty file, which counts as damaged, unlike the two zero bytes of an empty
    // database. The full size is left out because that file is whole.
    for (qsizetype size = 0; size < whole.size(); ++size) {
        SCOPED_TRACE(size);
        ExpectDamageHandled(platform::DataDir() + QStringLiteral("/cut-%1").arg(size), whole.left(size));
        // Without this, a fatal failure in the helper would let the remaining sizes run and repeat
        // the report.
        if (HasFatalFailure()) return;
    }
}

TEST(LoadWaypoints, GarbageIsReportedAndKept)
{
    // With a one-letter name the offsets are fixed: 2 bytes of count, 4 of string prefix and 2 for
    // the letter put the longitude at 8, the latitude at 16 and the radius at 24.
    const QByteArray one = EncodeWaypoints({Point("A", 1, 2, 3, "")});
    QByteArray notANumber = one;
    const double nan = std::numeric_limits<double>::quiet_NaN();
    notANumber.replace(8, 8, QByteArray(reinterpret_cast<const char*>(&nan), 8));
    QByteArray infiniteRadius = one;
    const double inf = std::numeric_limits<double>::infinity();
    // Overwrites the eight radius bytes and changes no length, so the layout stays readable and
    // the value alone makes the file damaged.
    infiniteRadius.replace(24, 8, QByteArray(reinterpret_cast<const char*>(&inf), 8));
    // The huge prefixes announce far more than follows: the first case claims 0x7fffffff waypoints
    // and brings one, and the strings claim lengths far beyond the 64 bytes behind them.
    const struct {
        const char* what;
        QByteArray bytes;
    } cases[] = {
        {"a huge count", Hex("ffffffffff7f") + one.mid(2)},
        // Hex in the groups of the file layout.
        // clang-format off
        {"a huge wide name", Hex("0100" "fffeffffffffffffff7f") + QByteArray(64, 'a')},
        {"a huge 8-bit description", Hex("0100" "00" "000000000000f03f" "000000000000f03f" "000000000000f03f"
                                         "ffffffffffffff") + QByteArray(64, 'a')},
        // clang-format on
        {"an infinite radius", infiniteRadius},
        {"one byte", Hex("01")},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ExpectDamageHandled(platform::DataDir() + QStringLiteral("/garbage-%1").arg(++n), c.bytes);
    }
}

TEST(WaypointFile, RandomBytesNeverCrashAndFailWholly)
{
    // The fixed seed makes a failing round come again on the next run, since the C++ standard lays
    // down the sequence of mt19937.
    std::mt19937 random(20260613);
    const QByteArray valid = EncodeWaypoints(SmallList());
    for (int round = 0; round < 3000; ++round) {
        QByteArray bytes;
        if (round % 2) {
            // A valid file with a few bytes changed: reaches deep into the reader.
            bytes = valid;
            for (int k = 0; k < 3; ++k)
                bytes[static_cast<qsizetype>(random() % static_cast<std::uint32_t>(bytes.size()))] =
                    static_cast<char>(random());
        } else {
            bytes.resize(static_cast<qsizetype>(random() % 200));
            for (char& b : bytes) b = static_cast<char>(random());
        }
        CWaypointList list{Point("kept", 0, 0, 0, "")};
        // Success is allowed, since a changed letter can still give a readable file. On failure
        // the list must be as it was; LoadWaypoints differs here, as it empties the list when the
        // file cannot be used.
        if (!DecodeWaypoints(bytes, list)) {
            ASSERT_EQ(list.size(), 1u);
            EXPECT_EQ(list.front().m_strName, QStringLiteral("kept"));
        }
    }
}

TEST(LoadWaypoints, ACopyAsideNeverOverwritesAnEarlierOne)
{
    // Two different damaged files in a row (same second, most likely): two copies, both kept.
    const QString dir = platform::DataDir();
    CWaypointList list;
    PutFile(dir + "/Waypoints.wdb", Hex("0100ff"));
    LoadWaypoints(list, dir);
    PutFile(dir + "/Waypoints.wdb", Hex("0200ffff"));
    LoadWaypoints(list, dir);
    const QStringList copies = DamagedCopies(dir);
    ASSERT_EQ(copies.size(), 2);
    QList<QByteArray> kept{FileBytes(dir + "/" + copies[0]), FileBytes(dir + "/" + copies[1])};
    EXPECT_TRUE(kept.contains(Hex("0100ff")));
    EXPECT_TRUE(kept.contains(Hex("0200ffff")));
}

TEST(LoadWaypoints, ADamagedWorldFileIsReportedToo)
{
    const QString dir = platform::DataDir();
    // Five waypoints announced and none present. With no user's file the loader gets as far as the
    // world file, and its damage must not be reported as a missing database.
    PutFile(dir + "/Worldpoints.wdb", Hex("0500"));
    CWaypointList list;
    const CLoadResult result = LoadWaypoints(list, dir);
    EXPECT_FALSE(result.ok);
    EXPECT_TRUE(result.message.startsWith(QStringLiteral("The waypoint database is damaged")));
    EXPECT_TRUE(list.empty());
    EXPECT_EQ(FileBytes(dir + "/Worldpoints.wdb"), Hex("0500"));
}

TEST(SaveWaypoints, SavingOverADamagedFileKeepsACopyFirst)
{
    // Even without a load before it (the companion program saves directly).
    const QString dir = platform::DataDir();
    const QString user = dir + "/Waypoints.wdb";
    PutFile(user, Hex("0300aa"));
    QString error;
    // The save itself has to look at the file it is about to replace. A count of 3 with a single
    // byte after it cannot be read, so those three bytes go to a copy before the new list takes
    // the name.
    ASSERT_TRUE(SaveWaypoints(SmallList(), user, &error)) << error.toStdString();
    const QStringList copies = DamagedCopies(dir);
    ASSERT_EQ(copies.size(), 1);
    EXPECT_EQ(FileBytes(dir + "/" + copies.front()), Hex("0300aa"));
    EXPECT_EQ(FileBytes(user).toHex(), QByteArray(kSmallListHex));
}

TEST(SaveWaypoints, AFileThatCannotBeReadIsNeitherPassedOverNorReplaced)
{
    // Far too large to be a database: not read in, not taken for damaged, not replaced.
    const QString dir = platform::DataDir();
    const QString user = dir + "/Waypoints.wdb";
    {
        QFile big(user);
        ASSERT_TRUE(big.open(QIODevice::WriteOnly));
        // 300 MiB lies above the default limit of 256 MiB.
        ASSERT_TRUE(big.resize(qint64(300) * 1024 * 1024)); // sparse: costs no disk
    }
    QString error;
    ASSERT_TRUE(WriteWaypointFile(SmallList(), dir + "/Worldpoints.wdb", &error));
    CWaypointList list;
    const CLoadResult result = LoadWaypoints(list, dir);
    EXPECT_FALSE(result.ok);
    EXPECT_EQ(result.message, QStringLiteral("Unable to open\nWaypoint-Database."));
    EXPECT_TRUE(list.empty());

    // A damaged file is copied and replaced, but one that was never read cannot be judged, so the
    // save stops and the file keeps its size.
    EXPECT_FALSE(SaveWaypoints(SmallList(), user, &error));
    EXPECT_EQ(error, QStringLiteral("Unable to open\nWaypoint-Database."));
    EXPECT_EQ(QFileInfo(user).size(), qint64(300) * 1024 * 1024);
    EXPECT_TRUE(DamagedCopies(dir).isEmpty());
    QFile::remove(user);
}

// Starts from a good database; the tests then make a save fail in different ways. The rule they
// share is that a failed save leaves the old bytes and no other file in the folder.
class SaveFailure : public testing::Test {
protected:
    void SetUp() override
    {
        m_dir = platform::DataDir();
        m_user = m_dir + "/Waypoints.wdb";
        QString error;
        ASSERT_TRUE(SaveWaypoints(SmallList(), m_user, &error)) << error.toStdString();
        m_before = FileBytes(m_user);
    }
    // Hidden files are listed too, because a temporary file may begin with a dot. Subfolders are
    // not listed.
    void ExpectOldDatabaseWhole()
    {
        EXPECT_EQ(FileBytes(m_user), m_before);
        // No temporary file left behind either.
        const QStringList left = QDir(m_dir).entryList(QDir::Files | QDir::Hidden);
        EXPECT_EQ(left, QStringList{"Waypoints.wdb"});
    }

    QString m_dir, m_user;
    QByteArray m_before;
};

TEST_F(SaveFailure, NoFolderToWriteIn)
{
    QString error;
    EXPECT_FALSE(SaveWaypoints(SmallList(), m_user + "/inside.wdb", &error));
    EXPECT_EQ(error, QStringLiteral("Unable to open\nWaypoint-Database."));
    ExpectOldDatabaseWhole();
}

TEST_F(SaveFailure, ReadOnlyFolder)
{
    ASSERT_TRUE(QFile::setPermissions(m_dir, QFileDevice::ReadOwner | QFileDevice::ExeOwner));
    // Permission bits do not hold root back, so a probe file finds out whether the folder is
    // really closed. If it is not, the save is skipped, as it would prove nothing.
    QFile probe(m_dir + "/probe");
    const bool writable = probe.open(QIODevice::WriteOnly);
    if (writable) probe.remove();
    QString error;
    const bool saved = writable || SaveWaypoints(SmallList(), m_user, &error);
    // Write access comes back before the skip or a check can end the test; otherwise the folder
    // would stay closed to whatever cleans it up.
    QFile::setPermissions(m_dir, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    if (writable) GTEST_SKIP() << "the folder stays writable for this user (root)";
    EXPECT_FALSE(saved);
    EXPECT_EQ(error, QStringLiteral("Unable to open\nWaypoint-Database."));
    ExpectOldDatabaseWhole();
}

TEST_F(SaveFailure, DiskFull)
{
    // The file size limit makes writes fail with EFBIG past 4 KiB, as a full disk would. A list of
    // about 10 KB fails only when the last buffered bytes are flushed as the file is committed; a
    // large one already while it is written.
    for (int waypoints : {200, 2000}) {
        // One waypoint takes 56 bytes here, so the files would be 11202 and 112002 bytes, both
        // past the limit of 4096.
        SCOPED_TRACE(waypoints);
        CWaypointList list;
        for (int i = 0; i < waypoints; ++i) list.push_back(Point("waypoint", i, i, 1, ""));
        QString error;
        bool saved = false;
        {
            CFileSizeLimit limit(4096);
            ASSERT_TRUE(limit.Ok());
            saved = SaveWaypoints(list, m_user, &error);
        }
        EXPECT_FALSE(saved);
        EXPECT_TRUE(error.startsWith(QStringLiteral("Unable to save\nWaypoint-Database.\n")))
            << error.toStdString();
        ExpectOldDatabaseWhole();
    }
}

TEST_F(SaveFailure, AFolderWhereTheFileShouldBe)
{
    const QString blocked = m_dir + "/Blocked.wdb";
    ASSERT_TRUE(QDir().mkpath(blocked + "/sub"));
    QString error;
    EXPECT_FALSE(WriteWaypointFile(SmallList(), blocked, &error));
    EXPECT_EQ(error, QStringLiteral("Unable to open\nWaypoint-Database."));
    EXPECT_TRUE(QFileInfo(blocked + "/sub").isDir());
    ASSERT_TRUE(QDir(blocked).removeRecursively());
    ExpectOldDatabaseWhole();
}

TEST(Worldpoints, TheShippedCapitalsRead)
{
    CWaypointList list;
    QString error;
    ASSERT_TRUE(ReadWaypointFile(ShippedWorldpoints(), list, &error)) << error.toStdString();
    EXPECT_GE(list.size(), 190u);
    EXPECT_LE(list.size(), 200u);
    // Exactly the archive's bytes: nothing after the last waypoint.
    EXPECT_EQ(EncodeWaypoints(list), FileBytes(ShippedWorldpoints()));
    // Points into list, which is not changed after the loop, so it stays good for the checks
    // below. The ASSERT there stops the test before a null pointer is read.
    const CWaypoint* berlin = nullptr;
    QStringList countries;
    for (const CWaypoint& w : list) {
        if (w.m_strName == QStringLiteral("Berlin")) berlin = &w;
        countries << w.m_strDescription;
        EXPECT_TRUE(std::abs(w.m_position.m_dLatitude) <= 90 && std::abs(w.m_position.m_dLongitude) <= 180)
            << w.m_strName.toStdString();
        EXPECT_EQ(w.m_dRadius, 30.0);
    }
    ASSERT_NE(berlin, nullptr);
    EXPECT_EQ(berlin->m_strDescription, QStringLiteral("Germany"));
    EXPECT_NEAR(berlin->m_position.m_dLatitude, 52.52, 0.01);
    EXPECT_NEAR(berlin->m_position.m_dLongitude, 13.405, 0.01);
    // removeDuplicates returns how many entries it took out, so 0 means that no country appears
    // twice.
    EXPECT_EQ(countries.removeDuplicates(), 0);
    EXPECT_TRUE(countries.contains(QStringLiteral("Côte d'Ivoire")));
}

TEST(Worldpoints, InstalledOnceThenLoadedOnAFirstStart)
{
    const QString dir = platform::DataDir() + "/first-start";
    QString error;
    ASSERT_TRUE(InstallWorldpoints(dir, &error)) << error.toStdString();
    EXPECT_EQ(FileBytes(dir + "/Worldpoints.wdb"), FileBytes(ShippedWorldpoints()));
    CWaypointList list;
    const CLoadResult result = LoadWaypoints(list, dir);
    EXPECT_TRUE(result.ok);
    EXPECT_TRUE(result.message.isEmpty());
    EXPECT_GE(list.size(), 190u);

    // A world file already there (perhaps the user's own) is left as it is.
    PutFile(dir + "/Worldpoints.wdb", EncodeWaypoints(SmallList()));
    // Returns true although nothing is copied: a file already in place counts as installed,
    // whatever it holds.
    ASSERT_TRUE(InstallWorldpoints(dir, &error)) << error.toStdString();
    EXPECT_EQ(FileBytes(dir + "/Worldpoints.wdb").toHex(), QByteArray(kSmallListHex));
}

} // namespace
