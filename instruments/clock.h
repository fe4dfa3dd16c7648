// The clock: the time of the last fix, in local time or UTC, as a face with hour, minute and
// second hands or as a digital readout. Its value is the UTC time of day in seconds.
#pragma once

#include "instruments/gauge.h"

class QDateTime;
class QTimeZone;

struct CClockTime {
    int hours = 0;
    int minutes = 0;
    int seconds = 0;
    bool operator==(const CClockTime&) const = default;
};

namespace clockface {

// The clock's modes, as the menu numbers them and the settings store them.
enum Mode : int { LocalTime = 1, UtcTime = 2 };

// The displayed time of a fix: utcSeconds (seconds since midnight UTC) rounded to the nearest
// second; in local time converted with the bias (minutes, UTC = local + bias), any other mode
// shows UTC. Always a time of one day (00:00:00 to 23:59:59), whatever the value.
CClockTime DisplayedTime(double utcSeconds, Mode mode, int biasMinutes);

// The bias of a time zone at a moment: UTC = local + bias, in minutes (-60 for UTC+1, 330 for
// UTC-5:30). The clock reads it once, for the system time zone, when it is made.
int TimeZoneBias(const QTimeZone& zone, const QDateTime& when);
int SystemTimeZoneBias();

} // namespace clockface

class CClock : public CGauge {
    Q_OBJECT
public:
    explicit CClock(QWidget* parent = nullptr);

    // Local time or UTC; 0 is ignored, any other value is stored and shows UTC.
    void SetMode(clockface::Mode mode);
    clockface::Mode TimeMode() const { return static_cast<clockface::Mode>(Mode()); }
    // When loading settings: stores the mode, nothing else.
    void SetModeRaw(clockface::Mode mode);

    int Bias() const { return m_nBias; }
    // Another bias than the system's (tests; a daylight-saving change otherwise waits for a start).
    void SetBias(int minutes);
    CClockTime Displayed() const;

    QString GetValueText() override;           // "%02d:%02d:%02d"
    void FormatDigital(QString& out) override; // "%02d:%02d"
    void DrawFace(CCanvas& canvas) override;   // tick ring: 60 minute ticks, majors at the quarters
    void DrawStatic(CCanvas& canvas) override;
    void DrawDigital(CCanvas& canvas) override;
    void DrawPointer(CCanvas& canvas) override;

private:
    // The context menu's choice, by number.
    void SetMode(int mode) override;

    int m_nBias = 0; // minutes, UTC = local time + bias
};
