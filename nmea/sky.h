// The satellites a receiver sees, of every satellite system, as the instruments and pages show
// them. The parser keeps one CSky up to date in both of its modes: with every talker read, from the
// GSV groups of each talker and signal and the GSA sentences of the current epoch; with only the
// GPS talker read, from the GSV table and the latest GSA exactly as the program always showed them.
#pragma once

#include <vector>

// The system ids of NMEA 4.11 (GSA field 18, GSV's signal tables); 0 when a satellite's system is
// not known.
enum GnssSystem : int {
    GNSS_UNKNOWN = 0,
    GNSS_GPS = 1, // also the SBAS satellites, which the GPS talker reports
    GNSS_GLONASS = 2,
    GNSS_GALILEO = 3,
    GNSS_BEIDOU = 4,
    GNSS_QZSS = 5,
    GNSS_NAVIC = 6,
};
constexpr int kGnssSystems = 7; // GNSS_UNKNOWN .. GNSS_NAVIC

// "GPS", "GLONASS", "Galileo", "BeiDou", "QZSS", "NavIC"; "unknown" for anything else.
constexpr const char* GnssSystemName(GnssSystem system)
{
    switch (system) {
    case GNSS_GPS: return "GPS";
    case GNSS_GLONASS: return "GLONASS";
    case GNSS_GALILEO: return "Galileo";
    case GNSS_BEIDOU: return "BeiDou";
    case GNSS_QZSS: return "QZSS";
    case GNSS_NAVIC: return "NavIC";
    default: return "unknown";
    }
}

// One satellite in view. A satellite is known by its system and number: GPS 5 and Galileo 5 are
// two satellites. Values are -1 where the receiver left the field empty.
//
// With every talker read, numbers are those of the satellite within its system, whatever range
// the receiver used for it: GPS 1-32 and SBAS 33-64 (or 120-158) under GPS, GLONASS 65-96,
// Galileo 1-36, BeiDou 1-63, QZSS 1-10. With only the GPS talker read they are as received.
struct CSkySatellite {
    GnssSystem m_nSystem = GNSS_UNKNOWN;
    int m_nPRN = 0;
    int m_nElevation = -1; // degrees
    int m_nAzimuth = -1;   // degrees
    int m_nSNR = -1;       // dB; the best of the signals the receiver reported for it
    bool m_bUsed = false;  // in the fix, by the GSA sentences of the current epoch
};

class CSky {
public:
    // Ordered by system, then number; each satellite once. With only the GPS talker read: the
    // records of the GSV table in the receiver's order, as many as the table and GSV's count allow.
    const std::vector<CSkySatellite>& Satellites() const { return m_satellites; }
    // Satellites in view and in use, as the pages show "N of M sats": with only the GPS talker,
    // GGA's count of satellites used and GSV's count in view, as received; with every talker, the
    // satellites of this sky and those the epoch's GSA sentences name (GGA's count until a GSA
    // came).
    int InView() const { return m_nInView; }
    int Used() const { return m_nUsed; }
    // The share of the satellites in view that are used, for the map's reception colour; 0 with
    // none in view. May exceed 1 when a receiver names more in use than in view.
    double UsedShare() const
    {
        return m_nInView > 0 ? static_cast<double>(m_nUsed) / static_cast<double>(m_nInView) : 0.0;
    }

    std::vector<CSkySatellite> m_satellites;
    int m_nInView = 0;
    int m_nUsed = 0;
};
