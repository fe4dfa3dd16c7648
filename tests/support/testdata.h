// Where the tests find material that does not travel with the project.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace testdata {

// The shared data folder (real NMEA logs, GPX schemas): $TERVION_SHARED_DATA, else ../shared/data
// beside the source tree. Empty when neither exists; tests that need it then skip.
std::filesystem::path SharedDir();

// Whether $TERVION_SHARED_DATA is set (CI sets it): then the shared folder must be there, and a
// test that needs it fails instead of skipping.
bool SharedDataDemanded();

// The real NMEA logs of the shared folder, sorted by name; empty when there are none.
std::vector<std::filesystem::path> NMEALogs();

// The whole file as bytes.
std::string ReadFile(const std::filesystem::path& path);

// Whether an executable of that name is on PATH (reference tools that tests skip without).
bool OnPath(const char* program);

// The project's own source folder.
std::filesystem::path SourceDir();

} // namespace testdata

// Skips the current test when the shared data folder is absent, in a user's clone; fails it when
// CI named a folder that is not there, so that a lost folder cannot pass as skipped tests.
#define REQUIRE_SHARED_DATA()                                                                                 \
    do {                                                                                                      \
        if (testdata::SharedDir().empty()) {                                                                  \
            if (testdata::SharedDataDemanded())                                                               \
                FAIL() << "TERVION_SHARED_DATA=" << std::getenv("TERVION_SHARED_DATA") << " is not a folder"; \
            GTEST_SKIP() << "shared test data not present";                                                   \
        }                                                                                                     \
    } while (0)
