#include "link/receivercommand.h"

#include <chrono>

#include "base/numtext.h"
#include "nmea/checksum.h"

namespace {

// The GPS week counter rolled over here after 1024 weeks from 1980-01-06.
constexpr std::int64_t kWeek1024 = 935280000; // 1999-08-22 00:00:00 UTC
constexpr std::int64_t kSecondsPerWeek = std::int64_t{7} * 86400;

std::int64_t FloorDiv(std::int64_t a, std::int64_t b)
{
    std::int64_t q = a / b;
    if ((a % b != 0) && ((a < 0) != (b < 0))) --q;
    return q;
}

} // namespace

void CReceiverCommand::AppendChecksum(std::string& sentence)
{
    const std::string_view body = std::string_view(sentence).substr(sentence.empty() ? 0 : 1);
    AppendNMEAChecksum(sentence, body);
    sentence += "\r\n";
}

int CReceiverCommand::Send(const Writer& writer, int repeatCount) const
{
    if (!writer) return 0;
    std::string sentence;
    Build(sentence);
    if (sentence.size() > kMaxSentence) return 0;
    const int times = static_cast<unsigned char>(repeatCount);
    int written = 0;
    for (int i = 0; i < times; ++i) written = writer(sentence) ? static_cast<int>(sentence.size()) : 0;
    return written;
}

void CSiRFRateCommand::Build(std::string& out) const
{
    out = tervion::Format("$PSRF103,%02d,%02d,%02d,%02d", m_nMessage, m_nMode, m_nRate, m_nChecksum);
    AppendChecksum(out);
}

void CSiRFInitCommand::GPSWeekAndTimeOfWeek(std::int64_t unixSeconds, int& week, int& timeOfWeek)
{
    // Floor division, so that a clock set before the roll-over still gives a time of week in
    // 0..604799 rather than a negative one.
    const std::int64_t d = unixSeconds - kWeek1024;
    const std::int64_t weeks = FloorDiv(d, kSecondsPerWeek);
    week = static_cast<int>(weeks + 1024);
    timeOfWeek = static_cast<int>(d - weeks * kSecondsPerWeek);
}

std::int64_t CSiRFInitCommand::SystemTimeNow()
{
    using namespace std::chrono;
    return duration_cast<seconds>(system_clock::now().time_since_epoch()).count();
}

void CSiRFInitCommand::Build(std::string& out) const
{
    int week = 0;
    int timeOfWeek = 0;
    GPSWeekAndTimeOfWeek(m_timeSource ? m_timeSource() : SystemTimeNow(), week, timeOfWeek);
    // %d of a double truncates toward zero, as the altitude is meant to be sent.
    out = tervion::Format("$PSRF104,%.6lf,%.6lf,%d,0,%d,%d,12,3", m_position.m_dLatitude,
                          m_position.m_dLongitude, m_dAltitude, timeOfWeek, week);
    AppendChecksum(out);
}

void ProgramChipset(const CReceiverCommand::Writer& writer)
{
    using R = CSiRFRateCommand;
    const R commands[] = {
        R(R::GGA, 0, 1, 1), R(R::RMC, 0, 1, 1), R(R::VTG, 0, 1, 1), R(R::GSA, 0, 4, 1), R(R::GSV, 0, 4, 1),
    };
    // Write errors are not reported: the receiver's next output shows whether it took them.
    for (const R& command : commands) command.Send(writer, 1);
}

int SendHotConnect(const CPosition& position, const CReceiverCommand::Writer& writer)
{
    CSiRFInitCommand command;
    command.m_position.m_dLatitude = position.m_dLatitude;
    command.m_position.m_dLongitude = position.m_dLongitude;
    return command.Send(writer, 2);
}

bool CanProgramChipset(int chipsetIndex, const CConnectionState& connection)
{
    return chipsetIndex == kChipsetSiRF && connection.m_bOpen && !connection.m_bReplaying;
}

bool CanHotConnect(int chipsetIndex, bool mapCalibrated)
{
    return chipsetIndex == kChipsetSiRF && mapCalibrated;
}
