// Proprietary input sentences for receivers with a SiRF chipset: the output rates ("Program CS")
// and a navigation initialisation from an approximate position ("Hot Connect").
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "geo/position.h"
#include "link/connectionstate.h"

// One sentence the program writes to the receiver.
class CReceiverCommand {
public:
    // Writes the bytes to the open port in one piece; true when all of them went out. An empty
    // writer stands for no open port.
    using Writer = std::function<bool(const std::string& bytes)>;

    virtual ~CReceiverCommand() = default;

    // The complete sentence: "$", the body, "*HH" and CR LF.
    virtual void Build(std::string& out) const = 0;

    // Builds the sentence and writes it repeatCount times (taken modulo 256). Returns the byte
    // count of the last write: the sentence length when it succeeded, else 0. Without a writer
    // nothing is built or sent and the result is 0; a sentence longer than kMaxSentence is
    // never sent either (the receiver would take it for garbage).
    int Send(const Writer& writer, int repeatCount) const;

    static constexpr std::size_t kMaxSentence = 100;

    // Appends "*HH\r\n": the exclusive-or of every character after the leading "$", as two
    // upper-case hexadecimal digits.
    static void AppendChecksum(std::string& sentence);
};

// $PSRF103,<msg>,<mode>,<rate>,<cksum>: output rate of one message type.
class CSiRFRateCommand : public CReceiverCommand {
public:
    // Message numbers as the receiver counts them.
    enum { GGA = 0, GLL = 1, GSA = 2, GSV = 3, RMC = 4, VTG = 5 };

    // mode 0 sets the rate; rate in seconds between outputs; checksum 1 makes the receiver
    // append checksums.
    CSiRFRateCommand(int message, int mode, int rate, int checksum)
        : m_nMessage(message), m_nMode(mode), m_nRate(rate), m_nChecksum(checksum)
    {
    }

    void Build(std::string& out) const override;

    int m_nMessage;
    int m_nMode;
    int m_nRate;
    int m_nChecksum;
};

// $PSRF104,<lat>,<lon>,<alt>,<clock offset>,<time of week>,<week>,<channels>,<reset config>:
// navigation initialisation, so the receiver starts from the given position and the current GPS
// time.
class CSiRFInitCommand : public CReceiverCommand {
public:
    // Seconds since 1970-01-01 00:00:00 UTC.
    using TimeSource = std::function<std::int64_t()>;

    CSiRFInitCommand() = default;

    // Time of week and week number from the time source at the moment of building.
    void Build(std::string& out) const override;

    // GPS week (counted from 1980-01-06, without roll-over) and seconds into that week of a UTC
    // instant. No leap seconds are applied: the time of week is UTC-based, as the receiver
    // only needs it roughly to pick its satellites.
    static void GPSWeekAndTimeOfWeek(std::int64_t unixSeconds, int& week, int& timeOfWeek);

    // The current system time, whole seconds.
    static std::int64_t SystemTimeNow();

    double m_dAltitude = 500.0; // metres; sent truncated to whole metres
    CPosition m_position;       // latitude and longitude are sent, the altitude component is not
    TimeSource m_timeSource = &CSiRFInitCommand::SystemTimeNow;
};

// "Program CS": GGA, RMC and VTG every second, GSA and GSV every four seconds, each with
// checksum, each sent once in that order.
void ProgramChipset(const CReceiverCommand::Writer& writer);

// "Hot Connect" once the port is open: the init sentence for position (latitude and longitude
// only, altitude 500 m), sent twice. Returns Send's byte count.
int SendHotConnect(const CPosition& position, const CReceiverCommand::Writer& writer);

// The chipset index of the serial settings that means SiRF.
inline constexpr int kChipsetSiRF = 1;

// "Program CS" is enabled only for a SiRF chipset with a serial port open and no replay running.
bool CanProgramChipset(int chipsetIndex, const CConnectionState& connection);
// "Hot Connect" is enabled only for a SiRF chipset when the map view's current map is calibrated.
bool CanHotConnect(int chipsetIndex, bool mapCalibrated);
