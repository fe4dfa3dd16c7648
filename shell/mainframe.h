// The main window and the program's composition root. It owns every long-lived object: the
// parser with the GPS state, the connection state, the sentence intake, the child view with the
// four pages, the command bar and its routes, and one controller per feature (receiver link,
// waypoints, dashboard) that owns that feature's commands, dialogs and messages. It keeps the
// settings of the main key that belong to no feature (the coordinate format, the web address).
#pragma once

#include <QMainWindow>
#include <QString>
#include <memory>
#include <string_view>

#include "geo/coordformat.h"
#include "link/connectionstate.h"
#include "link/intake.h"
#include "nmea/parser.h"
#include "shell/commandrouter.h"

class CChildView;
class CCommandBar;
class CDashboardController;
class CFitView;
class CFrameFileChooser;
class CLinkController;
class CMapController;
class CWaypointController;

class CMainFrame : public QMainWindow {
    Q_OBJECT
public:
    CMainFrame();
    ~CMainFrame() override;

    // One received line, 8-bit text exactly as read; the reader thread's hand-over lands here.
    int OnLine(std::string_view line);

    // Close the connection, then the window (a signal to end, and "Quit Tervion" after its check).
    void Quit();
    // The demo: replays the bundled trip and starts it over at its end.
    void StartDemo(const QString& file);
    // Fills the screen (a kiosk in a car or on a boat) or goes back to the window it was; the
    // panel is drawn at the largest scale that fits. Also where no window manager does it.
    void SetFullScreen(bool on);

    // Runs a command as if its item was chosen; false when it is disabled or has no route.
    bool RunCommand(int id);
    // Refreshes check marks and enabling of every item.
    void UpdateCommands();

    // The parts, for the start-up and the tests.
    CNMEAParser& Parser() { return m_parser; }
    CSentenceIntake& Intake() { return m_intake; }
    CChildView& View() { return *m_pChildView; }
    CCommandBar& CommandBar() { return *m_pCommandBar; }
    CFitView& FitView() { return *m_pFitView; }
    const CCommandRouter& Commands() const { return m_commands; }
    CLinkController& ReceiverLink() { return *m_pLink; }
    CWaypointController& Waypoints() { return *m_pWaypoints; }
    CMapController& Maps() { return *m_pMap; }
    CFrameFileChooser& FileChooser() { return *m_pFileChooser; }
    CoordFormat CoordinateFormat() const { return m_nCoordFormat; }

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void ReadSettings();
    void WriteSettings();
    // "Quit Tervion": as Quit, after saying in a box when the settings cannot be saved.
    void QuitFromMenu();
    void RegisterCommands();
    void SetCoordFormat(CoordFormat format);
    void ShowAbout();
    void ShowHelp();

    CCommandBar* m_pCommandBar = nullptr;
    CChildView* m_pChildView = nullptr;
    CFitView* m_pFitView = nullptr;
    QRect m_normalGeometry; // where the window was before it filled the screen
    CNMEAParser m_parser;
    CConnectionState m_connection;
    CSentenceIntake m_intake;
    CCommandRouter m_commands;
    CoordFormat m_nCoordFormat = CF_DD_DDDDDD;
    QString m_strWebAddress;
    std::unique_ptr<CFrameFileChooser> m_pFileChooser;
    std::unique_ptr<CLinkController> m_pLink;
    std::unique_ptr<CWaypointController> m_pWaypoints;
    std::unique_ptr<CDashboardController> m_pDashboard;
    std::unique_ptr<CMapController> m_pMap;
};
