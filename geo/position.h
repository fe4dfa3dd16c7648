// A WGS84 position: latitude and longitude in signed decimal degrees (north and east positive)
// and an altitude in metres.
//
// Where two coordinates are passed separately (constructors, ParseText) the longitude comes
// first; in every text the latitude comes first.
#pragma once

#include <string>
#include <string_view>

#include "geo/coordformat.h"

class CPosition {
public:
    CPosition() = default;
    // Longitude first.
    CPosition(double longitude, double latitude, double altitude)
        : m_dLatitude(latitude), m_dLongitude(longitude), m_dAltitude(altitude)
    {
    }
    // From the numbers of an NMEA sentence: longitude as dddmm.mmmm with its "E"/"W" text,
    // latitude as ddmm.mmmm with its "N"/"S" text. Only the exact texts "W" and "S" negate.
    // Altitude 0. Defined for every double; see IsNMEANumber for what a sentence accepts.
    CPosition(double nmeaLongitude, std::string_view eastWest, double nmeaLatitude, std::string_view northSouth);
    CPosition(const CPosition&) = default;
    CPosition& operator=(const CPosition&) = default;
    virtual ~CPosition() = default;

    // A dddmm.mmmm number whose whole part fits an int; anything else (1e300) a sentence treats
    // as no number at all.
    static bool IsNMEANumber(double value);

    // Number text of |value| in format 1, 2 or 3 ("07.500000", "4808.2292", "480813.75");
    // any other format leaves out unchanged. Degrees and minutes are truncated; when the printed
    // minutes or seconds would read 60 they carry into the next unit instead ("0100.0000").
    static void FormatDegrees(double value, std::string& out, CoordFormat format);
    static double MinutesOf(double degrees);
    static double SecondsOf(double degrees);

    // With the flag, " N" is appended for a latitude above 0 and " S" otherwise (0 is " S").
    void FormatLatitude(std::string& out, CoordFormat format, bool withHemisphere) const;
    // With the flag, " E" for a longitude above 0 and " W" otherwise.
    void FormatLongitude(std::string& out, CoordFormat format, bool withHemisphere) const;
    // The whole position on one line: latitude, separator, longitude; in UTM
    // "easting<sep>northing<sep>zone" with two decimals.
    void Format(std::string& out, std::string_view separator, CoordFormat format) const;

    // Reads user text in format 1, 2 or 3 (the leading number of each text, as "%lf" reads it);
    // a hemisphere of 1 means west or south. Returns false and changes nothing for any other
    // format, or when either text holds no number.
    bool ParseText(std::string_view longitudeText, int longitudeHemisphere, std::string_view latitudeText,
                   int latitudeHemisphere, CoordFormat format);

    // UTM on WGS84 (series of the transverse Mercator projection), with the Norway and Svalbard
    // zone exceptions. Northing and easting in metres, zone text such as "32U". Accurate to well
    // below a centimetre within a zone; latitudes outside -80..84 get the band letter 'Z'.
    void ToUTM(double& northing, double& easting, std::string& zone) const;
    char UTMBandLetter() const;
    // Reads the zone text as a zone number followed directly by a character: below 'N' (southern
    // bands, a blank) means the southern hemisphere; no character means northern. Sets latitude
    // and longitude and returns true; returns false and changes nothing when the text does not
    // start with a zone number. The altitude is kept.
    bool FromUTM(double northing, double easting, std::string_view zone);

    // Great-circle distance in metres on a sphere of 6378388 m plus half the altitude difference;
    // never negative.
    double DistanceTo(const CPosition& other) const;

    double m_dLatitude = 0.0;
    double m_dLongitude = 0.0;
    double m_dAltitude = 0.0;
};
