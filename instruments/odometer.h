// The odometer of the mileage counter, without a window: integrates the speed over ground of
// successive fixes into a trip and a total distance (metres), and the unit arithmetic of its
// display (metric: km, imperial: statute miles, nautic: nautical miles).
#pragma once

#include <string>

#include "geo/units.h"

class COdometer {
public:
    // Two fixes further apart than this are not joined: the speed between them is unknown.
    static constexpr double kMaxGapSeconds = 20.0;
    // Receivers stop reporting above 1000 knots (the export limit), so a faster speed is a
    // garbled field. It must not add kilometres to the stored total for ever.
    static constexpr double kMaxSpeedKmh = 1852.0;

    // One fix: speed in km/h, time in UTC seconds of the day. The distance between this fix and
    // the previous one is the mean of their speeds times the time between them, counted when they
    // are at most 20 s apart (across midnight too) and their speeds add up to more than 1 km/h.
    // Replayed distance adds to the trip only. Returns true when a distance was added.
    // A fix whose speed or time is unusable (not finite, negative, faster than any receiver
    // reports, a time outside the day) adds nothing and breaks the chain: the next fix starts anew.
    bool AddFix(double speedKmh, double secondsOfDay, bool replaying);

    double Trip() const { return m_dTrip; }
    double Total() const { return m_dTotal; }
    bool HasPreviousFix() const { return m_dPrevSpeed != -1.0; }

    // From the stored settings; a value that is not a finite distance (a damaged setting) is 0.
    void SetTotal(double metres);
    void ResetTrip() { m_dTrip = 0.0; }
    void ResetTotal()
    {
        m_dTrip = 0.0;
        m_dTotal = 0.0;
    }
    // The next fix is only remembered (after a restart of the receiver link).
    void ForgetPreviousFix()
    {
        m_dPrevSpeed = -1.0;
        m_dPrevTime = -1.0;
    }

private:
    double m_dTotal = 0.0;
    double m_dTrip = 0.0;
    double m_dPrevTime = -1.0;  // UTC seconds of the day of the previous fix
    double m_dPrevSpeed = -1.0; // km/h; -1 means there is no previous fix
};

namespace mileage {

// The needle value per metre: thousandths of the display unit (metres when metric; any system
// other than metric and imperial counts as nautic).
double ValueFactor(UnitSystem system);
// Metres to the display unit (km, miles, nautical miles); 0 for a system outside 1 to 3.
double UnitFactor(UnitSystem system);
bool IsKnownMode(UnitSystem system);
// The unit label of the digital face as chosen from the menu, and as set when loading settings.
const char* UnitLabel(UnitSystem system);
const char* StoredUnitLabel(UnitSystem system);
// The info line of a distance: "5000 m" up to 10 km, then "12.345 km"; "%.6g miles"; "%.6g nm";
// empty for a system outside 1 to 3.
std::string DistanceText(double metres, UnitSystem system);
// The odometer below the dial's centre: "%05.1lf" of the distance in the display unit.
std::string OdometerText(double metres, UnitSystem system);

} // namespace mileage
