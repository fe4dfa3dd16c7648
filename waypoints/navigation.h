// Navigation to one waypoint of the list: the bearing and distance from each RMC fix for the
// compass and the map, and the arrival alert from each GGA fix.
#pragma once

#include <functional>

#include "link/consumers.h"
#include "waypoints/waypoint.h"

class CNMEAParser;
class CPosition;
class QWidget;

// Longitude difference target - position in degrees, taken the short way round, so a target just
// across the date line lies 2 degrees west rather than 358 degrees east.
double LongitudeDifference(double targetLongitude, double positionLongitude);

// Bearing from position to target in degrees clockwise from north, 0 <= bearing < 360, on the
// flat plane of the degrees (the longitude difference is not scaled by the cosine of the
// latitude). Returns false and leaves bearing alone when there is no direction: both positions
// the same, or a coordinate that is not a number.
bool FlatBearing(const CPosition& position, const CPosition& target, double& bearing);

// Whether the receiver has arrived at a waypoint. The zone is a circle in degrees (again without
// cosine scaling, so on the ground it is narrower east to west than north to south) of the
// waypoint's radius in seconds of arc; a radius of 0 or less has no zone.
//
// The mark belongs to the stay, not to the waypoint: it is set when the alert is raised and
// cleared by the first fix outside, so leaving and coming back raises the alert again. Changing
// the target keeps it.
class CArrivalRule {
public:
    static bool Inside(const CPosition& position, const CPosition& target, double radiusSeconds);

    // One fix with a target: true when the alert is due now (entering the zone); the mark is set
    // before the caller shows anything.
    bool Update(const CPosition& position, const CPosition& target, double radiusSeconds);

    bool Reached() const { return m_bReached; }

private:
    bool m_bReached = false;
};

class CNavigation : public INavigationSink {
public:
    // unitSystem answers the mileage counter's current UnitSystem (1 km, 2 statute miles,
    // 3 nautical miles; anything else, or an empty function, metres). messageParent owns the
    // arrival message and may be nullptr.
    CNavigation(const CNMEAParser& parser, QWidget* messageParent, std::function<int()> unitSystem);

    // An element of the main window's waypoint list, or nullptr for none. The list must keep the
    // element alive while it is the target: call SetTarget(nullptr) before the list is replaced
    // or the element erased (the waypoint editor's confirmation). Adding waypoints is harmless,
    // std::list keeps every element in place. The arrival mark is kept (see CArrivalRule).
    void SetTarget(const CWaypoint* target);
    const CWaypoint* Target() const { return m_pTarget; }

    // A target whose position is a number; one read from a broken file has no direction to give.
    bool HasTarget() const override;
    // On every GGA with a fix: shows "Waypoint reached" once per stay in the target's zone. The
    // message is modal; the reader waits meanwhile.
    void CheckArrival() override;
    // From the latest RMC position. Exactly at the target there is no direction: the last bearing
    // given for this target stands, 0 before there was one. -1 without a target.
    double BearingToTarget() const override;
    // Great-circle distance from the latest RMC position in the mileage counter's unit system;
    // -1 without a target.
    double DistanceToTarget() const override;

    const CArrivalRule& Arrival() const { return m_arrival; }

    // The text of the arrival message: name, position in decimal degrees over two lines,
    // description.
    static QString ArrivalText(const CWaypoint& target);

private:
    const CNMEAParser& m_parser;
    QWidget* m_pMessageParent;
    std::function<int()> m_unitSystem;
    const CWaypoint* m_pTarget = nullptr;
    CArrivalRule m_arrival;
    // The compass must never see NaN; at the target itself the dart stays where it was.
    mutable double m_dLastBearing = 0.0;
};
