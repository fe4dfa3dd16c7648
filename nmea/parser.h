// The GPS state: one object per supported sentence, each holding the values of the latest line
// of its type, and the sky of satellites. ParseLine is the only way data gets in.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "nmea/ggasentence.h"
#include "nmea/gsasentence.h"
#include "nmea/gsvsentence.h"
#include "nmea/rmcsentence.h"
#include "nmea/sky.h"
#include "nmea/skytracker.h"
#include "nmea/tokenizer.h"
#include "nmea/vtgsentence.h"

class CNMEAParser {
public:
    CNMEAParser() = default;
    CNMEAParser(const CNMEAParser&) = delete;
    CNMEAParser& operator=(const CNMEAParser&) = delete;

    // Feeds one received line (8-bit text, normally still ending in CR LF, or LF alone) and
    // returns its SentenceType. A rejected or unknown line returns -1 and changes nothing. Tags
    // are matched exactly and case-sensitively; which talkers are known is m_bAllSystems'.
    //
    // With every talker read, a line of a known type can still be passed over: a GGA or RMC of
    // another talker for the UTC time of a GN one already read (receivers send one per system and
    // a combined one) returns its type and leaves the state as it was.
    int ParseLine(std::string_view line);

    // false: only the GP talker is known, as the program always read ("$GPGGA" and so on).
    // true: GGA, GSA, GSV, RMC and VTG of the talkers GP, GL, GA, GB, BD, GQ, QZ, GI and GN, into
    // the same objects. Taken from the next line on; the sky starts afresh when it changes.
    bool m_bAllSystems = false;

    // GGA's altitude field is the height above mean sea level and is shown as received. Some old
    // receivers put the height above the ellipsoid there instead: for them (true) the geoid
    // separation is taken off. Not the parser's to apply: it only keeps the choice for its readers.
    bool m_bSubtractGeoid = false;
    double ShownAltitude() const
    {
        return m_bSubtractGeoid ? m_gga.m_dAltitude - m_gga.m_dGeoidSep : m_gga.m_dAltitude;
    }
    // Whether ShownAltitude differs from the field, for the label that says so.
    bool AltitudeCorrected() const { return m_bSubtractGeoid && m_gga.m_dGeoidSep != 0.0; }

    CNMEATokenizer m_tokenizer;
    CGGASentence m_gga;
    CGSASentence m_gsa;
    // After a GSV line m_bMore tells whether that line's group is still incomplete, in both
    // modes. With every talker read it holds the latest GSV line of any talker, read as a GPGSV
    // line is: its table then mixes systems, and the satellites are m_sky's.
    CGSVSentence m_gsv;
    CRMCSentence m_rmc;
    CVTGSentence m_vtg;

    // What the satellite view, the List page and the map's reception colour show, in both modes.
    // With only the GP talker: after a complete GSV group the records of m_gsv's table
    // (UsableCount() of them, system GPS), each used when the latest GSA names it (renewed with
    // every GSA); InView() is m_gsv.m_nInView (after every GSV line), Used() m_gga.m_nSatsUsed
    // (after every GGA). With every talker: after a complete GSV group of any talker and signal
    // the satellites of the latest group of each, once each; used by the GSA sentences of the
    // current epoch (renewed with every GSA); the counts as CSky says.
    //
    // Read it through Sky(): with every talker read, the satellites are merged from the groups
    // and marked used only when someone asks, not after every line (a multi-system receiver
    // completes eight groups and sends four GSA a second). A test may set m_sky itself.
    const CSky& Sky() const
    {
        if (m_bSkyStale || m_bUsedStale) BringSkyUpToDate();
        return m_sky;
    }
    mutable CSky m_sky;

private:
    // The talker of a fix sentence last read into m_gga or m_rmc, and its time.
    struct FixSource {
        bool combined = false; // GN
        std::string time;
    };
    bool PassedOver(const FixSource& held, int talker) const;
    void Hold(FixSource& held, int talker, const std::string& time);

    void ParseAllSystems(int type, int talker);
    void SkyFromTable();
    void BringSkyUpToDate() const;
    void SkyFromTracker();
    void SwitchMode();

    CSkyTracker m_tracker;
    FixSource m_ggaSource, m_rmcSource;
    std::string m_strFixTime;            // UTC time text of the latest GGA or RMC that had one
    unsigned m_nFixTimes = 0;            // how often it changed: the epochs' clock
    std::vector<CSatellite> m_gsvBlocks; // of the current GSV line
    bool m_bSkyAllSystems = false;       // the mode m_sky was made in
    mutable bool m_bSkyStale = false;    // a group came complete since m_sky was filled
    mutable bool m_bUsedStale = false;   // a GSA came since m_sky's satellites were marked
};
