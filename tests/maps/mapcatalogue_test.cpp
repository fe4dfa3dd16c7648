// The catalogue's current map, the edits of the dialogs and the automatic choice of a map.
#include <gtest/gtest.h>

#include "maps/mapcatalogue.h"
#include "platform/paths.h"

namespace {

CPositionPair Pair(int x, int y, double latitude, double longitude)
{
    return CPositionPair(QStringLiteral("p"), QPoint(x, y), CPosition(longitude, latitude, 0.0));
}

// A map of 1000 x 1000 pixels with its top-left corner at (north, west) and the given scale x in
// pixels per degree (negative for an image mirrored left to right); scale y is -|scale x|.
CMapInfo Map(const char* name, double north, double west, double scaleX)
{
    CMapInfo map = CMapInfo::ForImage(QStringLiteral("/maps/%1.png").arg(QLatin1String(name)), 1000, 1000);
    map.m_strName = QString::fromLatin1(name);
    const double span = 1000.0 / std::abs(scaleX);
    if (scaleX > 0)
        map.SetReferencePoints({Pair(1000, 1000, north - span, west + span), Pair(0, 0, north, west)});
    else
        map.SetReferencePoints({Pair(0, 1000, north - span, west + span), Pair(1000, 0, north, west)});
    return map;
}

CMapInfo Uncalibrated(const char* name)
{
    CMapInfo map = CMapInfo::ForImage(QStringLiteral("/maps/%1.png").arg(QLatin1String(name)), 1000, 1000);
    return map;
}

const CPosition kMunich(11.575, 48.137, 0.0);

class Catalogue : public testing::Test {
protected:
    // Entries in order; the first becomes current.
    void Fill(CMapList maps)
    {
        for (CMapInfo& map : maps) m_catalogue.Append(std::move(map));
        m_catalogue.SetCurrent(0);
    }
    std::string CurrentName() const
    {
        return m_catalogue.Current() ? m_catalogue.Current()->m_strName.toStdString() : "(none)";
    }

    CMapCatalogue m_catalogue{platform::DataDir()};
};

} // namespace

TEST_F(Catalogue, TheMostDetailedMapHoldingThePositionIsChosen)
{
    const struct {
        const char* what;
        CMapList maps;
        int chosen;
    } cases[] = {
        {"scale 1000 and -4000: the absolute value counts",
         {Map("coarse", 49, 11, 1000), Map("mirrored", 48.2, 11.5, -4000)},
         1},
        {"equal absolute scales: the one listed first",
         {Map("first", 49, 11, 1000), Map("second", 48.5, 11.2, -1000)},
         0},
        {"uncalibrated maps and maps elsewhere take no part",
         {Uncalibrated("blank"), Map("elsewhere", 10, 10, 9000), Map("world", 90, -180, 1000.0 / 360)},
         2},
        {"no map holds it", {Map("elsewhere", 10, 10, 9000), Uncalibrated("blank")}, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        CMapCatalogue catalogue(platform::DataDir());
        for (const CMapInfo& map : c.maps) catalogue.Append(map);
        EXPECT_EQ(catalogue.ChooseFor(kMunich), c.chosen);
    }
}

TEST_F(Catalogue, AutoSelectChoosesAtTheFirstUpdateAndEveryFifthAfterTheLastChoice)
{
    Fill({Map("world", 90, -180, 1000.0 / 360), Map("city", 48.2, 11.5, 8000)});
    // Update n (from 1) chooses when the counter before it is a multiple of five.
    for (int update = 1; update <= 11; ++update) {
        SCOPED_TRACE(update);
        m_catalogue.SetCurrent(0); // the user looked at the world map meanwhile
        const bool chooses = update == 1 || update == 6 || update == 11;
        EXPECT_EQ(m_catalogue.UpdatePosition(kMunich, false, true), chooses);
        EXPECT_EQ(CurrentName(), chooses ? "city" : "world");
    }
    // With auto select off nothing is chosen and the counter stands still.
    const int counter = m_catalogue.AutoSelectCounter();
    m_catalogue.SetCurrent(0);
    EXPECT_FALSE(m_catalogue.UpdatePosition(kMunich, false, false));
    EXPECT_EQ(m_catalogue.AutoSelectCounter(), counter);
    EXPECT_EQ(CurrentName(), "world");
}

TEST_F(Catalogue, LeavingTheMapWhileTrackingChoosesAtOnce)
{
    Fill({Map("city", 48.2, 11.5, 8000), Map("region", 49, 11, 1000), Map("world", 90, -180, 1000.0 / 360)});
    const CPosition outsideCity(11.9, 48.3, 0.0); // on the region map only
    const CPosition nowhere(-170.0, 0.0, 0.0);    // on the world map only

    // Without tracking and auto select, leaving the map changes nothing.
    EXPECT_FALSE(m_catalogue.UpdatePosition(outsideCity, false, false));
    EXPECT_EQ(CurrentName(), "city");
    EXPECT_EQ(m_catalogue.AutoSelectCounter(), 0);

    EXPECT_TRUE(m_catalogue.UpdatePosition(outsideCity, true, false));
    EXPECT_EQ(CurrentName(), "region");
    EXPECT_EQ(m_catalogue.AutoSelectCounter(), 1);
    EXPECT_TRUE(m_catalogue.UpdatePosition(nowhere, true, true));
    EXPECT_EQ(CurrentName(), "world");
    EXPECT_EQ(m_catalogue.AutoSelectCounter(), 1); // a choice on leaving restarts the count
    // Still inside while tracking, auto select counts on.
    EXPECT_FALSE(m_catalogue.UpdatePosition(nowhere, true, true));
    EXPECT_EQ(m_catalogue.AutoSelectCounter(), 2);

    // Outside every map: the current one stays.
    m_catalogue.SetCurrent(0);
    EXPECT_FALSE(m_catalogue.UpdatePosition(CPosition(181.0, 0.0, 0.0), true, true));
    EXPECT_EQ(CurrentName(), "city");

    // An uncalibrated current map, or none, chooses nothing.
    const int blank = m_catalogue.Append(Uncalibrated("blank"));
    EXPECT_FALSE(m_catalogue.UpdatePosition(nowhere, true, true));
    EXPECT_EQ(m_catalogue.CurrentIndex(), blank);
    m_catalogue.SetCurrent(-1);
    EXPECT_FALSE(m_catalogue.UpdatePosition(nowhere, true, true));
    EXPECT_EQ(m_catalogue.Current(), nullptr);
}

TEST_F(Catalogue, SelectMapOkKeepsTheCurrentEntryWhereverItWent)
{
    Fill({Map("a", 49, 11, 1000), Map("b", 48.5, 11.2, 2000), Map("c", 48.2, 11.5, 4000)});
    ASSERT_TRUE(m_catalogue.SetCurrent(1));

    // No row chosen, an entry before the current one removed and the current one renamed: it
    // stays current, and its image need not be loaded again.
    CMapList edited = m_catalogue.Maps();
    edited.erase(edited.begin());
    edited[0].m_strName = QStringLiteral("b renamed");
    EXPECT_FALSE(m_catalogue.Replace(edited, -1));
    EXPECT_EQ(CurrentName(), "b renamed");
    EXPECT_EQ(m_catalogue.Count(), 2);

    // Its image file changed: the view has to load it.
    edited = m_catalogue.Maps();
    edited[0].m_strPath = QStringLiteral("/maps/other.png");
    EXPECT_TRUE(m_catalogue.Replace(edited, -1));
    EXPECT_EQ(m_catalogue.CurrentIndex(), 0);

    // The current one removed: the first entry.
    ASSERT_TRUE(m_catalogue.SetCurrent(1));
    edited = m_catalogue.Maps();
    edited.pop_back();
    edited.push_back(Map("new in no catalogue", 1, 1, 1));
    EXPECT_TRUE(m_catalogue.Replace(edited, -1));
    EXPECT_EQ(CurrentName(), "b renamed");

    // A row chosen is loaded even when it is the current one.
    EXPECT_TRUE(m_catalogue.Replace(m_catalogue.Maps(), 0));
    EXPECT_EQ(m_catalogue.CurrentIndex(), 0);
    EXPECT_TRUE(m_catalogue.Replace(m_catalogue.Maps(), 1));
    EXPECT_EQ(CurrentName(), "new in no catalogue");

    // Everything removed: none.
    EXPECT_TRUE(m_catalogue.Replace({}, -1));
    EXPECT_EQ(m_catalogue.Current(), nullptr);
    EXPECT_FALSE(m_catalogue.Replace({}, -1));
}

TEST_F(Catalogue, AddedMapsBecomeCurrentAndBadCalibrationsAreRefused)
{
    Fill({Map("a", 49, 11, 1000)});
    const int added = m_catalogue.Append(CMapInfo::ForImage(QStringLiteral("/m/new.jpg"), 640, 480));
    EXPECT_EQ(added, 1);
    EXPECT_EQ(CurrentName(), "new.jpg");
    EXPECT_FALSE(m_catalogue.Current()->IsCalibrated());

    QString fault;
    EXPECT_FALSE(m_catalogue.SetReferencePoints(added, {Pair(10, 20, 48, 11), Pair(10, 90, 47, 12)}, &fault));
    EXPECT_EQ(fault, QStringLiteral("The first and the last reference point have the same x."));
    EXPECT_TRUE(m_catalogue.Current()->ReferencePoints().empty()); // the previous points stay

    fault.clear();
    EXPECT_TRUE(m_catalogue.SetReferencePoints(added, {Pair(640, 480, 47, 12), Pair(0, 0, 48, 11)}, &fault));
    EXPECT_TRUE(fault.isEmpty());
    EXPECT_TRUE(m_catalogue.Current()->IsCalibrated());
    EXPECT_FALSE(m_catalogue.SetReferencePoints(5, {}, &fault));

    // What was added is in the next save.
    QString error;
    ASSERT_TRUE(m_catalogue.Save(&error)) << error.toStdString();
    CMapList saved;
    ASSERT_TRUE(ReadMapFile(m_catalogue.DatabasePath(), saved, &error));
    ASSERT_EQ(saved.size(), 2u);
    EXPECT_TRUE(saved[1].IsCalibrated());
    EXPECT_EQ(saved[1].m_strPath, QStringLiteral("/m/new.jpg"));
}
