// "tervion-cli waypoints ...": list, import and export waypoint files with the program's own code.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

// args are the words after "waypoints"; usage prints the usage with a reason and gives the exit
// code for it. Returns the exit code: 0 done, 1 a file could not be read or written, 2 bad usage.
int WaypointsCommand(const std::vector<std::string_view>& args,
                     const std::function<int(const std::string&)>& usage);
