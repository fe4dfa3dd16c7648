// tervion-cli waypoints: lists a waypoint database, imports GPX and LOC files into it and exports
// it as GPX, through the program's own file code, so a script sees what the program would.
//
//   waypoints list FILE.wdb
//       one line per waypoint, head of the list first:
//       NAME <tab> LATITUDE <tab> LONGITUDE <tab> RADIUS <tab> DESCRIPTION
//       degrees with six decimals ("%.6f"), the radius in seconds of arc as the shortest text that
//       reads back as the same number ("1", "2.5"); in names and descriptions a backslash, tab,
//       line feed and carriage return are written as \\, \t, \n and \r.
//   waypoints import SOURCE.gpx|SOURCE.loc FILE.wdb
//       adds the file's waypoints at the head of FILE.wdb (a missing FILE.wdb is an empty one) and
//       prints "N waypoint(s) successfully imported."; FILE.wdb is written only when N is not 0.
//   waypoints export FILE.wdb TARGET.gpx
//       prints "N waypoints successfully exported."
//
// Exit 0 on success, 1 when a file cannot be read or written (nothing is written then), 2 for
// wrong arguments.
#include "cli/waypointscommand.h"

#include <QFileInfo>
#include <QString>

#include <functional>
#include <iostream>
#include <string>
#include <string_view>
#include <vector>

#include "base/numtext.h"
#include "waypoints/exchange.h"
#include "waypoints/waypoint.h"
#include "waypoints/waypointdb.h"

namespace {

QString Path(std::string_view arg)
{
    return QString::fromLocal8Bit(arg.data(), static_cast<qsizetype>(arg.size()));
}

// A message meant for a box, on one line: "failed to load file!\n\nLine 3: ..." reads as
// "failed to load file! Line 3: ...".
std::string OneLine(const QString& message)
{
    QString s = message;
    s.replace(QStringLiteral("\n\n"), QStringLiteral(" "));
    s.replace(u'\n', u' ');
    return s.toStdString();
}

int Fail(const QString& message)
{
    std::cerr << "tervion-cli: " << OneLine(message) << "\n";
    return 1;
}

std::string Field(const QString& text)
{
    std::string out;
    for (char c : text.toStdString()) {
        switch (c) {
        case '\\': out += "\\\\"; break;
        case '\t': out += "\\t"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        default: out += c;
        }
    }
    return out;
}

bool Read(const QString& path, CWaypointList& list, QString& why)
{
    QString error;
    if (ReadWaypointFile(path, list, &error)) return true;
    why = path + QStringLiteral(": ") + (error.isEmpty() ? QStringLiteral("cannot be read") : error);
    return false;
}

int List(const std::vector<std::string_view>& a)
{
    CWaypointList list;
    QString why;
    if (!Read(Path(a[0]), list, why)) return Fail(why);
    std::string out;
    for (const CWaypoint& w : list) {
        out += Field(w.m_strName);
        out += tervion::Format("\t%.6f\t%.6f\t", w.m_position.m_dLatitude, w.m_position.m_dLongitude);
        out += tervion::ShortestDouble(w.m_dRadius);
        out += '\t';
        out += Field(w.m_strDescription);
        out += '\n';
    }
    std::cout << out;
    std::cout.flush();
    return std::cout ? 0 : 1;
}

int Import(const std::vector<std::string_view>& a, const std::function<int(const std::string&)>& usage)
{
    const QString source = Path(a[0]);
    const QString database = Path(a[1]);
    const QString suffix = QFileInfo(source).suffix().toLower();
    WaypointFileType type;
    if (suffix == QLatin1StringView("gpx"))
        type = WaypointFileType::GPX;
    else if (suffix == QLatin1StringView("loc"))
        type = WaypointFileType::LOC;
    else
        return usage("the file to import ends in .gpx or .loc");

    CWaypointList list;
    QString why;
    if (QFileInfo::exists(database) && !Read(database, list, why)) return Fail(why);

    CImportResult result = ImportWaypoints(source, type, list);
    if (!result.error.isEmpty()) return Fail(source + QStringLiteral(": ") + result.error);
    if (result.count != 0 && !SaveWaypoints(list, database, &why))
        return Fail(database + QStringLiteral(": ") + (why.isEmpty() ? QStringLiteral("cannot be written") : why));
    std::cout << result.CountMessage().toStdString() << "\n";
    return 0;
}

int Export(const std::vector<std::string_view>& a)
{
    CWaypointList list;
    QString why;
    if (!Read(Path(a[0]), list, why)) return Fail(why);
    CExportResult result = ExportWaypoints(list, Path(a[1]));
    if (!result.ok) return Fail(result.error);
    std::cout << result.CountMessage().toStdString() << "\n";
    return 0;
}

} // namespace

int WaypointsCommand(const std::vector<std::string_view>& args, const std::function<int(const std::string&)>& usage)
{
    if (args.empty()) return usage("waypoints wants list, import or export");
    std::string_view sub = args[0];
    std::vector<std::string_view> rest(args.begin() + 1, args.end());
    for (std::string_view r : rest)
        if (r.empty()) return usage("empty file name");
    if (sub == "list") return rest.size() == 1 ? List(rest) : usage("waypoints list wants one file");
    if (sub == "import")
        return rest.size() == 2 ? Import(rest, usage) : usage("waypoints import wants two files");
    if (sub == "export") return rest.size() == 2 ? Export(rest) : usage("waypoints export wants two files");
    return usage("unknown waypoints command '" + std::string(sub) + "'");
}
