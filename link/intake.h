// The one hub every received line goes through: parse it, feed the consumers, decide whether the
// fix was gained or lost, show it in the monitor, and hand it to the log.
#pragma once

#include <string_view>

#include "link/connectionstate.h"
#include "link/consumers.h"
#include "nmea/parser.h"

class CSentenceIntake {
public:
    CSentenceIntake(CNMEAParser& parser, const CConnectionState& connection);

    // One received line, 8-bit text exactly as read (normally ending in CR LF). Returns its
    // SentenceType.
    int HandleLine(std::string_view line);

    void SetInstruments(IInstrumentSink* sink) { m_pInstruments = sink; }
    void SetMap(IMapSink* sink) { m_pMap = sink; }
    void SetDataPage(IDataPageSink* sink) { m_pDataPage = sink; }
    void SetMonitor(IMonitorSink* sink) { m_pMonitor = sink; }
    void SetNavigation(INavigationSink* sink) { m_pNavigation = sink; }
    void SetLog(ILogSink* sink) { m_pLog = sink; }
    void SetServices(IIntakeServices* services) { m_pServices = services; }

    bool HasFix() const { return m_bFix; }
    // Whether the instruments and the List page show current values; false from the reception
    // time-out, a closed source or a lost fix until the next fix. Told to them on a change only.
    bool IsLive() const { return m_bLive; }
    void SetLive(bool live);
    // Counts the GGA and RMC lines that carried a fix: whoever times the last fix sees it change.
    unsigned FixCount() const { return m_nFixCount; }

    // Settings toggled from the Tools menu and stored by the main frame.
    bool m_bPlaySound = true;
    bool m_bAutoSync = false;

private:
    void OnGGA();
    void OnGSV();
    void OnRMC();

    CNMEAParser& m_parser;
    const CConnectionState& m_connection;
    bool m_bFix = false;
    bool m_bLive = true; // as the sinks start
    unsigned m_nFixCount = 0;
    double m_dEpoch = -1.0; // UTC second of day of the latest GGA or RMC with a usable time
    IInstrumentSink* m_pInstruments = nullptr;
    IMapSink* m_pMap = nullptr;
    IDataPageSink* m_pDataPage = nullptr;
    IMonitorSink* m_pMonitor = nullptr;
    INavigationSink* m_pNavigation = nullptr;
    ILogSink* m_pLog = nullptr;
    IIntakeServices* m_pServices = nullptr;
};
