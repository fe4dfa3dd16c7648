// A full text dump of the GPS state to compare with (the line builders are in support/nmeatext.h).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "base/numtext.h"
#include "nmea/parser.h"
#include "support/nmeatext.h"

namespace nmeatest {

inline std::string D(double v) { return tervion::ShortestDouble(v); }

inline std::string Describe(const CPosition& p)
{
    return D(p.m_dLatitude) + "/" + D(p.m_dLongitude) + "/" + D(p.m_dAltitude);
}

inline std::string Describe(const CGGASentence& s)
{
    return "GGA time=" + s.m_strTime + " q=" + std::to_string(s.m_nQuality) +
           " sats=" + std::to_string(s.m_nSatsUsed) + " hdop=" + D(s.m_dHDOP) +
           " alt=" + D(s.m_dAltitude) + " geoid=" + D(s.m_dGeoidSep) + " age=" + D(s.m_dDGPSAge) +
           " station=" + std::to_string(s.m_nDGPSStation) + " pos=" + Describe(s.m_position);
}

inline std::string Describe(const CDOPWindow& w)
{
    return std::to_string(w.Count()) + ":" + D(w.Sum()) + ":" + D(w.Average());
}

inline std::string Describe(const CGSASentence& s)
{
    std::string out = "GSA mode=" + s.m_strMode + " fix=" + std::to_string(s.m_nFixType) + " prn=";
    for (int prn : s.m_anPRN) out += std::to_string(prn) + ",";
    out += " used=";
    for (const auto& [prn, one] : s.m_usedPRNs)
        out += std::to_string(prn) + ":" + std::to_string(one) + ",";
    out += " dop=" + D(s.m_dPDOP) + "/" + D(s.m_dHDOP) + "/" + D(s.m_dVDOP);
    out += " windows=" + Describe(s.m_pdopWindow) + " " + Describe(s.m_hdopWindow) + " " +
           Describe(s.m_vdopWindow);
    return out;
}

inline std::string Describe(const CGSVSentence& s)
{
    std::string out = "GSV count=" + std::to_string(s.m_nMsgCount) +
                      " number=" + std::to_string(s.m_nMsgNumber) +
                      " more=" + std::to_string(s.m_bMore) +
                      " inview=" + std::to_string(s.m_nInView);
    for (const CSatellite& sat : s.m_sats)
        out += " [" + std::to_string(sat.m_nPRN) + "," + std::to_string(sat.m_nElevation) + "," +
               std::to_string(sat.m_nAzimuth) + "," + std::to_string(sat.m_nSNR) + "]";
    return out;
}

inline std::string Describe(const CRMCSentence& s)
{
    return "RMC time=" + s.m_strTime + " status=" + s.m_strStatus + " kn=" + D(s.m_dSpeedKnots) +
           " course=" + D(s.m_dCourse) + " date=" + s.m_strDate + " magvar=" + D(s.m_dMagVar) +
           s.m_strMagVarDir + " kmh=" + D(s.m_dSpeedKmh) + " sod=" + D(s.m_dSecondsOfDay) +
           " dt=" + s.m_time.ToText() + " pos=" + Describe(s.m_position);
}

// Every field of every sentence object, one line each.
inline std::string Describe(const CNMEAParser& p)
{
    return Describe(p.m_gga) + "\n" + Describe(p.m_gsa) + "\n" + Describe(p.m_gsv) + "\n" +
           Describe(p.m_rmc) + "\n";
}

} // namespace nmeatest
