#include "support/testdata.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>

namespace testdata {

std::filesystem::path SourceDir() { return TERVION_SOURCE_DIR; }

std::filesystem::path SharedDir()
{
    namespace fs = std::filesystem;
    if (const char* env = std::getenv("TERVION_SHARED_DATA"); env && *env) {
        fs::path p(env);
        if (fs::is_directory(p)) return p;
        return {};
    }
    fs::path p = SourceDir().parent_path() / "shared" / "data";
    if (fs::is_directory(p)) return p;
    return {};
}

std::vector<std::filesystem::path> NMEALogs()
{
    std::vector<std::filesystem::path> logs;
    std::filesystem::path dir = SharedDir();
    if (dir.empty() || !std::filesystem::is_directory(dir / "nmea")) return logs;
    for (const auto& entry : std::filesystem::directory_iterator(dir / "nmea"))
        if (entry.path().extension() == ".nmea") logs.push_back(entry.path());
    std::sort(logs.begin(), logs.end());
    return logs;
}

std::string ReadFile(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

} // namespace testdata
