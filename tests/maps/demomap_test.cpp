// The demo's own map (resources/demo, made by scripts/make-demo-map): its catalogue reads back
// calibrated, names the image beside it at its real size, and holds every fix of the demo trip,
// so that the marker never leaves the map while the demo runs.
#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QTemporaryDir>

#include <sstream>
#include <string>

#include "maps/imagesize.h"
#include "maps/mapcatalogue.h"
#include "maps/mapdb.h"
#include "nmea/parser.h"
#include "support/testdata.h"

namespace {

QString DemoDir() { return QString::fromStdString((testdata::SourceDir() / "resources" / "demo").string()); }

TEST(DemoMap, ItsCatalogueIsCalibratedAndNamesTheImageBesideIt)
{
    CMapList maps;
    QString error;
    ASSERT_TRUE(ReadMapFile(QDir(DemoDir()).filePath("Demomap.tdb"), maps, &error)) << error.toStdString();
    ASSERT_EQ(maps.size(), 1u);
    const CMapInfo& map = maps[0];
    EXPECT_TRUE(map.IsCalibrated());
    EXPECT_GT(map.ScaleX(), 0.0);
    EXPECT_LT(map.ScaleY(), 0.0); // north up
    // Stored by its file name, so it is found wherever the demo's data folder is.
    EXPECT_EQ(map.m_strPath, "demomap.png");
    const QString image = ResolveImagePath(map.m_strPath, DemoDir());
    ASSERT_TRUE(QFileInfo::exists(image)) << image.toStdString();
    QSize size;
    ASSERT_TRUE(ReadImageSize(image, size, &error)) << error.toStdString();
    EXPECT_EQ(size, QSize(map.m_nWidth, map.m_nHeight));
    // Small enough to ship in the repository and load at once.
    EXPECT_LT(QFileInfo(image).size(), 300 * 1024);
    // And the image decodes (the Map page reads it with Qt's readers).
    EXPECT_FALSE(QImage(image).isNull());
}

TEST(DemoMap, HoldsEveryFixOfTheDemoTrip)
{
    CMapList maps;
    ASSERT_TRUE(ReadMapFile(QDir(DemoDir()).filePath("Demomap.tdb"), maps, nullptr));
    ASSERT_EQ(maps.size(), 1u);
    const CMapInfo& map = maps[0];

    std::istringstream trip(testdata::ReadFile(testdata::SourceDir() / "resources" / "demo" / "trip.nmea"));
    CNMEAParser parser;
    int fixes = 0;
    QPoint least(map.m_nWidth, map.m_nHeight), most(0, 0);
    for (std::string line; std::getline(trip, line);) {
        if (parser.ParseLine(line) != 0 || parser.m_gga.m_nQuality <= 0) continue;
        ++fixes;
        const CPosition& position = parser.m_gga.m_position;
        QPoint pixel;
        ASSERT_TRUE(map.GeoToPixel(position, pixel));
        ASSERT_TRUE(map.ContainsPosition(position))
            << position.m_dLatitude << " " << position.m_dLongitude << " at " << pixel.x() << ", " << pixel.y();
        least = QPoint(std::min(least.x(), pixel.x()), std::min(least.y(), pixel.y()));
        most = QPoint(std::max(most.x(), pixel.x()), std::max(most.y(), pixel.y()));
    }
    EXPECT_GT(fixes, 1000);
    // The trip fills the map rather than a corner of it, with a margin all round.
    EXPECT_GT(least.x(), 20);
    EXPECT_GT(least.y(), 20);
    EXPECT_LT(most.x(), map.m_nWidth - 20);
    EXPECT_LT(most.y(), map.m_nHeight - 20);
    EXPECT_GT(most.x() - least.x(), map.m_nWidth / 2);
    EXPECT_GT(most.y() - least.y(), map.m_nHeight / 2);
}

// What --demo does with its temporary data folder: the Map page then opens on the demo map, its
// image found beside the catalogue, with the trip's start on it.
TEST(DemoMap, InstalledAsTheDemoFoldersCatalogueItIsTheCurrentMap)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString data = dir.filePath("Tervion");
    QString error;
    ASSERT_TRUE(InstallDemoMap(data, &error)) << error.toStdString();
    CMapCatalogue catalogue(data);
    catalogue.Load();
    const CMapInfo* current = catalogue.Current();
    ASSERT_NE(current, nullptr);
    EXPECT_EQ(current->m_strPath, "demomap.png");
    EXPECT_TRUE(current->IsCalibrated());
    EXPECT_FALSE(QImage(catalogue.ImagePath(*current)).isNull());

    std::istringstream trip(testdata::ReadFile(testdata::SourceDir() / "resources" / "demo" / "trip.nmea"));
    CNMEAParser parser;
    for (std::string line; std::getline(trip, line);)
        if (parser.ParseLine(line) == 0 && parser.m_gga.m_nQuality > 0) break;
    ASSERT_GT(parser.m_gga.m_nQuality, 0);
    EXPECT_TRUE(current->ContainsPosition(parser.m_gga.m_position));
}

} // namespace
