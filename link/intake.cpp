#include "link/intake.h"

#include "link/receptiontimeout.h"
#include "nmea/timeofday.h"

CSentenceIntake::CSentenceIntake(CNMEAParser& parser, const CConnectionState& connection)
    : m_parser(parser), m_connection(connection)
{
}

int CSentenceIntake::HandleLine(std::string_view line)
{
    const int type = m_parser.ParseLine(line);
    const bool logging = m_pLog && m_pLog->IsLogging();
    if (line == kReceptionTimeoutLine) SetLive(false);

    switch (type) {
    case ST_GGA: OnGGA(); break;
    case ST_GSV: OnGSV(); break;
    case ST_RMC: OnRMC(); break;
    default: break;
    }

    const int shownAs = (type >= ST_GGA && type <= ST_VTG) ? type : ST_INVALID;
    if (m_pMonitor && m_pMonitor->Shows(shownAs)) m_pMonitor->AddLine(line);

    if (type == ST_GGA || type == ST_RMC) {
        // The fix this line and the lines after it belong to, for the log rates.
        nmeatime::TimeOfDay tod;
        const std::string& time = type == ST_GGA ? m_parser.m_gga.m_strTime : m_parser.m_rmc.m_strTime;
        if (nmeatime::ReadTime(time, tod)) m_dEpoch = tod.SecondsOfDay();
    }
    const double epoch = m_parser.m_bAllSystems ? m_dEpoch : -1.0;
    if (logging && m_pLog->Decide(shownAs, m_parser.m_gsv.m_bMore, epoch)) m_pLog->Write(line);
    return type;
}

void CSentenceIntake::SetLive(bool live)
{
    if (live == m_bLive) return;
    m_bLive = live;
    if (m_pInstruments) m_pInstruments->SetLive(live);
    if (m_pDataPage) m_pDataPage->SetLive(live);
}

void CSentenceIntake::OnGGA()
{
    const CGGASentence& gga = m_parser.m_gga;
    // A GGA fix counts only while the latest RMC does not call it void.
    const bool fix = gga.m_nQuality != 0 && m_parser.m_rmc.m_strStatus != "V";
    SetLive(fix);
    if (fix) ++m_nFixCount;
    if (m_pServices) m_pServices->KeepAwake();
    if (m_pInstruments) {
        m_pInstruments->SetAltitude(m_parser.ShownAltitude());
        // A GGA without a usable time (empty before the first fix) leaves the clock alone.
        nmeatime::TimeOfDay tod;
        if (nmeatime::ReadTime(gga.m_strTime, tod)) m_pInstruments->SetTimeOfDay(tod.SecondsOfDay());
    }
    if (gga.m_nQuality != 0) {
        if (m_pMap) m_pMap->SetPosition(gga.m_position);
        if (m_pNavigation) m_pNavigation->CheckArrival();
    }
    if (m_pDataPage) m_pDataPage->Update(m_parser);
}

void CSentenceIntake::OnGSV()
{
    const CGSVSentence& gsv = m_parser.m_gsv;
    if (gsv.m_bMore) return;
    if (m_pInstruments) m_pInstruments->SetSatellites(m_parser);
    // The sky's counts: with only the GP talker read they are GGA's satellites used and GSV's in
    // view, as always; with every talker, the satellites of all systems. None in view is no
    // reception, not a division by zero.
    if (m_pMap && m_pMap->ColorCodeReception()) m_pMap->SetReception(m_parser.Sky().UsedShare());
}

void CSentenceIntake::OnRMC()
{
    const CRMCSentence& rmc = m_parser.m_rmc;
    const bool fix = m_parser.m_gga.m_nQuality > 0 && rmc.m_strStatus != "V";
    SetLive(fix);
    if (fix) ++m_nFixCount;
    if (m_parser.m_gga.m_nQuality > 0) {
        if (!m_bFix) {
            m_bFix = true;
            if (m_pMap) m_pMap->SetFixValid(true);
            if (m_bAutoSync && m_connection.m_bOpen && !m_connection.m_bReplaying && m_pServices)
                m_pServices->SyncSystemClock();
            if (m_bPlaySound && m_pServices) m_pServices->PlaySound("notify.wav");
        }
        if (rmc.m_dSpeedKmh > 1.0) {
            // The course of a receiver standing still wanders; below walking pace it is kept.
            if (m_pNavigation && m_pNavigation->HasTarget()) {
                double bearing = m_pNavigation->BearingToTarget();
                double distance = m_pNavigation->DistanceToTarget();
                if (m_pInstruments) m_pInstruments->SetHeading(rmc.m_dCourse, bearing, distance);
                if (m_pMap) m_pMap->SetBearingField(bearing);
            } else if (m_pInstruments) {
                m_pInstruments->SetHeading(rmc.m_dCourse, -1.0, -1.0);
            }
            if (m_pMap) m_pMap->SetHeadingField(rmc.m_dCourse);
        }
        if (m_pInstruments) {
            m_pInstruments->SetSpeed(rmc.m_dSpeedKmh);
            m_pInstruments->AddFix(rmc, m_connection.m_bReplaying);
        }
        if (m_pDataPage) m_pDataPage->Update(m_parser);
    } else {
        if (m_pInstruments) m_pInstruments->SetSpeed(0.0);
        if (m_bFix) {
            m_bFix = false;
            if (m_pMap) m_pMap->SetFixValid(false);
            if (m_bPlaySound && m_pServices) m_pServices->PlaySound("online.wav");
        }
    }
}
