#include "nmea/parser.h"

#include "base/numtext.h"

namespace {

// The talkers read with every satellite system, in the order of kTalkerSystem.
enum Talker : int { T_GP, T_GL, T_GA, T_GB, T_BD, T_GQ, T_QZ, T_GI, T_GN };

// The system a talker reports on; the combined talker GN names none.
constexpr GnssSystem kTalkerSystem[] = {GNSS_GPS,  GNSS_GLONASS, GNSS_GALILEO, GNSS_BEIDOU, GNSS_BEIDOU,
                                        GNSS_QZSS, GNSS_QZSS,    GNSS_NAVIC,   GNSS_UNKNOWN};

constexpr unsigned Pack(char a, char b, char c = '\0')
{
    return static_cast<unsigned>(static_cast<unsigned char>(a)) << 16 |
           static_cast<unsigned>(static_cast<unsigned char>(b)) << 8 | static_cast<unsigned char>(c);
}

int TalkerOf(char a, char b)
{
    switch (Pack(a, b)) {
    case Pack('G', 'P'): return T_GP;
    case Pack('G', 'L'): return T_GL;
    case Pack('G', 'A'): return T_GA;
    case Pack('G', 'B'): return T_GB;
    case Pack('B', 'D'): return T_BD;
    case Pack('G', 'Q'): return T_GQ;
    case Pack('Q', 'Z'): return T_QZ;
    case Pack('G', 'I'): return T_GI;
    case Pack('G', 'N'): return T_GN;
    default: return -1;
    }
}

int TypeOf(char a, char b, char c)
{
    switch (Pack(a, b, c)) {
    case Pack('G', 'G', 'A'): return ST_GGA;
    case Pack('G', 'S', 'A'): return ST_GSA;
    case Pack('G', 'S', 'V'): return ST_GSV;
    case Pack('R', 'M', 'C'): return ST_RMC;
    case Pack('V', 'T', 'G'): return ST_VTG;
    default: return ST_INVALID;
    }
}

// What a GSA reports on: the talker's system; for GN the system id of NMEA 4.10 (field 18, a
// whole number: the SiRF-TriG puts a dilution with a fraction there), or else the range of its
// first satellite. byRange tells that each satellite's own range decides.
GnssSystem SystemOfGSA(const CNMEATokenizer& t, int talker, bool& byRange)
{
    byRange = false;
    if (talker != T_GN) return kTalkerSystem[talker];
    int id = 0;
    if (tervion::ParseWholeInt(t.GetField(18), id) && id >= GNSS_GPS && id <= GNSS_NAVIC)
        return static_cast<GnssSystem>(id);
    byRange = true;
    for (int f = 3; f <= 14; ++f) {
        int prn = 0;
        if (t.GetInt(f, prn) && prn > 0) return IdentifySatellite(GNSS_UNKNOWN, prn).system;
    }
    return GNSS_UNKNOWN;
}

} // namespace

int CNMEAParser::ParseLine(std::string_view line)
{
    if (m_bAllSystems != m_bSkyAllSystems) SwitchMode();

    // The tag alone ("$GPGGA" and the delimiter that ends it, as the tokenizer would find them)
    // tells the type: a line of any other is not worth splitting or summing.
    const std::size_t dollar = !line.empty() && line[0] == '$' ? 0 : line.find('$');
    if (dollar == std::string_view::npos) return ST_INVALID;
    const std::string_view text = line.substr(dollar);
    if (text.size() < 7) return ST_INVALID;
    const char end = text[6];
    // An LF ends a field only where it ends the line without a CR before it.
    if (end != ',' && end != '*' && end != '\r' && !(end == '\n' && text.size() == 7)) return ST_INVALID;
    const int type = TypeOf(text[3], text[4], text[5]);
    if (type == ST_INVALID) return ST_INVALID;
    const int talker = TalkerOf(text[1], text[2]);
    if (talker < 0 || (talker != T_GP && !m_bAllSystems)) return ST_INVALID;

    if (m_tokenizer.Tokenize(text) == 0) return ST_INVALID;
    if (m_bAllSystems) {
        ParseAllSystems(type, talker);
        return type;
    }

    switch (type) {
    case ST_GGA:
        m_gga.Parse(m_tokenizer);
        m_sky.m_nUsed = m_gga.m_nSatsUsed;
        break;
    case ST_GSA:
        m_gsa.Parse(m_tokenizer);
        for (CSkySatellite& s : m_sky.m_satellites) s.m_bUsed = m_gsa.IsUsed(s.m_nPRN);
        break;
    case ST_GSV:
        m_gsv.Parse(m_tokenizer);
        m_sky.m_nInView = m_gsv.m_nInView;
        // Mid-group the table mixes two groups.
        if (!m_gsv.m_bMore) SkyFromTable();
        break;
    case ST_RMC: m_rmc.Parse(m_tokenizer); break;
    default: m_vtg.Parse(m_tokenizer); break;
    }
    return type;
}

// A receiver that sends GGA (or RMC) per system and a combined one for each fix has the combined
// one read, whichever order they come in; lines without a time cannot be matched and are read.
bool CNMEAParser::PassedOver(const FixSource& held, int talker) const
{
    return talker != T_GN && held.combined && !held.time.empty() && m_tokenizer.GetField(1) == held.time;
}

void CNMEAParser::Hold(FixSource& held, int talker, const std::string& time)
{
    held.combined = talker == T_GN;
    // Only a combined line's time is ever compared.
    if (held.combined) held.time = time;
    if (!time.empty() && time != m_strFixTime) {
        m_strFixTime = time;
        ++m_nFixTimes;
    }
}

void CNMEAParser::ParseAllSystems(int type, int talker)
{
    const CNMEATokenizer& t = m_tokenizer;
    switch (type) {
    case ST_GGA:
        if (PassedOver(m_ggaSource, talker)) return;
        m_gga.Parse(t);
        Hold(m_ggaSource, talker, m_gga.m_strTime);
        if (!m_tracker.AnyGSA()) m_sky.m_nUsed = m_gga.m_nSatsUsed;
        break;
    case ST_RMC:
        if (PassedOver(m_rmcSource, talker)) return;
        m_rmc.Parse(t);
        Hold(m_rmcSource, talker, m_rmc.m_strTime);
        break;
    case ST_GSA: {
        bool byRange = false;
        const GnssSystem system = SystemOfGSA(t, talker, byRange);
        // The dilutions are the epoch's, repeated in each of its GSA: the windows take them once.
        m_gsa.Read(t, m_tracker.BeginGSA(system, m_nFixTimes));
        for (int prn : m_gsa.m_usedPRNs)
            if (prn > 0) m_tracker.AddUsed(IdentifySatellite(byRange ? GNSS_UNKNOWN : system, prn));
        m_bUsedStale = true;
        m_sky.m_nUsed = m_tracker.UsedCount();
        break;
    }
    case ST_GSV: {
        m_gsvBlocks.clear();
        const bool header = m_gsv.Read(t, &m_gsvBlocks);
        if (m_tracker.AddGSV(t, talker, kTalkerSystem[talker], header ? m_gsv.m_nMsgCount : 0,
                             header ? m_gsv.m_nMsgNumber : 0, m_gsvBlocks))
            SkyFromTracker();
        break;
    }
    default:
        // VTG holds nothing, so there is nothing to choose between talkers: every VTG line counts
        // as one. (Were its fields read, the GN one of an epoch would win as for GGA and RMC.)
        m_vtg.Parse(t);
        break;
    }
}

void CNMEAParser::SkyFromTable()
{
    const int count = m_gsv.UsableCount();
    m_sky.m_satellites.resize(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        const CSatellite& from = m_gsv.m_sats[i];
        CSkySatellite& to = m_sky.m_satellites[static_cast<std::size_t>(i)];
        to.m_nSystem = GNSS_GPS;
        to.m_nPRN = from.m_nPRN;
        to.m_nElevation = from.m_nElevation;
        to.m_nAzimuth = from.m_nAzimuth;
        to.m_nSNR = from.m_nSNR;
        to.m_bUsed = m_gsa.IsUsed(from.m_nPRN);
    }
}

void CNMEAParser::SkyFromTracker()
{
    m_bSkyStale = true;
    m_sky.m_nUsed = m_tracker.AnyGSA() ? m_tracker.UsedCount() : m_gga.m_nSatsUsed;
}

void CNMEAParser::BringSkyUpToDate() const
{
    if (m_bSkyStale) {
        m_tracker.FillSatellites(m_sky.m_satellites); // marks them used too
        m_sky.m_nInView = static_cast<int>(m_sky.m_satellites.size());
    } else {
        m_tracker.MarkUsed(m_sky.m_satellites);
    }
    m_bSkyStale = false;
    m_bUsedStale = false;
}

// Nothing of the other mode's sky is kept: each mode's rules start from what the sentence
// objects hold now.
void CNMEAParser::SwitchMode()
{
    m_bSkyAllSystems = m_bAllSystems;
    m_tracker.Clear();
    m_ggaSource = FixSource();
    m_rmcSource = FixSource();
    m_strFixTime.clear();
    m_bSkyStale = false;
    m_bUsedStale = false;
    m_sky = CSky();
    m_sky.m_nUsed = m_gga.m_nSatsUsed;
    if (!m_bAllSystems) {
        m_sky.m_nInView = m_gsv.m_nInView;
        SkyFromTable();
    }
}
