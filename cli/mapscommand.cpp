// tervion-cli maps: lists a map catalogue (MapInfo.tdb, Worldmap.tdb), adds maps and reference
// points to it and finds the map for a position, through the program's own code, so a script
// sees what the program would.
//
//   maps list FILE.tdb
//       one line per map, in catalogue order:
//       NAME <tab> PATH <tab> WIDTH <tab> HEIGHT <tab> yes|no (calibrated)
//       then per reference point, newest first: <tab> X <tab> Y <tab> LAT <tab> LON <tab> LABEL
//       degrees as the shortest text that reads back as the same number; in texts a backslash,
//       tab, line feed and carriage return are written as \\, \t, \n and \r.
//   maps add FILE.tdb IMAGE [NAME]
//       appends an uncalibrated map of the image (PNG, JPEG, GIF or BMP; its size read from its
//       header) under NAME, else its file name; a missing FILE.tdb is an empty catalogue. Prints
//       "Map N added." with N its index.
//   maps refpoint FILE.tdb MAP X Y LAT LON [LABEL]
//       adds a reference point at the front of the map's list, as the editor does; MAP is the
//       index from 0 or the name. A point that would leave the map with an unusable calibration is
//       refused. Prints the map's calibration state.
//   maps locate FILE.tdb LAT LON
//       NAME <tab> X <tab> Y: the map the automatic choice takes and the pixel there.
//
// Exit 0 on success, 1 when a file cannot be read or written, a map is not there, a point is
// refused or (locate) no calibrated map holds the position; nothing is written then. 2 for wrong
// arguments.
#include "cli/mapscommand.h"

#include <QDir>
#include <QFileInfo>
#include <QSize>
#include <QString>

#include <cmath>
#include <iostream>
#include <string>
#include <string_view>
#include <vector>

#include "base/numtext.h"
#include "cli/clitext.h"
#include "maps/imagesize.h"
#include "maps/mapcatalogue.h"
#include "maps/mapdb.h"
#include "maps/mapinfo.h"

namespace {

using clitext::Fail;
using clitext::Field;

using Usage = std::function<int(const std::string&)>;

bool Read(const QString& path, CMapList& maps, QString& why)
{
    QString error;
    if (ReadMapFile(path, maps, &error)) return true;
    why = path + QStringLiteral(": ") + error;
    return false;
}

int Save(const CMapList& maps, const QString& path)
{
    QString why;
    if (SaveMaps(maps, path, &why)) return 0;
    return Fail(path + QStringLiteral(": ") + why);
}

bool Degrees(std::string_view text, double& value)
{
    return tervion::ParseWholeDouble(text, value) && std::isfinite(value);
}

int List(const std::vector<std::string_view>& a)
{
    CMapList maps;
    QString why;
    if (!Read(clitext::Argument(a[0]), maps, why)) return Fail(why);
    std::string out;
    for (const CMapInfo& map : maps) {
        out += Field(map.m_strName) + '\t' + Field(map.m_strPath);
        out += tervion::Format("\t%d\t%d\t%s", map.m_nWidth, map.m_nHeight, map.IsCalibrated() ? "yes" : "no");
        for (const CPositionPair& pair : map.ReferencePoints()) {
            out += tervion::Format("\t%d\t%d\t", pair.m_point.x(), pair.m_point.y());
            out += tervion::ShortestDouble(pair.m_position.m_dLatitude) + '\t';
            out += tervion::ShortestDouble(pair.m_position.m_dLongitude) + '\t';
            out += Field(pair.m_strName);
        }
        out += '\n';
    }
    std::cout << out;
    std::cout.flush();
    return std::cout ? 0 : 1;
}

int Add(const std::vector<std::string_view>& a)
{
    const QString database = clitext::Argument(a[0]);
    const QString image = clitext::Argument(a[1]);
    CMapList maps;
    QString why;
    if (QFileInfo::exists(database) && !Read(database, maps, why)) return Fail(why);
    QSize size;
    if (!ReadImageSize(image, size, &why))
        return Fail(image + QStringLiteral(": Failed to load mapfile. ") + why);
    // The catalogue keeps the full path, as the program does.
    CMapInfo map = CMapInfo::ForImage(QFileInfo(image).absoluteFilePath(), size.width(), size.height());
    if (a.size() == 3) map.m_strName = clitext::Argument(a[2]);
    maps.push_back(std::move(map));
    if (const int failed = Save(maps, database)) return failed;
    std::cout << tervion::Format("Map %d added.\n", maps.size() - 1);
    return 0;
}

// MAP as an index from 0, else as a name; a name that several maps carry is refused.
int FindMap(const CMapList& maps, std::string_view arg, std::size_t& index, QString& why)
{
    int number = -1;
    if (tervion::ParseWholeInt(arg, number)) {
        if (number < 0 || static_cast<std::size_t>(number) >= maps.size()) {
            why = QStringLiteral("there is no map %1 (the catalogue holds %2)").arg(number).arg(maps.size());
            return 1;
        }
        index = static_cast<std::size_t>(number);
        return 0;
    }
    const QString name = clitext::Argument(arg);
    int found = 0;
    for (std::size_t i = 0; i < maps.size(); ++i) {
        if (maps[i].m_strName != name) continue;
        if (found++ == 0) index = i;
    }
    if (found == 1) return 0;
    why = found == 0 ? QStringLiteral("no map is named '%1'").arg(name)
                     : QStringLiteral("%1 maps are named '%2'; give the index").arg(found).arg(name);
    return 1;
}

int RefPoint(const std::vector<std::string_view>& a, const Usage& usage)
{
    int x = 0, y = 0;
    double lat = 0, lon = 0;
    if (!tervion::ParseWholeInt(a[2], x) || !tervion::ParseWholeInt(a[3], y))
        return usage("X and Y are whole pixel numbers");
    if (!Degrees(a[4], lat) || !Degrees(a[5], lon)) return usage("LAT and LON are decimal degrees");

    const QString database = clitext::Argument(a[0]);
    CMapList maps;
    QString why;
    if (!Read(database, maps, why)) return Fail(why);
    std::size_t index = 0;
    if (FindMap(maps, a[1], index, why) != 0) return Fail(database + QStringLiteral(": ") + why);

    CMapInfo& map = maps[index];
    CPositionPairList points = map.ReferencePoints();
    points.push_front(CPositionPair(a.size() == 7 ? clitext::Argument(a[6]) : QStringLiteral("Reference"),
                                    QPoint(x, y), CPosition(lon, lat, 0.0)));
    const QString fault = CMapInfo::CalibrationFault(points);
    if (!fault.isEmpty()) return Fail(QStringLiteral("%1: the point is refused: %2").arg(map.m_strName, fault));
    map.SetReferencePoints(std::move(points));
    if (const int failed = Save(maps, database)) return failed;
    std::cout << tervion::Format("Map %d: %d reference point(s), %s.\n", index, map.ReferencePoints().size(),
                                 map.IsCalibrated() ? "calibrated" : "not calibrated yet");
    return 0;
}

int Locate(const std::vector<std::string_view>& a, const Usage& usage)
{
    double lat = 0, lon = 0;
    if (!Degrees(a[1], lat) || !Degrees(a[2], lon)) return usage("LAT and LON are decimal degrees");
    CMapList maps;
    QString why;
    const QString database = clitext::Argument(a[0]);
    if (!Read(database, maps, why)) return Fail(why);
    const CPosition position(lon, lat, 0.0);
    // The program's choice: the same catalogue code, on a catalogue of this file alone.
    CMapCatalogue catalogue(QFileInfo(database).absolutePath());
    catalogue.Replace(std::move(maps), -1);
    const int chosen = catalogue.ChooseFor(position);
    if (chosen < 0)
        return Fail(database + QStringLiteral(": no calibrated map holds %1, %2")
                                   .arg(QString::fromStdString(tervion::ShortestDouble(lat)),
                                        QString::fromStdString(tervion::ShortestDouble(lon))));
    const CMapInfo& map = catalogue.Maps()[static_cast<std::size_t>(chosen)];
    QPoint pixel;
    map.GeoToPixel(position, pixel);
    std::cout << Field(map.m_strName) << tervion::Format("\t%d\t%d\n", pixel.x(), pixel.y());
    std::cout.flush();
    return std::cout ? 0 : 1;
}

} // namespace

int MapsCommand(const std::vector<std::string_view>& args, const Usage& usage)
{
    if (args.empty()) return usage("maps wants list, add, refpoint or locate");
    std::string_view sub = args[0];
    std::vector<std::string_view> rest(args.begin() + 1, args.end());
    if (!rest.empty() && rest[0].empty()) return usage("empty file name");
    if (sub == "list") return rest.size() == 1 ? List(rest) : usage("maps list wants one file");
    if (sub == "add") {
        if (rest.size() != 2 && rest.size() != 3) return usage("maps add wants FILE.tdb IMAGE [NAME]");
        if (rest[1].empty()) return usage("empty file name");
        return Add(rest);
    }
    if (sub == "refpoint")
        return rest.size() == 6 || rest.size() == 7
                   ? RefPoint(rest, usage)
                   : usage("maps refpoint wants FILE.tdb MAP X Y LAT LON [LABEL]");
    if (sub == "locate")
        return rest.size() == 3 ? Locate(rest, usage) : usage("maps locate wants FILE.tdb LAT LON");
    return usage("unknown maps command '" + std::string(sub) + "'");
}
