// A named waypoint: a position, an arrival radius in seconds of arc and a free description.
#pragma once

#include <QString>
#include <cstdint>
#include <list>

#include "geo/position.h"

class CWaypoint {
public:
    CWaypoint() = default;
    // Copies name, position (all three values), radius and description; the reserved fields are
    // not copied, so every waypoint in a list has them at 0.
    CWaypoint(const CWaypoint& other)
        : m_strName(other.m_strName),
          m_position(other.m_position),
          m_dRadius(other.m_dRadius),
          m_strDescription(other.m_strDescription)
    {
    }
    CWaypoint& operator=(const CWaypoint& other)
    {
        m_strName = other.m_strName;
        m_position = other.m_position;
        m_dRadius = other.m_dRadius;
        m_strDescription = other.m_strDescription;
        return *this;
    }
    virtual ~CWaypoint() = default;

    QString m_strName = QStringLiteral("unnamed");
    CPosition m_position;   // the altitude is never stored in the file
    double m_dRadius = 1.0; // seconds of arc
    QString m_strDescription;
    std::int32_t m_nReserved1 = 0; // written to and read from the file; no other use
    std::int32_t m_nReserved2 = 0;
};

// The waypoint list: newest first (the editors and the import add at the head). A std::list, so
// a reference to an element (the navigation target) stays valid while others come and go.
using CWaypointList = std::list<CWaypoint>;
