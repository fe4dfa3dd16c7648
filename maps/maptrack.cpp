/*
 * Turns a recorded NMEA log into coloured map points. ReadTrack pulls the file through a line
 * splitter into a local handler, which parses each wanted line, converts fixes to pixels and
 * appends them to the caller's list. QualityColour gives the reception colour that the handler
 * carries from a satellite group to the fixes after it.
 */
#include "maps/maptrack.h"

#include <QFile>

#include <cmath>
#include <string_view>

#include "maps/mapinfo.h"
#include "nmea/linesplitter.h"
#include "nmea/parser.h"
#include "nmea/sentencetype.h"

std::uint32_t QualityColour(double quality)
{
    static constexpr std::uint8_t kRamp[5][3] = {
        {0xFF, 0x00, 0x00}, {0xFF, 0x66, 0x00}, {0xFF, 0xFF, 0x00}, {0x66, 0xFF, 0x00}, {0x00, 0xFF, 0x00}};
    // For example 0.3 gives x 1.2, so k is 1 and f is 0.2: green runs from 102 towards 255 and
    // reaches 132, which makes FF8400.
    double q = quality;
    if (!(q >= 0.0)) q = 0.0; // NaN too: no satellite in view is no reception
    // At 1.0 k would be 4 and kRamp[k + 1] would lie past the last row.
    if (q >= 1.0) q = 0.999;
    const double x = 4.0 * q;
    const int k = static_cast<int>(x);
    const double f = x - k;
    std::uint32_t colour = 0;
    for (int c = 0; c < 3; ++c) {
        // The difference in single precision, the product in double, the sum in single again.
        const float from = kRamp[k][c];
        const float difference = static_cast<float>(kRamp[k + 1][c]) - from;
        const float sum = from + static_cast<float>(difference * f);
        colour = (colour << 8) | static_cast<std::uint32_t>(static_cast<int>(sum));
    }
    return colour;
}

CTrackReadResult ReadTrack(const QString& path, const CMapInfo& map, bool colorCodeReception,
                           std::uint32_t colour, CTrackPointList& out)
{
    CTrackReadResult result;
    result.colour = colour;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return result;
    result.opened = true;

    CNMEAParser parser;
    // A log of a receiver of several systems carries GN lines; read them as the link does.
    parser.m_bAllSystems = true;
    QPoint last(0, 0);
    bool broken = true; // the first point starts a line

    auto handle = [&](std::string_view line) {
        // The type test reads line[4], so shorter lines must go first.
        if (line.size() < 5) return;
        const char kind = line[4];
        if (kind != 'G' && !(colorCodeReception && kind == 'S')) return;
        ++result.lines;
        const int type = parser.ParseLine(line);
        if (type == ST_GSV && colorCodeReception && !parser.m_gsv.m_bMore)
            result.colour = QualityColour(parser.Sky().UsedShare());
        if (type != ST_GGA || !map.IsCalibrated()) return;
        if (parser.m_gga.m_nQuality == 0) {
            broken = true;
            return;
        }
        ++result.fixes;
        QPoint pixel;
        // A repeated pixel leaves broken as it is, so after a gap the next new pixel still starts
        // a line.
        if (!map.GeoToPixel(parser.m_gga.m_position, pixel) || pixel == last) return;
        out.push_back({pixel, result.colour, broken});
        broken = false;
        last = pixel;
    };

    CLineSplitter splitter;
    std::vector<char> buffer(std::size_t{64} * 1024);
    for (;;) {
        const qint64 got = file.read(buffer.data(), static_cast<qint64>(buffer.size()));
        if (got <= 0) break;
        splitter.Feed(buffer.data(), static_cast<std::size_t>(got));
        std::string_view line;
        while (splitter.Next(line)) handle(line);
    }
    // A last line without a line end never comes out of Next.
    const std::string rest = splitter.TakeRest();
    if (!rest.empty()) handle(rest);
    return result;
}
