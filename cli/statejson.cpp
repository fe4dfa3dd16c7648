#include "cli/statejson.h"

#include <cstddef>
#include <string>
#include <string_view>

#include "cli/jsonwriter.h"
#include "nmea/fields.h"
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

// The key of a field is the member's name, except for the DOP windows: they are written as their
// averages, under the names scripts know them by.
std::string_view JsonKey(std::string_view member)
{
    if (member == "m_pdopWindow") return "avgPDOP";
    if (member == "m_hdopWindow") return "avgHDOP";
    if (member == "m_vdopWindow") return "avgVDOP";
    return member;
}

// Writes the fields of a description as the members of the object being written.
class CJsonFields {
public:
    explicit CJsonFields(CJsonWriter& w) : m_w(w) {}

    template <typename T>
    void operator()(std::string_view name, const T& value)
    {
        m_w.Key(JsonKey(name));
        Value(value);
    }

private:
    void Value(const std::string& text) { m_w.String(text); }
    void Value(int value) { m_w.Int(value); }
    void Value(bool value) { m_w.Bool(value); }
    void Value(double value) { m_w.Double(value); }

    // The PRNs used in the fix, ascending.
    void Value(const CPRNSet& used)
    {
        m_w.BeginArray();
        for (int prn : used) m_w.Int(prn);
        m_w.EndArray();
    }

    // "YYYY-MM-DD HH:MM:SS"; null until a usable date and time arrived.
    void Value(const CDateTime& time)
    {
        if (time.IsSet())
            m_w.String(time.ToText());
        else
            m_w.Null();
    }

    // What a window is kept for: its average, null while it is empty.
    void Value(const CDOPWindow& window)
    {
        if (window.Count() == 0)
            m_w.Null();
        else
            m_w.Double(window.Average());
    }

    // Latitude and longitude under the short keys they always had here. A parsed position has
    // no altitude (it is always 0), so none is written.
    void Value(const CPosition& p)
    {
        m_w.BeginObject();
        m_w.Key("latitude");
        m_w.Double(p.m_dLatitude);
        m_w.Key("longitude");
        m_w.Double(p.m_dLongitude);
        m_w.EndObject();
    }

    template <typename T>
    requires HasFields<T>
    void Value(const T& object)
    {
        m_w.BeginObject();
        VisitFields(object, *this);
        m_w.EndObject();
    }

    // A table; a record in it (a satellite) is written as the array of its values, in the order
    // of its description, to keep the table short.
    template <typename T, std::size_t N>
    void Value(const T (&items)[N])
    {
        m_w.BeginArray();
        for (const T& item : items) {
            if constexpr (HasFields<T>) {
                m_w.BeginArray();
                VisitFields(item, [this](std::string_view, const auto& value) { this->Value(value); });
                m_w.EndArray();
            } else {
                Value(item);
            }
        }
        m_w.EndArray();
    }

    CJsonWriter& m_w;
};

} // namespace

std::string StateToJson(const CNMEAParser& p, const CLineCounts& c)
{
    CJsonWriter w;
    w.BeginObject();
    w.Key("lines");
    w.Int(c.lines);
    w.Key("types");
    w.BeginObject();
    // One key and its value to a line.
    // clang-format off
    w.Key("GGA"); w.Int(c.gga);
    w.Key("GSA"); w.Int(c.gsa);
    w.Key("GSV"); w.Int(c.gsv);
    w.Key("RMC"); w.Int(c.rmc);
    w.Key("VTG"); w.Int(c.vtg);
    w.Key("other"); w.Int(c.other);
    // clang-format on
    w.EndObject();

    // Every field of each sentence object, as nmea/fields.h lists them; VTG holds none.
    CJsonFields fields(w);
    fields("gga", p.m_gga);
    fields("gsa", p.m_gsa);
    fields("gsv", p.m_gsv);
    fields("rmc", p.m_rmc);

    // The sky as the satellite view draws it: each satellite once, by system and number; -1 for
    // a value the receiver left empty.
    w.Key("satellites");
    w.BeginArray();
    for (const CSkySatellite& s : p.Sky().Satellites()) {
        w.BeginObject();
        // One key and its value to a line.
        // clang-format off
        w.Key("system"); w.String(GnssSystemName(s.m_nSystem));
        w.Key("PRN"); w.Int(s.m_nPRN);
        w.Key("elevation"); w.Int(s.m_nElevation);
        w.Key("azimuth"); w.Int(s.m_nAzimuth);
        w.Key("SNR"); w.Int(s.m_nSNR);
        w.Key("used"); w.Bool(s.m_bUsed);
        // clang-format on
        w.EndObject();
    }
    w.EndArray();
    // The "N of M sats" of the pages.
    w.Key("satellitesInView");
    w.Int(p.Sky().InView());
    w.Key("satellitesUsed");
    w.Int(p.Sky().Used());

    w.EndObject();
    return w.Text();
}
