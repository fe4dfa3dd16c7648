// Setting the machine's clock from GPS time, behind an interface so that tests never touch it.
#pragma once

#include <QString>

#include <cstdint>

namespace platform {

class ISystemClock {
public:
    virtual ~ISystemClock() = default;
    // Sets the clock to unixSeconds (seconds since 1970-01-01 00:00:00 UTC, no fraction).
    // On failure returns false, leaves the clock as it was and, if error is given, puts the
    // system's reason there.
    virtual bool SetUTC(std::int64_t unixSeconds, QString* error) = 0;
};

// clock_settime(CLOCK_REALTIME). Needs the privilege to set the clock (root or CAP_SYS_TIME);
// without it the call fails with the system's "Operation not permitted".
class CRealSystemClock : public ISystemClock {
public:
    bool SetUTC(std::int64_t unixSeconds, QString* error) override;
};

// The clock the program sets: the real one, unless a test has put another in its place.
ISystemClock& SystemClock();
// Tests: every later SystemClock() returns clock; nullptr brings the real one back. The clock
// must outlive its use.
void SetSystemClock(ISystemClock* clock);

} // namespace platform
