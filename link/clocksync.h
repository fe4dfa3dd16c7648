// Setting the machine's clock from the UTC date and time of the latest RMC sentence, on the
// user's request ("Sync SysClock") or once per fix gained while "Auto Sync" is on.
#pragma once

#include <QString>

#include <cstdint>

#include "link/connectionstate.h"
#include "nmea/datetime.h"
#include "platform/systemclock.h"

class CRMCSentence;

struct CClockSyncResult {
    bool m_bSet = false;             // the clock now shows m_nUnixSeconds
    std::int64_t m_nUnixSeconds = 0; // the instant set or tried; 0 when there was none
    // What the user is shown on failure ("failed to set System Time.", caption "ERROR", OK);
    // both empty on success.
    QString m_strMessage;
    QString m_strCaption;
    // Why it failed, for whoever wants more than the message: the system's reason, or that no
    // RMC with a valid date and time has been received yet. Never shown to the user.
    QString m_strReason;
};

// Sets clock to exactly the fields of time (whole seconds, UTC). An unset time (nothing valid
// received since start) is a failure and leaves the clock alone: the clock is never set to a
// made-up instant.
CClockSyncResult SyncSystemClock(const CDateTime& time, platform::ISystemClock& clock);
// The same from m_rmc.m_time.
CClockSyncResult SyncSystemClock(const CRMCSentence& rmc, platform::ISystemClock& clock);

// "Sync SysClock" is enabled only while a serial port is open (not a replay) and the latest GGA
// quality is not 0.
bool CanSyncSystemClock(const CConnectionState& connection, int ggaQuality);
