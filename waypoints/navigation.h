// Navigation to one waypoint of the list: the bearing and distance from each RMC fix for the
// compass and the map, and the arrival alert from each GGA fix.
#pragma once

#include <QString>

#include "link/consumers.h"
#include "waypoints/waypoint.h"
#include "waypoints/waypointstore.h"

class CNMEAParser;
class CPosition;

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
// cleared by the first fix beyond the zone's margin (see Left), so leaving and coming back raises
// the alert again. Changing the target keeps it.
class CArrivalRule {
public:
    static bool Inside(const CPosition& position, const CPosition& target, double radiusSeconds);
    // Whether a fix counts as having left the zone: beyond the radius plus a margin that a
    // receiver's scatter while standing does not cross, the larger of 20 % of the radius and
    // 10 m on the ground in any direction. Without the margin a receiver standing at the edge
    // raises the alert again and again. A radius of 0 or less has no zone: always left.
    static bool Left(const CPosition& position, const CPosition& target, double radiusSeconds);

    // One fix with a target: true when the alert is due now (entering the zone); the mark is set
    // before the caller shows anything.
    bool Update(const CPosition& position, const CPosition& target, double radiusSeconds);

    bool Reached() const { return m_bReached; }

private:
    bool m_bReached = false;
};

// Told when the receiver arrives at the target; the window shows the message.
class IArrivalSink {
public:
    virtual ~IArrivalSink() = default;
    // target is the store's target; the mark is already set (Arrival().Reached() is true).
    virtual void OnArrival(const CWaypoint& target) = 0;
};

// Navigates to the store's target. Distances are metres; whoever shows one converts it.
class CNavigation : public INavigationSink, private IWaypointObserver {
public:
    // Both must outlive the navigation.
    CNavigation(const CNMEAParser& parser, CWaypointStore& store);
    ~CNavigation() override;
    CNavigation(const CNavigation&) = delete;
    CNavigation& operator=(const CNavigation&) = delete;

    // Where arrivals are told; nullptr for nowhere.
    void SetArrivalSink(IArrivalSink* sink) { m_pArrivalSink = sink; }

    const CWaypoint* Target() const { return m_store.Target(); }

    // A target whose position is a number; one read from a broken file has no direction to give.
    bool HasTarget() const override;
    // On every GGA with a fix: tells the arrival sink once per stay in the target's zone. The
    // arrival mark is kept when the target changes (see CArrivalRule).
    void CheckArrival() override;
    // From the latest RMC position. Exactly at the target there is no direction: the last bearing
    // given for this target stands, 0 before there was one. -1 without a target.
    double BearingToTarget() const override;
    // Great-circle distance in metres from the latest RMC position; -1 without a target.
    double DistanceToTarget() const override;

    const CArrivalRule& Arrival() const { return m_arrival; }

    // The text of the arrival message: name, position in decimal degrees over two lines,
    // description.
    static QString ArrivalText(const CWaypoint& target);

private:
    // The last bearing belonged to the old target; the new one has none yet.
    void TargetChanged() override { m_dLastBearing = 0.0; }

    const CNMEAParser& m_parser;
    CWaypointStore& m_store;
    IArrivalSink* m_pArrivalSink = nullptr;
    CArrivalRule m_arrival;
    // The compass must never see NaN; at the target itself the dart stays where it was.
    mutable double m_dLastBearing = 0.0;
};
