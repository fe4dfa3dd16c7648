// The main window. It owns every long-lived object of the program: the parser with the GPS state,
// the connection, the sentence intake, and the child view with the four pages. Settings are read
// when it is made and written when it goes.
#pragma once

#include <QMainWindow>
#include <QString>
#include <memory>
#include <string_view>

#include "link/connection.h"
#include "link/connectionstate.h"
#include "link/intake.h"
#include "link/logsettingsdlg.h"
#include "link/nmealog.h"
#include "link/serialsettingsdlg.h"
#include "waypoints/navigation.h"
#include "waypoints/waypoint.h"
#include "nmea/parser.h"
#include "shell/commandrouter.h"

class CCommandBar;
class CChildView;
class CFrameServices;

class CMainFrame : public QMainWindow {
    Q_OBJECT
public:
    CMainFrame();
    ~CMainFrame() override;

    // One received line, 8-bit text exactly as read; the reader thread's hand-over lands here.
    int OnLine(std::string_view line);

    // "Quit Tervion": close the connection, then the window.
    void Quit();

    // The file chooser of "Replay..." and the waypoint imports: the standard open dialog (the
    // advanced selector is not there yet, so its setting falls back to it). filter is a Qt filter
    // ("NMEA Files (*.nmea *.txt)"); false when the user cancels.
    bool ChooseOpenFile(QString& path, const QString& filter, const QString& pattern);

    // Opens the configured port ("Failed to open COM Port." and the reason when it cannot).
    bool OpenPort();
    // Closes the port or the replay; returns at once.
    void ClosePort();
    // Plays a log back as if a receiver sent it; false (after saying why) when it cannot.
    bool StartReplay(const QString& file);
    // The demo: replays the bundled trip and starts over when it ends.
    void StartDemo(const QString& file);
    // Sets the system clock from the latest RMC (the menu command and the fix-gained step).
    void SyncSystemClock();

    // Runs a command as if its item was chosen; false when it is disabled or has no route.
    bool RunCommand(int id);
    // Refreshes check marks and enabling of every item.
    void UpdateCommands();

    CNMEAParser& Parser() { return m_parser; }
    CSentenceIntake& Intake() { return m_intake; }
    CChildView& View() { return *m_pChildView; }
    CCommandBar& CommandBar() { return *m_pCommandBar; }
    const CCommandRouter& Commands() const { return m_commands; }
    CConnectionState& Connection() { return m_connection; }
    CConnection& Link() { return *m_pLink; }
    CSerialSettingsDlg& SerialSettings() { return m_serialSettings; }
    CLogSettingsDlg& LogSettings() { return m_logSettings; }
    CNMEALog& LogFile() { return m_logFile; }
    CWaypointList& Waypoints() { return m_waypoints; }
    CNavigation& Navigation() { return m_navigation; }
    // Writes the waypoint list to Waypoints.wdb (safely); says so when it cannot.
    bool SaveWaypoints();

    // Settings of the main key.
    bool m_bAutoConnect = false;
    bool m_bAdvancedFileSelector = false;
    int m_nCoordFormat = 1;
    QString m_strWebAddress;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void ReadSettings();
    void WriteSettings();
    void RegisterCommands();
    void RegisterLinkCommands();
    void RegisterDashboardCommands();
    void RegisterNavCommands();
    void LoadWaypoints();
    void ImportWaypoints(bool gpx);
    void ExportWaypoints();
    void SelectWaypoint();
    void SetUnits(int units);
    void SetCoordFormat(int format);
    void OnLinkClosed();
    void ShowAbout();
    void ShowHelp();

    CCommandBar* m_pCommandBar = nullptr;
    CChildView* m_pChildView = nullptr;
    CNMEAParser m_parser;
    CSerialSettingsDlg m_serialSettings;
    CLogSettingsDlg m_logSettings;
    CNMEALog m_logFile;
    CWaypointList m_waypoints;
    CNavigation m_navigation;
    CConnectionState m_connection;
    std::unique_ptr<CConnection> m_pLink;
    std::unique_ptr<CFrameServices> m_pServices;
    CSentenceIntake m_intake;
    CCommandRouter m_commands;
    QString m_strDemoFile;
};
