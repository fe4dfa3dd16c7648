// The map catalogue files: their bytes, loading at start, saving, the shipped world map and what a
// damaged file does.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cmath>
#include <cstring>
#include <limits>
#include <random>

#include "maps/mapcatalogue.h"
#include "maps/mapdb.h"
#include "platform/paths.h"
#include "support/filesizelimit.h"

namespace {

QByteArray Hex(const char* hex) { return QByteArray::fromHex(hex); }

QByteArray FileBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void PutFile(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
    ASSERT_EQ(file.write(bytes), bytes.size());
}

QStringList DamagedCopies(const QString& dir)
{
    return QDir(dir).entryList({QStringLiteral("*.damaged-*")}, QDir::Files | QDir::Hidden);
}

CPositionPair Pair(const QString& name, int x, int y, double latitude, double longitude)
{
    return CPositionPair(name, QPoint(x, y), CPosition(longitude, latitude, 0.0));
}

CMapInfo Map(const QString& name, const QString& path, int width, int height, CPositionPairList points)
{
    CMapInfo map = CMapInfo::ForImage(path, width, height);
    map.m_strName = name;
    map.SetReferencePoints(std::move(points));
    return map;
}

// A calibrated map with two points and an uncalibrated one, and their bytes worked out by hand.
CMapList SmallCatalogue()
{
    return {Map(QStringLiteral("Zü"), QStringLiteral("/m/a.png"), 1000, 500,
                {Pair("B", 1000, 500, 47.5, 12.0), Pair("A", 0, 0, 48.0, 11.0)}),
            Map(QString(), QString(), 1, 2, {})};
}
// Hex in the groups of the file layout.
// clang-format off
const char* const kSmallCatalogueBody =
    "0200"                                       // two maps
    "0200"                                       // map 1: two points
    "0000000000002840" "0000000000c04740"        //   longitude 12.0, latitude 47.5
    "e8030000" "f4010000"                        //   x 1000, y 500
    "fffeff01" "4200"                            //   label "B"
    "0000000000002640" "0000000000004840"        //   longitude 11.0, latitude 48.0
    "00000000" "00000000"                        //   x 0, y 0
    "fffeff01" "4100"                            //   label "A"
    "fffeff08" "2f006d002f0061002e0070006e006700" //  path "/m/a.png"
    "e8030000" "f4010000"                        //   width 1000, height 500
    "fffeff02" "5a00" "fc00"                     //   name "Zü"
    "0000"                                       // map 2: no points
    "fffeff00"                                   //   empty path
    "01000000" "02000000"                        //   width 1, height 2
    "fffeff00";                                  //   empty name
// clang-format on

void ExpectSameCatalogue(const CMapList& actual, const CMapList& expected)
{
    ASSERT_EQ(actual.size(), expected.size());
    for (std::size_t i = 0; i < actual.size(); ++i) {
        SCOPED_TRACE(i);
        const CMapInfo& a = actual[i];
        const CMapInfo& e = expected[i];
        EXPECT_EQ(a.m_strName, e.m_strName);
        EXPECT_EQ(a.m_strPath, e.m_strPath);
        EXPECT_EQ(a.m_nWidth, e.m_nWidth);
        EXPECT_EQ(a.m_nHeight, e.m_nHeight);
        EXPECT_EQ(a.IsCalibrated(), e.IsCalibrated());
        if (e.IsCalibrated()) {
            EXPECT_EQ(a.ScaleX(), e.ScaleX());
            EXPECT_EQ(a.ScaleY(), e.ScaleY());
            EXPECT_EQ(a.OriginLongitude(), e.OriginLongitude());
            EXPECT_EQ(a.OriginLatitude(), e.OriginLatitude());
        }
        ASSERT_EQ(a.ReferencePoints().size(), e.ReferencePoints().size());
        auto p = a.ReferencePoints().begin();
        for (const CPositionPair& q : e.ReferencePoints()) {
            EXPECT_EQ(p->m_strName, q.m_strName);
            EXPECT_EQ(p->m_point, q.m_point);
            EXPECT_EQ(p->m_position.m_dLongitude, q.m_position.m_dLongitude);
            EXPECT_EQ(p->m_position.m_dLatitude, q.m_position.m_dLatitude);
            EXPECT_EQ(p->m_position.m_dAltitude, 0.0);
            ++p;
        }
    }
}

QByteArray SmallBytes() { return Hex(kSmallCatalogueBody); }

CMapList WorldCatalogue()
{
    return {Map(QStringLiteral("World"), QStringLiteral("earth.jpg"), 2048, 1024,
                {Pair("South-east corner", 2048, 1024, -90, 180), Pair("North-west corner", 0, 0, 90, -180)})};
}

} // namespace

TEST(MapFile, KnownCatalogueHasTheHandheldsBytes)
{
    EXPECT_EQ(EncodeMaps(SmallCatalogue()).toHex(), SmallBytes().toHex());
    EXPECT_EQ(EncodeMaps({}).toHex(), QByteArray("0000"));

    CMapList back{Map("stale", "x", 1, 1, {})};
    ASSERT_TRUE(DecodeMaps(SmallBytes(), back));
    ExpectSameCatalogue(back, SmallCatalogue());
    // Worked out again from the points: P1 (0, 0) at 48 N 11 E, P2 (1000, 500) at 47.5 N 12 E.
    EXPECT_EQ(back[0].ScaleX(), 1000.0);
    EXPECT_EQ(back[0].ScaleY(), -1000.0);
    EXPECT_FALSE(back[1].IsCalibrated());
}

TEST(MapFile, EightBitStringsFromDesktopBuildsRead)
{
    // Hex in the groups of the file layout.
    // clang-format off
    const QByteArray data = Hex("0100" "0000" "05 2f 61 2e 6a 70" "0a000000" "0b000000" "03 42 e9 72");
    // clang-format on
    CMapList maps;
    ASSERT_TRUE(DecodeMaps(data, maps));
    ExpectSameCatalogue(maps, {Map(QStringLiteral("Bér"), QStringLiteral("/a.jp"), 10, 11, {})});
}

TEST(MapFile, AStoredMapWithEqualCoordinatesReadsUncalibratedAndIsKeptAsItIs)
{
    // Both points at longitude 11: the scale x would be infinite.
    CMapList maps{Map("flat", "/f.png", 100, 100, {Pair("b", 100, 100, 47, 11), Pair("a", 0, 0, 48, 11)})};
    const QByteArray bytes = EncodeMaps(maps);
    CMapList back;
    ASSERT_TRUE(DecodeMaps(bytes, back));
    EXPECT_FALSE(back[0].IsCalibrated());
    EXPECT_FALSE(back[0].ContainsPosition(CPosition(11, 47.5, 0)));
    EXPECT_EQ(back[0].ReferencePoints().size(), 2u);
    EXPECT_EQ(EncodeMaps(back), bytes); // nothing of it is lost at the next save
}

TEST(LoadMaps, PicksTheUsersFileThenTheWorldFileThenSaysSo)
{
    const QString dir = platform::DataDir();
    const QString user = dir + "/MapInfo.tdb";
    const QString world = dir + "/Worldmap.tdb";

    // First start with neither file: the message, and an empty catalogue.
    CMapList maps{Map("stale", "x", 1, 1, {})};
    CMapLoadResult result = LoadMaps(maps, dir);
    EXPECT_FALSE(result.ok);
    EXPECT_EQ(result.message, QStringLiteral("Unable to open\nMap-Database."));
    EXPECT_TRUE(result.source.isEmpty());
    EXPECT_TRUE(maps.empty());

    // Only the world file: read silently.
    QString error;
    ASSERT_TRUE(SaveMaps(WorldCatalogue(), world, &error)) << error.toStdString();
    result = LoadMaps(maps, dir);
    EXPECT_TRUE(result.ok);
    EXPECT_TRUE(result.message.isEmpty());
    EXPECT_EQ(result.source, world);
    ExpectSameCatalogue(maps, WorldCatalogue());

    // The first save creates the user's file with the whole catalogue; it wins from then on, and
    // the world file is never written.
    const QByteArray worldBytes = FileBytes(world);
    maps.push_back(SmallCatalogue()[0]);
    ASSERT_TRUE(SaveMaps(maps, user, &error)) << error.toStdString();
    CMapList expected = WorldCatalogue();
    expected.push_back(SmallCatalogue()[0]);
    result = LoadMaps(maps, dir);
    EXPECT_TRUE(result.ok);
    EXPECT_TRUE(result.message.isEmpty());
    EXPECT_EQ(result.source, user);
    ExpectSameCatalogue(maps, expected);
    EXPECT_EQ(FileBytes(world), worldBytes);
}

TEST(LoadMaps, BytesAfterTheLastMapAreIgnored)
{
    const QString dir = platform::DataDir();
    const QByteArray tail = EncodeMaps(WorldCatalogue());
    PutFile(dir + "/MapInfo.tdb", SmallBytes() + tail.mid(2));
    CMapList maps;
    const CMapLoadResult result = LoadMaps(maps, dir);
    EXPECT_TRUE(result.ok) << result.message.toStdString();
    ExpectSameCatalogue(maps, SmallCatalogue());
    EXPECT_TRUE(DamagedCopies(dir).isEmpty());
}

namespace {

// Every way a damaged user's file is met: reported, nothing of it used, the world map shown in
// its place, the original left alone and kept beside it exactly once, and the next save goes ahead.
void ExpectDamageHandled(const QString& dir, const QByteArray& bytes)
{
    const QString user = dir + "/MapInfo.tdb";
    PutFile(user, bytes);
    QString error;
    ASSERT_TRUE(SaveMaps(WorldCatalogue(), dir + "/Worldmap.tdb", &error)) << error.toStdString();

    CMapList maps;
    for (int attempt = 0; attempt < 2; ++attempt) {
        const CMapLoadResult result = LoadMaps(maps, dir);
        EXPECT_TRUE(result.ok);
        EXPECT_EQ(result.source, dir + "/Worldmap.tdb");
        EXPECT_TRUE(result.message.startsWith(QStringLiteral("The map database is damaged:\n") +
                                              QDir::toNativeSeparators(user)))
            << result.message.toStdString();
        EXPECT_TRUE(result.message.contains(QStringLiteral("A copy was kept as")));
        EXPECT_TRUE(result.message.endsWith(QStringLiteral("\nThe world map is shown instead.")));
        ExpectSameCatalogue(maps, WorldCatalogue());
        EXPECT_EQ(FileBytes(user), bytes);
        const QStringList copies = DamagedCopies(dir);
        ASSERT_EQ(copies.size(), 1) << copies.join(' ').toStdString();
        EXPECT_TRUE(copies.front().startsWith(QStringLiteral("MapInfo.tdb.damaged-")));
        EXPECT_TRUE(result.message.contains(copies.front()));
        EXPECT_EQ(FileBytes(dir + "/" + copies.front()), bytes);
    }

    ASSERT_TRUE(SaveMaps(SmallCatalogue(), user, &error)) << error.toStdString();
    EXPECT_EQ(DamagedCopies(dir).size(), 1);
    const CMapLoadResult result = LoadMaps(maps, dir);
    EXPECT_TRUE(result.ok);
    EXPECT_EQ(result.source, user);
    ExpectSameCatalogue(maps, SmallCatalogue());
}

QByteArray WithDouble(QByteArray bytes, qsizetype at, double value)
{
    bytes.replace(at, 8, QByteArray(reinterpret_cast<const char*>(&value), 8));
    return bytes;
}

} // namespace

TEST(LoadMaps, AFileCutAtAnyByteIsReportedAndKept)
{
    CMapList maps = SmallCatalogue();
    maps.push_back(Map(QString(300, QLatin1Char('c')), "/long.png", 3, 4, {Pair("only", 1, 1, 0, 0)}));
    const QByteArray whole = EncodeMaps(maps);
    for (qsizetype size = 0; size < whole.size(); ++size) {
        SCOPED_TRACE(size);
        ExpectDamageHandled(platform::DataDir() + QStringLiteral("/cut-%1").arg(size), whole.left(size));
        if (HasFatalFailure()) return;
    }
}

TEST(LoadMaps, GarbageIsReportedAndKept)
{
    const QByteArray one = SmallBytes();
    // The first point's longitude starts after the two counts, its latitude 8 bytes on.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    const struct {
        const char* what;
        QByteArray bytes;
    } cases[] = {
        {"a longitude that is not a number", WithDouble(one, 4, nan)},
        {"an infinite latitude", WithDouble(one, 12, -inf)},
        {"a huge map count", Hex("ffffffffff7f") + one.mid(2)},
        {"a huge point count", Hex("0100ffffffffff7f") + one.mid(4)},
        // Hex in the groups of the file layout.
        // clang-format off
        {"a huge wide label", Hex("0100" "0100" "0000000000000000" "0000000000000000" "00000000" "00000000"
                                  "fffeffffffffffffff7f") + QByteArray(64, 'a')},
        // clang-format on
        {"one byte", Hex("01")},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ExpectDamageHandled(platform::DataDir() + QStringLiteral("/garbage-%1").arg(++n), c.bytes);
    }
}

TEST(MapFile, RandomBytesNeverCrashAndFailWholly)
{
    std::mt19937 random(20261218);
    const QByteArray valid = SmallBytes();
    for (int round = 0; round < 3000; ++round) {
        QByteArray bytes;
        if (round % 2) {
            bytes = valid;
            for (int k = 0; k < 3; ++k)
                bytes[static_cast<qsizetype>(random() % static_cast<std::uint32_t>(bytes.size()))] =
                    static_cast<char>(random());
        } else {
            bytes.resize(static_cast<qsizetype>(random() % 200));
            for (char& b : bytes) b = static_cast<char>(random());
        }
        CMapList maps{Map("kept", "k", 1, 1, {})};
        if (!DecodeMaps(bytes, maps)) {
            ASSERT_EQ(maps.size(), 1u);
            EXPECT_EQ(maps.front().m_strName, QStringLiteral("kept"));
        } else {
            for (const CMapInfo& map : maps) {
                if (map.IsCalibrated()) {
                    EXPECT_TRUE(std::isfinite(map.ScaleX()) && std::isfinite(map.OriginLatitude()));
                }
            }
        }
    }
}

TEST(LoadMaps, AUserFileThatCannotBeReadIsNeitherUsedNorReplaced)
{
    // Far too large to be a catalogue: not read in, not taken for damaged, never replaced; the
    // world map stands in meanwhile.
    const QString dir = platform::DataDir();
    const QString user = dir + "/MapInfo.tdb";
    {
        QFile big(user);
        ASSERT_TRUE(big.open(QIODevice::WriteOnly));
        ASSERT_TRUE(big.resize(qint64(100) * 1024 * 1024)); // sparse: costs no disk
    }
    QString error;
    ASSERT_TRUE(SaveMaps(WorldCatalogue(), dir + "/Worldmap.tdb", &error));
    CMapList maps;
    const CMapLoadResult result = LoadMaps(maps, dir);
    EXPECT_TRUE(result.ok);
    EXPECT_EQ(result.message, QStringLiteral("Unable to open\nMap-Database.\n") + QDir::toNativeSeparators(user) +
                                  QStringLiteral("\nThe world map is shown instead."));
    ExpectSameCatalogue(maps, WorldCatalogue());

    EXPECT_FALSE(SaveMaps(maps, user, &error));
    EXPECT_EQ(error, QStringLiteral("Unable to open\nMap-Database."));
    EXPECT_EQ(QFileInfo(user).size(), qint64(100) * 1024 * 1024);
    EXPECT_TRUE(DamagedCopies(dir).isEmpty());
    QFile::remove(user);
}

TEST(SaveMaps, FailuresLeaveTheOldCatalogueWhole)
{
    const QString dir = platform::DataDir();
    const QString user = dir + "/MapInfo.tdb";
    QString error;
    ASSERT_TRUE(SaveMaps(SmallCatalogue(), user, &error)) << error.toStdString();
    const QByteArray before = FileBytes(user);

    // A disk that fills up half way through.
    CMapList big = SmallCatalogue();
    for (int i = 0; i < 2000; ++i) big.push_back(WorldCatalogue()[0]);
    {
        CFileSizeLimit limit(4096);
        ASSERT_TRUE(limit.Ok());
        EXPECT_FALSE(SaveMaps(big, user, &error));
    }
    EXPECT_TRUE(error.startsWith(QStringLiteral("Unable to save\nMap-Database.\n"))) << error.toStdString();
    EXPECT_EQ(FileBytes(user), before);
    EXPECT_EQ(QDir(dir).entryList(QDir::Files | QDir::Hidden), QStringList{"MapInfo.tdb"});

    // A folder where the file should be is neither replaced nor written into.
    const QString folder = dir + "/folder.tdb";
    ASSERT_TRUE(QDir().mkpath(folder));
    EXPECT_FALSE(SaveMaps(SmallCatalogue(), folder, &error));
    EXPECT_EQ(error, QStringLiteral("Unable to open\nMap-Database.\n") + QDir::toNativeSeparators(folder) +
                         QStringLiteral("\nIt is a folder."));
    EXPECT_TRUE(QFileInfo(folder).isDir());
}

TEST(WorldMap, ShippedCatalogueIsTheWholeEarthOnItsImage)
{
    // The generator's bytes are ours, byte for byte.
    EXPECT_EQ(FileBytes(ShippedWorldmap()).toHex(), EncodeMaps(WorldCatalogue()).toHex());

    // A new user's page has the world map, read where it is installed: nothing is copied, and the
    // image path is the installed image's, so a MapInfo.tdb saved from it still finds it.
    const QString dir = platform::DataDir() + "/fresh";
    CMapCatalogue catalogue(dir);
    const CMapLoadResult result = catalogue.Load();
    EXPECT_TRUE(result.ok) << result.message.toStdString();
    EXPECT_EQ(result.source, ShippedWorldmap());
    EXPECT_FALSE(QFileInfo::exists(dir + "/Worldmap.tdb"));
    EXPECT_FALSE(QFileInfo::exists(dir + "/earth.jpg"));
    ASSERT_EQ(catalogue.Count(), 1);
    ASSERT_EQ(catalogue.CurrentIndex(), 0);
    const CMapInfo& world = *catalogue.Current();
    EXPECT_EQ(world.m_strName, QStringLiteral("World"));
    EXPECT_EQ(FileBytes(catalogue.ImagePath(world)), FileBytes(ShippedWorldImage()));
    EXPECT_FALSE(QFileInfo::exists(dir + "/MapInfo.tdb"));

    ASSERT_TRUE(world.IsCalibrated());
    EXPECT_DOUBLE_EQ(world.ScaleX(), 2048.0 / 360.0);
    EXPECT_DOUBLE_EQ(world.ScaleY(), -1024.0 / 180.0);
    const struct {
        double latitude, longitude;
        QPoint pixel;
    } places[] = {{90, -180, {0, 0}}, {-90, 180, {2048, 1024}}, {0, 0, {1024, 512}}, {48.137, 11.575, {1089, 238}}};
    for (const auto& p : places) {
        QPoint pixel;
        ASSERT_TRUE(world.GeoToPixel(CPosition(p.longitude, p.latitude, 0), pixel));
        EXPECT_EQ(pixel, p.pixel) << p.latitude << " " << p.longitude;
        EXPECT_TRUE(world.Contains(pixel));
    }

    // The user's first save writes MapInfo.tdb, which still finds the installed image.
    QString error;
    ASSERT_TRUE(catalogue.Save(&error)) << error.toStdString();
    CMapCatalogue saved(dir);
    EXPECT_EQ(saved.Load().source, dir + "/MapInfo.tdb");
    ASSERT_EQ(saved.Count(), 1);
    EXPECT_EQ(FileBytes(saved.ImagePath(*saved.Current())), FileBytes(ShippedWorldImage()));

    // Installing again leaves what the user has alone.
    PutFile(dir + "/earth.jpg", "mine");
    EXPECT_TRUE(InstallWorldmap(dir, &error)) << error.toStdString();
    EXPECT_EQ(FileBytes(dir + "/earth.jpg"), QByteArray("mine"));
}

TEST(MapFile, StoredImagePathsAreFoundForTheCatalogueFolder)
{
    const QString folder = QStringLiteral("/home/u/Documents/Tervion");
    const struct {
        const char* stored;
        const char* found;
    } cases[] = {
        {"/srv/maps/alps.png", "/srv/maps/alps.png"},
        {"earth.jpg", "/home/u/Documents/Tervion/earth.jpg"},
        {"Maps/../alps.png", "/home/u/Documents/Tervion/alps.png"},
        {"\\My Documents\\Tervion\\Maps\\alps.png", "/home/u/Documents/Tervion/Maps/alps.png"},
        {"\\my documents\\tervion\\alps.png", "/home/u/Documents/Tervion/alps.png"},
        {"\\Storage Card\\Karten\\alps.png", "/home/u/Documents/Tervion/alps.png"},
        {"Maps\\alps.png", "/home/u/Documents/Tervion/Maps/alps.png"},
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ResolveImagePath(QString::fromLatin1(c.stored), folder).toStdString(), c.found) << c.stored;
}
