#include "cli/statejson.h"

#include "cli/jsonwriter.h"
#include "nmea/parser.h"

void CLineCounts::Count(int sentenceType)
{
    ++lines;
    switch (sentenceType) {
    case ST_GGA: ++gga; break;
    case ST_GSA: ++gsa; break;
    case ST_GSV: ++gsv; break;
    case ST_RMC: ++rmc; break;
    case ST_VTG: ++vtg; break;
    default: ++other; break;
    }
}

namespace {
void WritePosition(CJsonWriter& w, const CPosition& p)
{
    w.Key("m_position");
    w.BeginObject();
    w.Key("latitude");
    w.Double(p.m_dLatitude);
    w.Key("longitude");
    w.Double(p.m_dLongitude);
    w.EndObject();
}

void WriteAverage(CJsonWriter& w, const char* key, const CDOPWindow& window)
{
    w.Key(key);
    if (window.Count() == 0)
        w.Null();
    else
        w.Double(window.Average());
}
} // namespace

std::string StateToJson(const CNMEAParser& p, const CLineCounts& c)
{
    CJsonWriter w;
    w.BeginObject();
    w.Key("lines");
    w.Int(c.lines);
    w.Key("types");
    w.BeginObject();
    w.Key("GGA"); w.Int(c.gga);
    w.Key("GSA"); w.Int(c.gsa);
    w.Key("GSV"); w.Int(c.gsv);
    w.Key("RMC"); w.Int(c.rmc);
    w.Key("VTG"); w.Int(c.vtg);
    w.Key("other"); w.Int(c.other);
    w.EndObject();

    const CGGASentence& gga = p.m_gga;
    w.Key("gga");
    w.BeginObject();
    w.Key("m_strTime"); w.String(gga.m_strTime);
    w.Key("m_nQuality"); w.Int(gga.m_nQuality);
    w.Key("m_nSatsUsed"); w.Int(gga.m_nSatsUsed);
    w.Key("m_dHDOP"); w.Double(gga.m_dHDOP);
    w.Key("m_dAltitude"); w.Double(gga.m_dAltitude);
    w.Key("m_dGeoidSep"); w.Double(gga.m_dGeoidSep);
    w.Key("m_dDGPSAge"); w.Double(gga.m_dDGPSAge);
    w.Key("m_nDGPSStation"); w.Int(gga.m_nDGPSStation);
    WritePosition(w, gga.m_position);
    w.EndObject();

    const CGSASentence& gsa = p.m_gsa;
    w.Key("gsa");
    w.BeginObject();
    w.Key("m_strMode"); w.String(gsa.m_strMode);
    w.Key("m_nFixType"); w.Int(gsa.m_nFixType);
    w.Key("m_anPRN");
    w.BeginArray();
    for (int prn : gsa.m_anPRN) w.Int(prn);
    w.EndArray();
    w.Key("m_usedPRNs");
    w.BeginArray();
    for (const auto& entry : gsa.m_usedPRNs) w.Int(entry.first);
    w.EndArray();
    w.Key("m_dPDOP"); w.Double(gsa.m_dPDOP);
    w.Key("m_dHDOP"); w.Double(gsa.m_dHDOP);
    w.Key("m_dVDOP"); w.Double(gsa.m_dVDOP);
    WriteAverage(w, "avgPDOP", gsa.m_pdopWindow);
    WriteAverage(w, "avgHDOP", gsa.m_hdopWindow);
    WriteAverage(w, "avgVDOP", gsa.m_vdopWindow);
    w.EndObject();

    const CGSVSentence& gsv = p.m_gsv;
    w.Key("gsv");
    w.BeginObject();
    w.Key("m_nMsgCount"); w.Int(gsv.m_nMsgCount);
    w.Key("m_nMsgNumber"); w.Int(gsv.m_nMsgNumber);
    w.Key("m_bMore"); w.Bool(gsv.m_bMore);
    w.Key("m_nInView"); w.Int(gsv.m_nInView);
    w.Key("m_sats");
    w.BeginArray();
    for (const CSatellite& s : gsv.m_sats) {
        w.BeginArray();
        w.Int(s.m_nPRN);
        w.Int(s.m_nElevation);
        w.Int(s.m_nAzimuth);
        w.Int(s.m_nSNR);
        w.EndArray();
    }
    w.EndArray();
    w.EndObject();

    const CRMCSentence& rmc = p.m_rmc;
    w.Key("rmc");
    w.BeginObject();
    w.Key("m_strTime"); w.String(rmc.m_strTime);
    w.Key("m_strStatus"); w.String(rmc.m_strStatus);
    w.Key("m_dSpeedKnots"); w.Double(rmc.m_dSpeedKnots);
    w.Key("m_dCourse"); w.Double(rmc.m_dCourse);
    w.Key("m_strDate"); w.String(rmc.m_strDate);
    w.Key("m_dMagVar"); w.Double(rmc.m_dMagVar);
    w.Key("m_strMagVarDir"); w.String(rmc.m_strMagVarDir);
    w.Key("m_dSpeedKmh"); w.Double(rmc.m_dSpeedKmh);
    w.Key("m_dSecondsOfDay"); w.Double(rmc.m_dSecondsOfDay);
    w.Key("m_time");
    if (rmc.m_time.IsSet())
        w.String(rmc.m_time.ToText());
    else
        w.Null();
    WritePosition(w, rmc.m_position);
    w.EndObject();

    w.EndObject();
    return w.Text();
}
