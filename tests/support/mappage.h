// A Map page over a plain map of one colour, calibrated so that pixel (0, 0) is 48 N 11 E and
// 1000 pixels are one degree each way (scale x 1000, scale y -1000), with a waypoint store.
#pragma once

#include <QDir>
#include <QImage>
#include <QString>

#include <memory>

#include "maps/mapview.h"
#include "platform/paths.h"
#include "support/faketime.h"
#include "waypoints/waypointstore.h"

namespace mappage {

inline const QColor kGround(0x20, 0x40, 0x60);

inline QString WriteImage(QSize size, const char* name = "map.png", QColor colour = kGround)
{
    QDir().mkpath(platform::DataDir());
    QImage image(size, QImage::Format_RGB32);
    image.fill(colour);
    QString path = platform::DataFile(QString::fromLatin1(name));
    image.save(path);
    return path;
}

inline CMapInfo Calibrated(const QString& path, QSize size)
{
    CMapInfo map = CMapInfo::ForImage(path, size.width(), size.height());
    map.SetReferencePoints({CPositionPair(QStringLiteral("b"), QPoint(1000, 500), CPosition(12.0, 47.5, 0.0)),
                            CPositionPair(QStringLiteral("a"), QPoint(0, 0), CPosition(11.0, 48.0, 0.0))});
    return map;
}

// The position of the centre of an image pixel on the calibrated map (its corner would truncate
// to the pixel before it as often as not).
inline CPosition At(double x, double y)
{
    return CPosition(11.0 + (x + 0.5) / 1000.0, 48.0 - (y + 0.5) / 1000.0, 0.0);
}

struct CPage {
    explicit CPage(QSize size = QSize(1000, 1000), bool calibrated = true)
        : store(platform::DataDir()), view(platform::DataDir(), nullptr, time)
    {
        const QString path = WriteImage(size);
        view.Catalogue().Append(calibrated ? Calibrated(path, size)
                                           : CMapInfo::ForImage(path, size.width(), size.height()));
        view.LoadMapImage(path);
        view.SetWaypointStore(&store);
    }
    ~CPage() { view.SetWaypointStore(nullptr); }

    void AddWaypoint(const QString& name, const CPosition& position, double radius)
    {
        CWaypointList list = store.List();
        CWaypoint waypoint;
        waypoint.m_strName = name;
        waypoint.m_position = position;
        waypoint.m_dRadius = radius;
        list.push_back(waypoint);
        store.Replace(list);
    }

    CFakeTimeSource time;
    CWaypointStore store;
    CMapView view;
};

} // namespace mappage
