// The GPS track as the map draws it: points in image pixels with the marker colour each was
// recorded in, the reception colour ramp, and reading a recorded NMEA log as a track.
#pragma once

#include <QPoint>
#include <QString>
#include <cstdint>
#include <vector>

class CMapInfo;

// One point of the track: an image pixel and its colour (0xRRGGBB). A point that starts a line
// is not joined to the point before it (the fix was lost in between).
struct CTrackPoint {
    QPoint pixel;
    std::uint32_t colour = 0;
    bool startsLine = false;
    bool operator==(const CTrackPoint&) const = default;
};
using CTrackPointList = std::vector<CTrackPoint>;

// The reception colour of a share of the satellites in view that are used: red at 0 through
// orange, yellow and yellow-green to almost green at 1 (0.25 is FF6600, 0.75 66FF00). Below 0 and
// not a number count as 0, 1 and above (an infinite share too) as 0.999.
std::uint32_t QualityColour(double quality);

struct CTrackReadResult {
    bool opened = false;      // false: the file could not be opened (nothing was added)
    std::int64_t lines = 0;   // lines handed to the parser
    std::int64_t fixes = 0;   // GGA lines with a fix
    std::uint32_t colour = 0; // the marker colour after the last line
};

// Reads a log as the receiver link reads a port, line by line as the line splitter cuts it, a
// buffer at a time (a log of any size is never held whole), through a parser of its own. Only
// lines whose fifth character is 'G' (GGA) are parsed, and with colorCodeReception those with 'S'
// (GSA, GSV) too. Each GGA with a fix on a calibrated map appends its pixel to out unless it is
// the pixel added last, in colour; with colorCodeReception every complete GSV group turns colour
// into the reception colour of the recorded sky first. A GGA without a fix breaks the line, so a
// track does not jump across the gap. Lines the parser rejects are skipped.
CTrackReadResult ReadTrack(const QString& path, const CMapInfo& map, bool colorCodeReception,
                           std::uint32_t colour, CTrackPointList& out);
