// The layers keep their shape: every library links exactly the libraries its arrows name, every
// project include follows an arrow, a core library includes no Qt module that draws, and the
// companion program loads Qt Core and nothing more.
//
// The arrows below are the house plan (HACKING.md); the build writes the manifest of what each
// library is made of and links.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "support/testdata.h"

namespace fs = std::filesystem;

namespace {

using Names = std::set<std::string>;

// What the plan allows one library. The arrows are compared exactly with what it links, but its
// includes may use whatever Reach() finds behind them. An empty qt set allows no Qt header at all.
struct Layer {
    Names arrows; // the project libraries it may link directly
    Names qt;     // the Qt modules its files may include; "*" for any
};

// Direct arrows only; what a library may include is everything it reaches through them.
const std::map<std::string, Layer>& Plan()
{
    // Built once, on the first call, and handed out by reference. Callers compare an iterator from
    // one call with end() from another, which works only because both belong to this same map.
    static const std::map<std::string, Layer> plan = {
        {"tervion_base", {{}, {}}},
        {"tervion_geo", {{"tervion_base"}, {}}},
        {"tervion_nmea", {{"tervion_geo"}, {}}},
        {"tervion_cli", {{"tervion_nmea"}, {}}},
        {"tervion_platform", {{"tervion_base"}, {"QtCore"}}},
        {"tervion_consumers", {{}, {}}},
        {"tervion_link", {{"tervion_consumers", "tervion_nmea", "tervion_platform"}, {"QtCore"}}},
        {"tervion_waypoints", {{"tervion_consumers", "tervion_nmea", "tervion_platform"}, {"QtCore"}}},
        {"tervion_maps", {{"tervion_nmea", "tervion_platform"}, {"QtCore"}}},
        {"tervion_instruments", {{"tervion_geo"}, {}}},
        {"tervion_shell", {{"tervion_base"}, {"QtCore"}}},
        {"tervion-cli", {{"tervion_cli", "tervion_waypoints", "tervion_maps", "tervion_link"}, {"QtCore"}}},
        // The user interface.
        {"tervion_platform_ui", {{"tervion_platform"}, {"*"}}},
        {"tervion_link_serial", {{"tervion_link"}, {"QtCore", "QtSerialPort"}}},
        {"tervion_link_ui", {{"tervion_link", "tervion_platform_ui"}, {"*"}}},
        {"tervion_waypoints_ui", {{"tervion_waypoints", "tervion_platform_ui"}, {"*"}}},
        {"tervion_instruments_ui",
         {{"tervion_instruments", "tervion_consumers", "tervion_nmea", "tervion_platform_ui"}, {"*"}}},
        {"tervion_pages_ui", {{"tervion_consumers", "tervion_nmea", "tervion_platform_ui"}, {"*"}}},
        {"tervion_maps_ui",
         {{"tervion_maps", "tervion_waypoints", "tervion_consumers", "tervion_platform_ui"}, {"*"}}},
        {"tervion_shell_ui",
         {{"tervion_shell", "tervion_instruments_ui", "tervion_pages_ui", "tervion_maps_ui",
           "tervion_waypoints_ui", "tervion_link_ui", "tervion_link_serial", "tervion_platform_ui"},
          {"*"}}},
        {"tervion", {{"tervion_shell_ui"}, {"*"}}},
    };
    return plan;
}

// What the build says of one library. The sources are canonical paths, so the same file compares
// equal however it was spelled; the links hold project libraries only.
struct Target {
    std::vector<fs::path> sources;
    Names links;
};

// Splits at tabs and drops empty fields, so a line ending in a tab or holding two in a row gives
// no empty names. A blank line gives an empty list.
std::vector<std::string> Split(const std::string& line)
{
    std::vector<std::string> parts;
    std::stringstream in(line);
    std::string part;
    while (std::getline(in, part, '\t'))
        if (!part.empty()) parts.push_back(part);
    return parts;
}

bool Generated(const fs::path& p)
{
    // The closing slash keeps a neighbour with a longer name out: a file in /src/build-old does
    // not begin with "/src/build/".
    const std::string build = fs::weakly_canonical(TERVION_BINARY_DIR).string() + "/";
    return fs::weakly_canonical(p).string().rfind(build, 0) == 0;
}

// Reads the manifest line by line. A "target" line selects a library and the lines after it fill
// that library in, so the order of lines matters; lines before the first target are passed over. A
// manifest that cannot be opened gives an empty map.
std::map<std::string, Target> ReadManifest()
{
    std::map<std::string, Target> targets;
    std::ifstream in(TERVION_LAYER_MANIFEST);
    std::string line;
    // Points into the map. That is sound because inserting into a std::map does not move the
    // entries already there.
    Target* current = nullptr;
    while (std::getline(in, line)) {
        std::vector<std::string> parts = Split(line);
        if (parts.empty()) continue;
        const std::string kind = parts[0];
        parts.erase(parts.begin());
        if (kind == "target" && !parts.empty()) {
            // A name seen before continues its existing entry instead of starting a new one.
            current = &targets[parts[0]];
        } else if (current && kind == "sources") {
            for (const std::string& s : parts) {
                fs::path p(s);
                if (p.is_relative()) p = testdata::SourceDir() / p;
                // Only the project's own C++ files; generated and resource files are not layers.
                const std::string ext = p.extension().string();
                // The existence check must come before canonical() below, which throws for a
                // missing file.
                if ((ext != ".cpp" && ext != ".h") || !fs::exists(p) || Generated(p)) continue;
                current->sources.push_back(fs::canonical(p));
            }
        } else if (current && (kind == "links" || kind == "interface")) {
            // Both kinds of line feed one set, so a library named in each counts once. Names
            // without the project's prefix, such as system libraries, are left out because the
            // plan does not list them.
            for (const std::string& s : parts)
                if (s.rfind("tervion", 0) == 0) current->links.insert(s);
        }
    }
    return targets;
}

// Everything a library reaches through its arrows, itself included.
Names Reach(const std::string& name)
{
    // Doubles as the result and as the guard against repeats: a library reached by two ways is
    // expanded once, and a circle of arrows would still end. For tervion_nmea the result is
    // itself, tervion_geo and tervion_base.
    Names seen;
    std::vector<std::string> todo{name};
    while (!todo.empty()) {
        const std::string n = todo.back();
        todo.pop_back();
        if (!seen.insert(n).second) continue;
        // A name the plan does not know stays in the result but leads nowhere.
        auto it = Plan().find(n);
        if (it != Plan().end())
            for (const std::string& a : it->second.arrows) todo.push_back(a);
    }
    return seen;
}

// One include line of a file. The brackets decide how it is checked: angled ones as possible Qt
// headers, quoted ones as project headers.
struct Include {
    std::string name;
    bool angled;
    int line;
};

std::vector<Include> Includes(const fs::path& file)
{
    // Spaces around the # are allowed, but nothing else may stand before it, so an include behind
    // // does not match. From "#include <QtCore/QString>" the groups are "<" and "QtCore/QString".
    static const std::regex include(R"(^\s*#\s*include\s*([<"])([^>"]+)[>"])");
    std::vector<Include> found;
    std::ifstream in(file);
    std::string line;
    int number = 0;
    while (std::getline(in, line)) {
        // Counted before the match, so the first line is 1, as editors show it.
        ++number;
        std::smatch m;
        if (std::regex_search(line, m, include)) found.push_back({m[2].str(), m[1].str() == "<", number});
    }
    return found;
}

// The folder of Qt's headers (the one holding QtCore/).
fs::path QtRoot()
{
    // The list is separated by bars, and the first folder that holds QtCore wins. An empty path
    // means none did.
    std::stringstream dirs(TERVION_QT_INCLUDES);
    std::string dir;
    while (std::getline(dirs, dir, '|'))
        if (fs::is_directory(fs::path(dir) / "QtCore")) return dir;
    return {};
}

// The Qt module of an angled include, empty when it is not Qt's.
std::string QtModule(const std::string& header, const fs::path& root)
{
    const auto slash = header.find('/');
    if (slash != std::string::npos) {
        const std::string module = header.substr(0, slash);
        return module.rfind("Qt", 0) == 0 && fs::is_directory(root / module) ? module : std::string();
    }
    if (header.empty() || header[0] != 'Q') return {};
    // A bare name such as QString says nothing of its module, so the module folders are searched
    // for a header of that name. The iterator throws on a folder that does not exist, so the
    // caller must make sure of the root first.
    for (const auto& entry : fs::directory_iterator(root))
        if (entry.is_directory() && fs::exists(entry.path() / header)) return entry.path().filename().string();
    return {};
}

std::string Relative(const fs::path& p)
{
    return fs::relative(p, fs::canonical(testdata::SourceDir())).string();
}

TEST(Layers, EveryLibraryLinksExactlyItsArrows)
{
    const std::map<std::string, Target> targets = ReadManifest();
    ASSERT_FALSE(targets.empty()) << "no manifest at " << TERVION_LAYER_MANIFEST;
    for (const auto& [name, target] : targets) {
        auto it = Plan().find(name);
        // Must stop the test here, since the next line reads through the iterator.
        ASSERT_NE(it, Plan().end()) << name << " is a library the plan does not know: give it its arrows";
        // The sets must be equal, so a link without an arrow fails and so does an arrow the build
        // does not use.
        EXPECT_EQ(target.links, it->second.arrows) << name;
    }
}

TEST(Layers, EveryIncludeFollowsAnArrow)
{
    const std::map<std::string, Target> targets = ReadManifest();
    const fs::path qtRoot = QtRoot();
    ASSERT_FALSE(qtRoot.empty()) << "Qt's headers not found in " << TERVION_QT_INCLUDES;

    // Which library each project file belongs to.
    std::map<fs::path, std::string> owner;
    // Filled for all libraries before the first include is checked, because a header may belong to
    // a library that comes later in the map.
    for (const auto& [name, target] : targets)
        for (const fs::path& file : target.sources) owner[file] = name;

    const fs::path source = fs::canonical(testdata::SourceDir());
    int checked = 0;
    for (const auto& [name, target] : targets) {
        const Names reach = Reach(name);
        // at() throws for a library missing from the plan, which fails this test too.
        const Names& qt = Plan().at(name).qt;
        for (const fs::path& file : target.sources) {
            for (const Include& inc : Includes(file)) {
                const std::string where = Relative(file) + ":" + std::to_string(inc.line) + " includes " + inc.name;
                if (inc.angled) {
                    const std::string module = QtModule(inc.name, qtRoot);
                    if (!module.empty() && !qt.contains("*")) {
                        EXPECT_TRUE(qt.contains(module)) << where << ": " << name << " may not use " << module;
                    }
                    continue;
                }
                // Project includes are written from the source folder, so "geo/units.h" is looked
                // up directly below it.
                const fs::path header = source / inc.name;
                if (!fs::exists(header)) continue; // a file of the same folder named without its folder
                auto found = owner.find(fs::canonical(header));
                ASSERT_NE(found, owner.end()) << where << ": a header of no library";
                // The reach includes the library itself, so its own headers pass.
                EXPECT_TRUE(reach.contains(found->second))
                    << where << ": " << name << " has no arrow to " << found->second;
                ++checked;
            }
        }
    }
    EXPECT_GT(checked, 100); // the manifest really listed the project's files
}

TEST(Layers, TheCompanionLoadsQtCoreAndNothingMore)
{
    if (!testdata::OnPath("readelf")) GTEST_SKIP() << "readelf is not installed";
    // The dynamic section names only what the program links directly, not what those libraries
    // load in turn. The quotes allow spaces in the path.
    const std::string command = std::string("readelf -d '") + TERVION_CLI + "'";
    // Owning the pipe closes it with pclose() on every way out, also when an assertion ends the
    // test early.
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
    ASSERT_TRUE(pipe);
    Names qt;
    char buffer[512];
    while (fgets(buffer, sizeof buffer, pipe.get())) {
        // A line ending in "[libQt6Core.so.6]" gives "libQt6Core"; libraries that are not Qt's do
        // not match.
        static const std::regex needed(R"(\(NEEDED\).*\[(libQt6[A-Za-z]+)\.so)");
        std::cmatch m;
        if (std::regex_search(buffer, m, needed)) qt.insert(m[1].str());
    }
    // If readelf printed nothing, the set is empty and the test fails instead of passing
    // unnoticed.
    EXPECT_EQ(qt, Names{"libQt6Core"});
}

} // namespace
