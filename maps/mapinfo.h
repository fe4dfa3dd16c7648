// A catalogued map: its image file and size, its display name and its calibration.
//
// The calibration is one linear scale per image axis, in degrees, derived from the first and the
// last reference point (the newest and the oldest): no rotation, no projection, so positions match
// over the whole image only for north-up images linear in longitude and latitude. Points between
// them take no part.
//
// A map is calibrated when it has two or more reference points whose first and last differ in
// longitude, latitude, x and y, and whose scales come out finite: an equal pair would make a scale
// infinite or zero. Such a list is kept (a stored catalogue may hold one) but the map counts as
// uncalibrated; the editor refuses to make one (CalibrationFault).
#pragma once

#include <QPoint>
#include <QString>
#include <cstdint>
#include <vector>

#include "geo/position.h"
#include "maps/positionpair.h"

class CMapInfo {
public:
    CMapInfo() = default;
    CMapInfo(const CMapInfo&) = default;
    CMapInfo(CMapInfo&&) = default;
    CMapInfo& operator=(const CMapInfo&) = default;
    CMapInfo& operator=(CMapInfo&&) = default;
    virtual ~CMapInfo() = default;

    // A new, uncalibrated entry for an image: its name is the file name (after the last '/').
    static CMapInfo ForImage(const QString& path, std::int32_t width, std::int32_t height);

    // Why a map with these reference points (newest first) could not be calibrated, ready for the
    // user; empty when it can, or when there are fewer than two points (an uncalibrated map is
    // allowed).
    static QString CalibrationFault(const CPositionPairList& points);

    const CPositionPairList& ReferencePoints() const { return m_referencePoints; }
    // Replaces the points and calibrates from them.
    void SetReferencePoints(CPositionPairList points);
    // Adds a point at the front, as the editor does, and calibrates.
    void AddReferencePoint(const CPositionPair& point);

    // Recomputes the calibration from the points; returns IsCalibrated(). While the map is not
    // calibrated the four numbers below keep whatever they held and mean nothing.
    bool Calibrate();
    bool IsCalibrated() const { return m_bCalibrated; }
    double OriginLongitude() const { return m_dOriginLongitude; } // at pixel column 0
    double OriginLatitude() const { return m_dOriginLatitude; }   // at pixel row 0
    double ScaleX() const { return m_dScaleX; }                   // pixels per degree of longitude
    double ScaleY() const { return m_dScaleY; } // pixels per degree of latitude, < 0 when north is up

    // The pixel of a position, each coordinate truncated toward zero (so up to one pixel left of or
    // above the image gives 0). False, with out untouched, when the map is not calibrated or the
    // pixel lies beyond the range of a 32-bit coordinate.
    bool GeoToPixel(const CPosition& position, QPoint& out) const;
    // Latitude and longitude of a pixel into out (its altitude is left as it was); false, with out
    // untouched, when the map is not calibrated.
    bool PixelToGeo(const QPoint& point, CPosition& out) const;
    // 0 <= x <= width and 0 <= y <= height, both ends included.
    bool Contains(const QPoint& point) const;
    // Calibrated, and the position's pixel is contained.
    bool ContainsPosition(const CPosition& position) const;

    QString m_strName;         // display name
    std::int32_t m_nWidth = 0; // image size in pixels, taken when the map was added
    std::int32_t m_nHeight = 0;
    QString m_strPath; // the image file as stored; see ResolveImagePath (maps/mapdb.h)
    // Which catalogue entry this is (never stored): copies keep it, so an edited copy of the
    // catalogue still knows which entry was current. 0 until the catalogue takes the entry.
    std::uint64_t m_nEntryId = 0;

private:
    CPositionPairList m_referencePoints; // newest first
    double m_dOriginLongitude = 0.0;
    double m_dOriginLatitude = 0.0;
    double m_dScaleX = 0.0;
    double m_dScaleY = 0.0;
    bool m_bCalibrated = false;
};

// The catalogue in its order; new maps are appended.
using CMapList = std::vector<CMapInfo>;
