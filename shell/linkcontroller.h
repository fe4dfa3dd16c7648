// The receiver link as the window offers it: the GPS and Log menus, connecting and replaying,
// logging, the clock set from GPS time, the SiRF commands, the fix sounds, and the messages that
// go with them. It owns the connection, the port and log settings and the log file, and serves
// the intake with sounds, the clock and keeping the screen on.
#pragma once

#include <QObject>
#include <QString>
#include <memory>
#include <string_view>

#include "link/connection.h"
#include "link/consumers.h"
#include "link/logsettingsdlg.h"
#include "link/nmealog.h"
#include "link/serialsettingsdlg.h"
#include "shell/linksummary.h"

class CCommandRouter;
class CNMEAParser;
class CRegistryKey;
class CSentenceIntake;
struct CConnectionState;
class QWidget;

namespace platform {
class IFileChooser;
}

class CLinkController : public QObject, public IIntakeServices {
    Q_OBJECT
public:
    // window owns the dialogs and messages; every reference must outlive the controller. Lines
    // the connection reads go to intake.
    CLinkController(QWidget* window, CNMEAParser& parser, CSentenceIntake& intake, CConnectionState& connection,
                    platform::IFileChooser& chooser);
    ~CLinkController() override;

    // The GPS and Log menus, "Sync SysClock", "Auto Sync" and "Fix Sound".
    void RegisterCommands(CCommandRouter& router);

    // Settings of the main key: AutoConnect, AutoSync, PlaySound (4-byte flags).
    void ReadSettings(CRegistryKey& key);
    void WriteSettings(CRegistryKey& key) const;
    bool AutoConnect() const { return m_bAutoConnect; }
    // "All Satellite Systems" (stored under SerialPort): the parser reads every talker from the
    // next line on.
    void SetAllSystems(bool on);
    // "Subtract Geoid Separation" (stored under SerialPort, off when absent): for receivers that
    // send the ellipsoidal height where GGA's altitude above mean sea level belongs.
    void SetSubtractGeoid(bool on);

    // Opens the configured port ("Failed to open COM Port." and the reason when it cannot), or
    // starts the configured network source, which keeps trying until ClosePort; the first failed
    // attempt after it is said in a box, every later one only in the window's title.
    bool OpenPort();
    // Closes the port or the replay; returns at once.
    void ClosePort();
    // Plays a log back as if a receiver sent it; false (after saying why) when it cannot. A
    // replay the user starts ends the demo.
    bool StartReplay(const QString& file);
    // The demo: replays the bundled trip and starts over when it ends, until the user closes it
    // or replays a log of their own.
    void StartDemo(const QString& file);
    // Ends the demo's restarting (the window is going).
    void EndDemo() { m_strDemoFile.clear(); }
    // Sets the system clock from the latest RMC; a failure is said in a box.
    bool SyncClockFromGPS();
    // "Create New...": the save dialog, then the new log; a file that cannot be made is said.
    bool CreateLog();

    // What the command bar's status says: source, logging, fix.
    CLinkSummary Summary() const;

    CConnection& Link() { return *m_pLink; }
    CConnectionState& Connection() { return m_connection; }
    CSerialSettingsDlg& SerialSettings() { return m_serialSettings; }
    CLogSettingsDlg& LogSettings() { return m_logSettings; }
    CNMEALog& LogFile() { return m_logFile; }

    // The intake's services.
    void PlaySound(std::string_view name) override;
    void SyncSystemClock() override { SyncClockFromGPS(); }
    void KeepAwake() override;

signals:
    // Something the menus show changed: connected, closed, logging stopped.
    void StateChanged();

private:
    void OnLinkClosed();
    void OnLinkStatus();
    void ShowError(const QString& text);

    QWidget* m_pWindow;
    CNMEAParser& m_parser;
    CSentenceIntake& m_intake;
    CConnectionState& m_connection;
    platform::IFileChooser& m_chooser;
    CSerialSettingsDlg m_serialSettings;
    CLogSettingsDlg m_logSettings;
    CNMEALog m_logFile;
    std::unique_ptr<CConnection> m_pLink;
    bool m_bAutoConnect = false;
    QString m_strDemoFile;
    bool m_bTellFailure = false; // a network source was started: say its first failure in a box
};
