// What the sentence intake feeds. Each consumer is an interface so that the main frame connects
// the real instruments and pages, and a test connects fakes; a consumer not connected is skipped.
#pragma once

#include <string_view>

class CNMEAParser;
class CPosition;
class CRMCSentence;

// The six instruments of the dashboard.
class IInstrumentSink {
public:
    virtual ~IInstrumentSink() = default;
    virtual void SetAltitude(double metres) = 0;           // altimeter
    virtual void SetTimeOfDay(double utcSecondsOfDay) = 0; // clock
    virtual void SetSpeed(double kmh) = 0;                 // speedometer
    // Compass: course over ground, bearing and distance in metres to the target (-1, -1 without
    // one).
    virtual void SetHeading(double course, double bearing, double metres) = 0;
    virtual void SetSatellites(const CNMEAParser& parser) = 0;        // satellite view
    virtual void AddFix(const CRMCSentence& rmc, bool replaying) = 0; // mileage counter
    // False while the values shown are not current (the receiver is quiet, the source closed or
    // the fix lost): the instruments grey them out until the next fix.
    virtual void SetLive(bool live) { (void)live; }
};

// The map page.
class IMapSink {
public:
    virtual ~IMapSink() = default;
    virtual void SetPosition(const CPosition& position) = 0;
    virtual void SetFixValid(bool valid) = 0;
    virtual void SetReception(double usedShare) = 0;
    virtual bool ColorCodeReception() const = 0;
    virtual void SetHeadingField(double course) = 0;
    virtual void SetBearingField(double bearing) = 0;
};

// The "List" page of GPS data.
class IDataPageSink {
public:
    virtual ~IDataPageSink() = default;
    virtual void Update(const CNMEAParser& parser) = 0;
    // As IInstrumentSink::SetLive: a stale position is greyed, speed and course dashed.
    virtual void SetLive(bool live) { (void)live; }
};

// The NMEA monitor ("Data" page).
class IMonitorSink {
public:
    virtual ~IMonitorSink() = default;
    // Whether lines of this SentenceType (-1 for every other line) are shown.
    virtual bool Shows(int sentenceType) const = 0;
    // The raw line as received, line end included.
    virtual void AddLine(std::string_view line) = 0;
};

// Navigation to the selected waypoint; it reads the positions from the parser itself (arrival
// from the GGA position, bearing and distance from the RMC position).
class INavigationSink {
public:
    virtual ~INavigationSink() = default;
    virtual bool HasTarget() const = 0;
    virtual void CheckArrival() = 0;
    virtual double BearingToTarget() const = 0;  // degrees
    virtual double DistanceToTarget() const = 0; // metres
};

// The NMEA log: whether it is open, the rate decision per line, the write.
class ILogSink {
public:
    virtual ~ILogSink() = default;
    virtual bool IsLogging() const = 0;
    // gsvMore: the GSV group is still incomplete (only meaningful for GSV lines). epoch: the UTC
    // second of day the line's fix belongs to when lines of a type are grouped by fix (every
    // satellite system read), negative otherwise (see CLogRates::Decide).
    virtual bool Decide(int sentenceType, bool gsvMore, double epoch) = 0;
    virtual void Write(std::string_view bytes) = 0;
};

// Services of the program around the intake: sounds, the clock, keeping the screen on.
class IIntakeServices {
public:
    virtual ~IIntakeServices() = default;
    virtual void PlaySound(std::string_view name) = 0; // "notify.wav", "online.wav"
    virtual void SyncSystemClock() = 0;
    virtual void KeepAwake() = 0;
};
