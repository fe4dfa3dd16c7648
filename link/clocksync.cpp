#include "link/clocksync.h"

#include "nmea/rmcsentence.h"

namespace {

CClockSyncResult Failure(std::int64_t unixSeconds, const QString& reason)
{
    CClockSyncResult result;
    result.m_nUnixSeconds = unixSeconds;
    result.m_strMessage = QStringLiteral("failed to set System Time.");
    result.m_strCaption = QStringLiteral("ERROR");
    result.m_strReason = reason;
    return result;
}

} // namespace

CClockSyncResult SyncSystemClock(const CDateTime& time, platform::ISystemClock& clock)
{
    // Before the first RMC with a valid date and time the fields are still zero; setting the
    // clock from them would throw it back by centuries.
    if (!time.IsSet()) return Failure(0, QStringLiteral("no valid GPS date and time received yet"));

    // A leap second sent as :60 becomes the first second of the next minute.
    const std::int64_t seconds = time.ToUnixSeconds();
    QString error;
    if (!clock.SetUTC(seconds, &error)) return Failure(seconds, error);

    CClockSyncResult result;
    result.m_bSet = true;
    result.m_nUnixSeconds = seconds;
    return result;
}

CClockSyncResult SyncSystemClock(const CRMCSentence& rmc, platform::ISystemClock& clock)
{
    return SyncSystemClock(rmc.m_time, clock);
}

bool CanSyncSystemClock(const CConnectionState& connection, int ggaQuality)
{
    return connection.m_bOpen && !connection.m_bReplaying && ggaQuality != 0;
}
