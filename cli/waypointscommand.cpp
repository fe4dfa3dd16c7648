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
//       prints "N waypoints successfully exported."; on standard error when TARGET is standard
//       output (/dev/stdout), so that the document stays whole. A FIFO or device is written into,
//       a folder or FILE.wdb itself is refused.
//
// Exit 0 on success, 1 when a file cannot be read or written (nothing is written then) or standard
// output cannot be written (the reason on standard error), 2 for wrong arguments.
//
// TERVION_LARGEST_DATABASE=BYTES lowers the database size limit, for tests; it is never raised.
#include "cli/waypointscommand.h"

#include <QFileInfo>
#include <QString>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <iostream>
#include <string>
#include <string_view>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

#include "base/numtext.h"
#include "cli/clitext.h"
#include "waypoints/exchange.h"
#include "waypoints/waypoint.h"
#include "waypoints/waypointdb.h"

namespace {

using clitext::Fail;
using clitext::Field;

// Standard output written directly, so that a failed write (a full disk, /dev/full) is told with
// its reason instead of ending in silence.
int Print(const std::string& text)
{
    const char* bytes = text.data();
    std::size_t left = text.size();
    while (left > 0) {
        const ssize_t n = ::write(STDOUT_FILENO, bytes, left);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            const int error = n < 0 ? errno : EIO;
            return Fail(QStringLiteral("standard output: ") + QString::fromLocal8Bit(std::strerror(error)));
        }
        bytes += n;
        left -= static_cast<std::size_t>(n);
    }
    return 0;
}

bool IsStandardOutput(const QString& path)
{
    struct stat out {
    }, target{};
    if (::fstat(STDOUT_FILENO, &out) != 0 ||
        ::stat(QFileInfo(path).filePath().toLocal8Bit().constData(), &target) != 0)
        return false;
    return out.st_dev == target.st_dev && out.st_ino == target.st_ino;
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
    if (!Read(clitext::Argument(a[0]), list, why)) return Fail(why);
    std::string out;
    for (const CWaypoint& w : list) {
        out += Field(w.m_strName);
        out += tervion::Format("\t%.6f\t%.6f\t", w.m_position.m_dLatitude, w.m_position.m_dLongitude);
        out += tervion::ShortestDouble(w.m_dRadius);
        out += '\t';
        out += Field(w.m_strDescription);
        out += '\n';
    }
    return Print(out);
}

int Import(const std::vector<std::string_view>& a, const std::function<int(const std::string&)>& usage)
{
    const QString source = clitext::Argument(a[0]);
    const QString database = clitext::Argument(a[1]);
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
    return Print(result.CountMessage().toStdString() + "\n");
}

int Export(const std::vector<std::string_view>& a)
{
    const QString database = clitext::Argument(a[0]);
    const QString target = clitext::Argument(a[1]);
    CWaypointList list;
    QString why;
    if (!Read(database, list, why)) return Fail(why);
    const bool toStandardOutput = IsStandardOutput(target);
    CExportResult result = ExportWaypoints(list, target, QString::fromLatin1(kExportWebAddress), {database});
    if (!result.ok) return Fail(result.error);
    if (toStandardOutput) {
        std::cerr << result.CountMessage().toStdString() << "\n";
        return 0;
    }
    return Print(result.CountMessage().toStdString() + "\n");
}

} // namespace

int WaypointsCommand(const std::vector<std::string_view>& args, const std::function<int(const std::string&)>& usage)
{
    if (args.empty()) return usage("waypoints wants list, import or export");
    if (const char* limit = std::getenv("TERVION_LARGEST_DATABASE")) SetLargestDatabase(std::atoll(limit));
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
