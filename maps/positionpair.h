// A reference point of a map: an image pixel and the position it shows.
#pragma once

#include <QPoint>
#include <QString>
#include <list>

#include "geo/position.h"

class CPositionPair {
public:
    CPositionPair() = default;
    CPositionPair(QString name, QPoint point, const CPosition& position)
        : m_strName(std::move(name)), m_point(point), m_position(position)
    {
    }
    CPositionPair(const CPositionPair&) = default;
    CPositionPair(CPositionPair&&) = default;
    CPositionPair& operator=(const CPositionPair&) = default;
    CPositionPair& operator=(CPositionPair&&) = default;
    virtual ~CPositionPair() = default;

    QString m_strName;    // the user's label
    QPoint m_point;       // image pixel: x to the right, y downwards, (0, 0) the top-left pixel
    CPosition m_position; // latitude and longitude of that pixel; the altitude is not used or stored
};

// A map's reference points, the most recently added first.
using CPositionPairList = std::list<CPositionPair>;
