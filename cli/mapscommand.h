// "tervion-cli maps ...": list a map catalogue, add maps and reference points, and find the map
// for a position, with the program's own code.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

// args are the words after "maps"; usage prints the usage with a reason and gives the exit code
// for it. Returns the exit code: 0 done, 1 a file could not be read or written or the request was
// refused (nothing is written then), 2 bad usage.
int MapsCommand(const std::vector<std::string_view>& args, const std::function<int(const std::string&)>& usage);
