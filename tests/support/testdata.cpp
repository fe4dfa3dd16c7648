/*
 * Finds the data files that tests read and loads them. SharedDir picks the folder: the one in
 * TERVION_SHARED_DATA when SharedDataDemanded finds that set and not empty, otherwise shared/data
 * beside the source tree. NMEALogs lists the logs in it, and an empty path or list means there are
 * none.
 */
#include "support/testdata.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>
#include <unistd.h>

namespace testdata {

std::filesystem::path SourceDir() { return TERVION_SOURCE_DIR; }

bool OnPath(const char* program)
{
    const char* path = std::getenv("PATH");
    if (!path) return false;
    std::stringstream dirs(path);
    std::string dir;
    while (std::getline(dirs, dir, ':'))
        if (!dir.empty() && ::access((dir + "/" + program).c_str(), X_OK) == 0) return true;
    return false;
}

std::filesystem::path SharedDir()
{
    namespace fs = std::filesystem;
    // A demanded folder that does not exist gives an empty path, not the fallback, so a wrong
    // setting is not hidden by other data.
    if (SharedDataDemanded()) {
        fs::path p(std::getenv("TERVION_SHARED_DATA"));
        if (fs::is_directory(p)) return p;
        return {};
    }
    fs::path p = SourceDir().parent_path() / "shared" / "data";
    if (fs::is_directory(p)) return p;
    return {};
}

bool SharedDataDemanded()
{
    const char* env = std::getenv("TERVION_SHARED_DATA");
    return env && *env;
}

std::vector<std::filesystem::path> NMEALogs()
{
    std::vector<std::filesystem::path> logs;
    std::filesystem::path dir = SharedDir();
    if (dir.empty() || !std::filesystem::is_directory(dir / "nmea")) return logs;
    for (const auto& entry : std::filesystem::directory_iterator(dir / "nmea"))
        if (entry.path().extension() == ".nmea") logs.push_back(entry.path());
    // directory_iterator promises no order, so sorting keeps the list the same from run to run.
    std::sort(logs.begin(), logs.end());
    return logs;
}

// A file that cannot be opened gives an empty string, just as an empty file does.
std::string ReadFile(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

} // namespace testdata
