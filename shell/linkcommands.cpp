// The main window's receiver commands: the GPS and Log menus, replay, the clock, the SiRF commands.
#include <QTimer>

#include "link/clocksync.h"
#include "link/receivercommand.h"
#include "platform/messagebox.h"
#include "shell/commands.h"
#include "shell/mainframe.h"

// Fills the command table; an entry holds an action, an optional enabled test and an optional
// checked test. The tests read the link, the dialogs and the log when they are called, so no state
// is stored here.
void CMainFrame::RegisterLinkCommands()
{
    auto open = [this] { return m_pLink->IsOpen(); };
    auto replaying = [this] { return m_pLink->IsReplaying(); };
    m_commands.Add(cmd::Configure, {[this] { m_serialSettings.exec(); }, {}, {}});
    m_commands.Add(cmd::PlainConnect, {[this] {
                                           // The settings dialog comes up only when nothing is
                                           // configured yet; cancelling it leaves the port alone.
                                           if (!m_serialSettings.IsConfigured() &&
                                               m_serialSettings.exec() != QDialog::Accepted)
                                               return;
                                           OpenPort();
                                       },
                                       {}, {}});
    // [=] copies the two local helpers into the entry, since they are gone when this function
    // returns. A running replay also counts as open, so it is excluded here and left to
    // StopReplay.
    m_commands.Add(cmd::Disconnect, {[this] { ClosePort(); }, [=] { return open() && !replaying(); }, {}});
    m_commands.Add(cmd::AutoConnect, {[this] { m_bAutoConnect = !m_bAutoConnect; },
                                      [this] { return m_serialSettings.IsConfigured(); },
                                      [this] { return m_bAutoConnect; }});
    const std::pair<int, int> speeds[] = {{cmd::Replay100, 1000}, {cmd::Replay200, 500}, {cmd::Replay400, 250}};
    // Each entry needs its own copy of delay, made by the named capture. A delay outside the
    // table, such as 300, leaves all three unchecked.
    for (auto [id, delay] : speeds)
        m_commands.Add(id, {[this, delay = delay] { m_connection.m_nReplayDelay = delay; }, {},
                            [this, delay = delay] { return m_connection.m_nReplayDelay == delay; }});
    m_commands.Add(cmd::StopReplay, {[this] { ClosePort(); }, [=] { return open() && replaying(); }, {}});
    m_commands.Add(cmd::Replay, {[this] {
                                     QString file;
                                     if (ChooseOpenFile(file, "NMEA Log Files (*.nmea);;All Files (*)", "*.nmea"))
                                         StartReplay(file);
                                 },
                                 {}, {}});
    m_commands.Add(cmd::LogSettings, {[this] { m_logSettings.exec(); }, {}, {}});
    m_commands.Add(cmd::CreateLog, {[this] { m_logFile.CreateNew(this); },
                                    [this] { return !m_logFile.IsLogging(); }, {}});
    m_commands.Add(cmd::StopLogging, {[this] { m_logFile.Stop(); },
                                      [this] { return m_logFile.IsLogging(); }, {}});
    m_commands.Add(cmd::SyncClock, {[this] { SyncSystemClock(); },
                                    [this] { return CanSyncSystemClock(m_connection, m_parser.m_gga.m_nQuality); },
                                    {}});
    m_commands.Add(cmd::ProgramCS, {[this] {
                                        // The bytes go out through this callback, whose result
                                        // tells ProgramChipset how the write went.
                                        ProgramChipset([this](const std::string& bytes) {
                                            return m_pLink->Write(QByteArray::fromStdString(bytes));
                                        });
                                    },
                                    [this] { return CanProgramChipset(m_serialSettings.Chipset(), m_connection); },
                                    {}});
}

bool CMainFrame::OpenPort()
{
    COpenResult result = m_pLink->OpenPort(m_serialSettings.PortName(), m_serialSettings.BaudRate());
    // Done before the box, so the menus already match the link while the message is up.
    UpdateCommands();
    if (!result.ok) {
        QString text = "Failed to open COM Port.";
        if (!result.reason.isEmpty()) text += "\n" + result.reason;
        platform::MessageBox(this, text, "ERROR", platform::MsgButtons::OK, platform::MsgIcon::Error);
    }
    return result.ok;
}

// The demo name is emptied before file is used, so file must not be a reference to m_strDemoFile.
// The name stays empty even when the replay fails to start.
bool CMainFrame::StartReplay(const QString& file)
{
    // A replay the user chose ends the demo: its end must not bring the demo trip back.
    m_strDemoFile.clear();
    QString error;
    bool ok = m_pLink->StartReplay(file, &error);
    UpdateCommands();
    if (!ok)
        platform::MessageBox(this, error.isEmpty() ? QString("failed to open file.") : error, "ERROR",
                             platform::MsgButtons::OK, platform::MsgIcon::Error);
    return ok;
}

void CMainFrame::StartDemo(const QString& file)
{
    // Set afterwards because StartReplay clears the name; after a failure it stays empty and
    // nothing restarts.
    if (StartReplay(file)) m_strDemoFile = file;
}

// The restart waits for the event loop, so the link can finish closing first. The update at the
// end shows the closed state at once, the one in the timer the restarted replay.
void CMainFrame::OnLinkClosed()
{
    // The demo trip starts over when it ends; a receiver that went away just disconnects.
    if (!m_strDemoFile.isEmpty() && m_pLink->IsReplaying())
        QTimer::singleShot(0, this, [this] {
            // Checked again, since a port may have been opened or the demo ended meanwhile. The
            // link is called directly because this class's StartReplay would clear the demo name;
            // a failure stays silent.
            if (!m_pLink->IsOpen() && !m_strDemoFile.isEmpty()) m_pLink->StartReplay(m_strDemoFile, nullptr);
            UpdateCommands();
        });
    UpdateCommands();
}

void CMainFrame::SyncSystemClock()
{
    SyncSystemClockAndReport(this, m_parser.m_rmc);
}
