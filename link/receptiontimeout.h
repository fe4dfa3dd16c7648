// The line the reader hands over when the receiver has been quiet for the reception time-out;
// the intake takes it as the end of current data.
#pragma once

#include <string_view>

inline constexpr std::string_view kReceptionTimeoutLine = "A Reception-Timeout occured!\r\n";
