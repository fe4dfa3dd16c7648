// "tervion-cli watch SOURCE": the fixes of a receiver as JSON lines, for headless use. SOURCE is a
// log file, a serial device, gpsd://HOST[:PORT], tcp://HOST:PORT or udp://[HOST]:PORT.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

// args are the words after "watch"; usage prints the usage with a reason and gives its exit code.
// Prints one object a line for each fix (time, position, altitude, speed, course, quality,
// satellites used and in view) until the file ends, --count fixes were printed, or the program is
// interrupted; a network source that goes away is tried again. Returns 0, 1 when the source
// cannot be opened or the output cannot be written, 2 for bad usage.
int WatchCommand(const std::vector<std::string_view>& args, const std::function<int(const std::string&)>& usage);
