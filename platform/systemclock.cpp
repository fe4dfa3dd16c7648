/*
 * Sets the machine's clock through clock_settime and hands out the clock object to use.
 * SystemClock() looks at the override on each call, so a replacement takes effect at the next
 * call, while a reference obtained earlier still names the old object.
 */
#include "platform/systemclock.h"

#include <cerrno>
#include <cstring>
#include <ctime>
#include <limits>

namespace platform {

namespace {

// Borrowed, not owned; null selects the real clock.
ISystemClock* g_override = nullptr;

} // namespace

bool CRealSystemClock::SetUTC(std::int64_t unixSeconds, QString* error)
{
    // A 32-bit time_t cannot hold every instant; cutting it short would set a wrong time.
    if (unixSeconds < std::numeric_limits<std::time_t>::min() ||
        unixSeconds > std::numeric_limits<std::time_t>::max()) {
        if (error) *error = QString::fromLocal8Bit(std::strerror(EOVERFLOW));
        return false;
    }
    timespec ts{};
    ts.tv_sec = static_cast<std::time_t>(unixSeconds);
    ts.tv_nsec = 0;
    if (clock_settime(CLOCK_REALTIME, &ts) != 0) {
        // Saved at once, since later library calls may overwrite errno.
        const int code = errno;
        if (error) *error = QString::fromLocal8Bit(std::strerror(code));
        return false;
    }
    return true;
}

ISystemClock& SystemClock()
{
    static CRealSystemClock real;
    return g_override ? *g_override : real;
}

void SetSystemClock(ISystemClock* clock) { g_override = clock; }

} // namespace platform
