// The real logs of the shared folder for the benchmarks: $TERVION_SHARED_DATA/nmea, else
// ../shared/data/nmea beside the source tree.
#pragma once

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace benchlogs {

// The bytes of every .nmea file, in the order of their names; empty when there is none.
inline std::vector<std::string> SharedLogTexts()
{
    namespace fs = std::filesystem;
    const char* env = std::getenv("TERVION_SHARED_DATA");
    const fs::path dir = (env && *env ? fs::path(env) : fs::path(__FILE__).parent_path() / "../../shared/data") /
                         "nmea";
    std::error_code ec;
    std::vector<fs::path> files;
    for (const auto& entry : fs::directory_iterator(dir, ec))
        if (entry.path().extension() == ".nmea") files.push_back(entry.path());
    std::sort(files.begin(), files.end());
    std::vector<std::string> texts;
    texts.reserve(files.size());
    for (const fs::path& f : files) {
        std::ifstream in(f, std::ios::binary);
        texts.emplace_back(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    return texts;
}

} // namespace benchlogs
