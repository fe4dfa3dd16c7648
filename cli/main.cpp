// tervion-cli: the headless companion. Reads NMEA logs and prints the GPS state, converts and
// formats coordinates, measures distances. Output formats are an interface: keep them stable.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <iostream>
#include <string>
#include <string_view>
#include <vector>

#include "base/numtext.h"
#include "cli/mapscommand.h"
#include "cli/statejson.h"
#include "cli/watchcommand.h"
#include "cli/waypointscommand.h"
#include "geo/distance.h"
#include "geo/position.h"
#include "nmea/linesplitter.h"
#include "nmea/parser.h"

namespace {

const char kUsage[] =
    "usage: tervion-cli state [--each] [--gps-only] [FILE]   (--gps-only: the GP talker alone)\n"
    "       tervion-cli format LAT LON FORMAT [SEPARATOR]   (FORMAT 1 DD.DDDDDD, 2 DDMM.MMMM, 3 DDMMSS.SS, 4 UTM)\n"
    "       tervion-cli utm LAT LON\n"
    "       tervion-cli fromutm ZONE EASTING NORTHING\n"
    "       tervion-cli distance LAT1 LON1 LAT2 LON2 [ALT1 ALT2]\n"
    "       tervion-cli length METRES SYSTEM                (SYSTEM 1 metric, 2 imperial, 3 nautic)\n"
    "       tervion-cli waypoints list FILE.wdb             (NAME LAT LON RADIUS DESCRIPTION, tab-separated)\n"
    "       tervion-cli waypoints import SOURCE.gpx|SOURCE.loc FILE.wdb\n"
    "       tervion-cli waypoints export FILE.wdb TARGET.gpx\n"
    "       tervion-cli maps list FILE.tdb                  (NAME PATH WIDTH HEIGHT yes|no, then per point X Y LAT\n"
    "                                                       LON LABEL, tab-separated)\n"
    "       tervion-cli maps add FILE.tdb IMAGE [NAME]\n"
    "       tervion-cli maps refpoint FILE.tdb MAP X Y LAT LON [LABEL]   (MAP: index from 0, or name)\n"
    "       tervion-cli maps locate FILE.tdb LAT LON        (NAME X Y of the map chosen for the position)\n"
    "       tervion-cli watch [--count N] [--baud N] SOURCE   (one JSON line per fix; SOURCE: FILE, DEVICE,\n"
    "                                                       gpsd://HOST[:PORT], tcp://HOST:PORT, udp://:PORT)\n";

int Usage(const std::string& why = {})
{
    if (!why.empty()) std::cerr << "tervion-cli: " << why << "\n";
    std::cerr << kUsage;
    return 2;
}

// A result that did not reach standard output (a full disk, a closed pipe) is a failure, said with
// the system's reason. error: errno just after the write that failed; once stdio has failed it
// drops what it held and later flushes succeed, so the reason has to be caught then.
int OutputFailed(int error)
{
    std::cerr << "tervion-cli: cannot write standard output";
    if (error != 0) std::cerr << ": " << std::strerror(error);
    std::cerr << "\n";
    return 1;
}

// Writes text to standard output; false, with errno the reason, when it did not get out.
bool Print(std::string_view text, bool flush = false)
{
    errno = 0;
    std::cout << text;
    if (flush) std::cout.flush();
    return static_cast<bool>(std::cout);
}

// After any command that succeeded: what stdio still holds must get out too.
int OutputFlushed(int result)
{
    if (result != 0) return result;
    errno = 0;
    const bool flushed = std::fflush(stdout) == 0;
    if (flushed && !std::ferror(stdout) && std::cout) return result;
    return OutputFailed(flushed ? 0 : errno);
}

bool Number(std::string_view text, double& value) { return tervion::ParseWholeDouble(text, value); }

// The command line names a coordinate format by its number, 1 to 4; anything else is refused.
bool ParseCoordFormat(std::string_view text, CoordFormat& format)
{
    int number = 0;
    if (!tervion::ParseWholeInt(text, number) || number < CF_DD_DDDDDD || number > CF_UTM) return false;
    format = static_cast<CoordFormat>(number);
    return true;
}

// A unit system by its lower-case name or its number, 1 to 3; anything else is refused.
bool ParseUnitSystem(std::string_view text, UnitSystem& system)
{
    int number = 0;
    if (text == "metric")
        number = US_METRIC;
    else if (text == "imperial")
        number = US_IMPERIAL;
    else if (text == "nautic")
        number = US_NAUTIC;
    else if (!tervion::ParseWholeInt(text, number))
        return false;
    if (number < US_METRIC || number > US_NAUTIC) return false;
    system = static_cast<UnitSystem>(number);
    return true;
}

int State(const std::vector<std::string_view>& args)
{
    bool each = false;
    bool gpsOnly = false; // the program's "All Satellite Systems" off
    const char* file = nullptr;
    for (std::string_view a : args) {
        if (a == "--each")
            each = true;
        else if (a == "--gps-only")
            gpsOnly = true;
        else if (!file && (a == "-" || a.empty() || a[0] != '-'))
            file = a.data();
        else
            return Usage("unexpected argument '" + std::string(a) + "'");
    }

    std::ifstream in;
    std::istream* source = &std::cin;
    if (file && std::string_view(file) != "-") {
        in.open(file, std::ios::binary);
        if (!in) {
            std::cerr << "tervion-cli: cannot read " << file << ": " << std::strerror(errno) << "\n";
            return 1;
        }
        source = &in;
    }

    CNMEAParser parser;
    parser.m_bAllSystems = !gpsOnly;
    CLineCounts counts;
    CLineSplitter splitter;
    std::string each_out;
    int outputError = -1; // errno of the first failed write; -1 while every one got out
    auto feed = [&](std::string_view line) {
        int type = parser.ParseLine(line);
        counts.Count(type);
        if (each && outputError < 0) {
            each_out += tervion::Format("%d\n", type);
            if (each_out.size() > 1 << 16) {
                if (!Print(each_out)) outputError = errno;
                each_out.clear();
            }
        }
    };
    // Large blocks, their lines handed on in place: memory stays the same at any size of input.
    std::vector<char> buffer(1 << 16);
    std::string_view line;
    while (*source && outputError < 0) {
        source->read(buffer.data(), static_cast<std::streamsize>(buffer.size()));
        splitter.Feed(buffer.data(), static_cast<std::size_t>(source->gcount()));
        while (splitter.Next(line)) feed(line);
    }
    if (source->bad()) {
        std::cerr << "tervion-cli: cannot read " << (file ? file : "standard input") << "\n";
        return 1;
    }
    // A last line without its line feed is still a line.
    std::string rest = splitter.TakeRest();
    if (!rest.empty()) feed(rest);

    if (outputError >= 0) return OutputFailed(outputError);
    if (!Print(each ? each_out : StateToJson(parser, counts) + "\n", true)) return OutputFailed(errno);
    return 0;
}

int FormatCommand(const std::vector<std::string_view>& a)
{
    if (a.size() != 3 && a.size() != 4) return Usage();
    double lat = 0, lon = 0;
    CoordFormat format = CF_DD_DDDDDD;
    if (!Number(a[0], lat) || !Number(a[1], lon)) return Usage("LAT and LON are decimal degrees");
    if (!ParseCoordFormat(a[2], format)) return Usage("FORMAT is 1, 2, 3 or 4");
    std::string out;
    CPosition(lon, lat, 0.0).Format(out, a.size() == 4 ? a[3] : std::string_view(" : "), format);
    std::cout << out << "\n";
    return 0;
}

int UtmCommand(const std::vector<std::string_view>& a)
{
    if (a.size() != 2) return Usage();
    double lat = 0, lon = 0;
    if (!Number(a[0], lat) || !Number(a[1], lon)) return Usage("LAT and LON are decimal degrees");
    double northing = 0, easting = 0;
    std::string zone;
    CPosition(lon, lat, 0.0).ToUTM(northing, easting, zone);
    std::cout << tervion::Format("%.4f %.4f %s\n", easting, northing, zone);
    return 0;
}

int FromUtmCommand(const std::vector<std::string_view>& a)
{
    if (a.size() != 3) return Usage();
    double easting = 0, northing = 0;
    if (!Number(a[1], easting) || !Number(a[2], northing)) return Usage("EASTING and NORTHING are metres");
    CPosition p;
    if (!p.FromUTM(northing, easting, a[0])) return Usage("ZONE is a zone number and band letter, such as 32U");
    std::cout << tervion::Format("%.9f %.9f\n", p.m_dLatitude, p.m_dLongitude);
    return 0;
}

int DistanceCommand(const std::vector<std::string_view>& a)
{
    if (a.size() != 4 && a.size() != 6) return Usage();
    double v[6] = {0, 0, 0, 0, 0, 0};
    for (std::size_t i = 0; i < a.size(); ++i)
        if (!Number(a[i], v[i])) return Usage("'" + std::string(a[i]) + "' is not a number");
    CPosition p1(v[1], v[0], v[4]), p2(v[3], v[2], v[5]);
    std::cout << tervion::Format("%.4f\n", p1.DistanceTo(p2));
    return 0;
}

int LengthCommand(const std::vector<std::string_view>& a)
{
    if (a.size() != 2) return Usage();
    double metres = 0;
    if (!Number(a[0], metres)) return Usage("METRES is a number");
    UnitSystem system = US_METRIC;
    if (!ParseUnitSystem(a[1], system)) return Usage("SYSTEM is 1 (metric), 2 (imperial) or 3 (nautic)");
    std::string out;
    CDistance(metres).Format(out, system);
    std::cout << out << "\n";
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2) return Usage();
    std::string_view command = argv[1];
    std::vector<std::string_view> args(argv + 2, argv + argc);
    if (command == "state") return OutputFlushed(State(args));
    if (command == "format") return OutputFlushed(FormatCommand(args));
    if (command == "utm") return OutputFlushed(UtmCommand(args));
    if (command == "fromutm") return OutputFlushed(FromUtmCommand(args));
    if (command == "distance") return OutputFlushed(DistanceCommand(args));
    if (command == "length") return OutputFlushed(LengthCommand(args));
    if (command == "waypoints")
        return OutputFlushed(WaypointsCommand(args, [](const std::string& why) { return Usage(why); }));
    if (command == "maps")
        return OutputFlushed(MapsCommand(args, [](const std::string& why) { return Usage(why); }));
    if (command == "watch")
        return OutputFlushed(WatchCommand(args, [](const std::string& why) { return Usage(why); }));
    if (command == "--help" || command == "-h" || command == "help") {
        std::cout << kUsage;
        return 0;
    }
    return Usage("unknown command '" + std::string(command) + "'");
}
