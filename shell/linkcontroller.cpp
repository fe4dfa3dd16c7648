/*
 * Connects a GPS source (serial port, network or replayed log) to the sentence intake and offers
 * its control as menu commands. Lines the connection reads go straight to the intake, while its
 * Closed and StatusChanged signals come back here to mark the data as no longer live, restart the
 * demo, set the window title or report a failure. Changes to the link are announced with
 * StateChanged, so listeners can ask Summary and the command tests anew. Some switches live in the
 * parser and the intake and are read and written there directly.
 */
#include "shell/linkcontroller.h"

#include <QByteArray>
#include <QTimer>

#include "link/clocksync.h"
#include "link/intake.h"
#include "link/receivercommand.h"
#include "nmea/parser.h"
#include "platform/desktop.h"
#include "platform/filechooser.h"
#include "platform/messagebox.h"
#include "platform/paths.h"
#include "platform/registrykey.h"
#include "platform/sound.h"
#include "platform/systemclock.h"
#include "shell/commandrouter.h"
#include "shell/commands.h"

namespace {
const QString kSerialPortKey = QStringLiteral("Software\\Tervion\\SerialPort");
} // namespace

// Members are built in the order the header declares them, so m_logSettings must stay ahead of
// m_logFile, which takes its rates.
CLinkController::CLinkController(QWidget* window, CNMEAParser& parser, CSentenceIntake& intake,
                                 CConnectionState& connection, platform::IFileChooser& chooser)
    : m_pWindow(window),
      m_parser(parser),
      m_intake(intake),
      m_connection(connection),
      m_chooser(chooser),
      m_serialSettings(window),
      m_logSettings(window),
      m_logFile(m_logSettings.Rates()),
      m_pLink(std::make_unique<CConnection>(connection,
                                            [this](std::string_view line) { m_intake.HandleLine(line); }))
{
    m_logFile.SetFailureHandler([this](const QString& message) {
        // A write fails while a line is handled: the box must not hold the reader.
        platform::ShowMessage(m_pWindow, message, "ERROR", platform::MsgIcon::Error);
        emit StateChanged();
    });
    connect(m_pLink.get(), &CConnection::Closed, this, &CLinkController::OnLinkClosed);
    connect(m_pLink.get(), &CConnection::StatusChanged, this, &CLinkController::OnLinkStatus);
    m_parser.m_bAllSystems = m_serialSettings.AllSystems();
    // Off when never stored, and not written until chosen.
    CRegistryKey(kSerialPortKey, true).ReadFlag(QStringLiteral("SubtractGeoid"), m_parser.m_bSubtractGeoid);
}

CLinkController::~CLinkController()
{
    // The name is cleared first so that a Closed signal during Close cannot queue another demo
    // run. Closing is done here, while all members still exist: m_strDemoFile is declared after
    // m_pLink and would be destroyed before it, yet OnLinkClosed reads it.
    m_strDemoFile.clear();
    if (m_pLink) m_pLink->Close();
}

void CLinkController::ReadSettings(CRegistryKey& key)
{
    key.ReadFlag("AutoConnect", m_bAutoConnect);
    key.ReadFlag("AutoSync", m_intake.m_bAutoSync);
    key.ReadFlag("PlaySound", m_intake.m_bPlaySound);
}

void CLinkController::WriteSettings(CRegistryKey& key) const
{
    key.WriteFlag("AutoConnect", m_bAutoConnect);
    key.WriteFlag("AutoSync", m_intake.m_bAutoSync);
    key.WriteFlag("PlaySound", m_intake.m_bPlaySound);
}

// The entries keep this and call back into it, so the router must not run or query them once the
// controller is gone.
void CLinkController::RegisterCommands(CCommandRouter& router)
{
    auto open = [this] { return m_pLink->IsOpen(); };
    auto replaying = [this] { return m_pLink->IsReplaying(); };
    router.Add(cmd::Configure, {[this] { m_serialSettings.exec(); }, {}, {}});
    // Takes effect with the next line the parser reads, connected or not.
    router.Add(cmd::AllSystems, {[this] { SetAllSystems(!m_serialSettings.AllSystems()); },
                                 {},
                                 [this] { return m_serialSettings.AllSystems(); }});
    router.Add(cmd::SubtractGeoid, {[this] { SetSubtractGeoid(!m_parser.m_bSubtractGeoid); },
                                    {},
                                    [this] { return m_parser.m_bSubtractGeoid; }});
    router.Add(cmd::PlainConnect,
               {[this] {
                    if (!m_serialSettings.IsConfigured() && m_serialSettings.exec() != QDialog::Accepted)
                        return;
                    OpenPort();
                },
                {},
                {}});
    // The helpers are captured by value because they are locals of this function. Together with
    // StopReplay below this divides an open link in two: one of the two commands is enabled, never
    // both.
    router.Add(cmd::Disconnect, {[this] { ClosePort(); }, [=] { return open() && !replaying(); }, {}});
    router.Add(cmd::AutoConnect,
               {[this] { m_bAutoConnect = !m_bAutoConnect; },
                [this] { return m_serialSettings.IsConfigured(); }, [this] { return m_bAutoConnect; }});
    const std::pair<int, int> speeds[] = {{cmd::Replay100, 1000}, {cmd::Replay200, 500}, {cmd::Replay400, 250}};
    // The checked test compares the current delay, so a value set elsewhere, say 750, checks none
    // of the three.
    for (auto [id, delay] : speeds)
        router.Add(id, {[this, delay = delay] { m_connection.m_nReplayDelay = delay; },
                        {},
                        [this, delay = delay] { return m_connection.m_nReplayDelay == delay; }});
    router.Add(cmd::StopReplay, {[this] { ClosePort(); }, [=] { return open() && replaying(); }, {}});
    router.Add(cmd::Replay, {[this] {
                                 // Both a dialog filter and a bare pattern are given, as the
                                 // chooser may show either kind of dialog.
                                 if (std::optional<QString> file =
                                         m_chooser.ChooseOpenFile("NMEA Log Files (*.nmea);;All Files (*)",
                                                                  "*.nmea", "Select log file to replay..."))
                                     StartReplay(*file);
                             },
                             {},
                             {}});
    router.Add(cmd::LogSettings, {[this] { m_logSettings.exec(); }, {}, {}});
    router.Add(cmd::CreateLog, {[this] { CreateLog(); }, [this] { return !m_logFile.IsLogging(); }, {}});
    router.Add(cmd::StopLogging, {[this] { m_logFile.Stop(); }, [this] { return m_logFile.IsLogging(); }, {}});
    router.Add(cmd::SyncClock, {[this] { SyncClockFromGPS(); },
                                [this] { return CanSyncSystemClock(m_connection, m_parser.m_gga.m_nQuality); },
                                {}});
    router.Add(cmd::AutoSync, {[this] { m_intake.m_bAutoSync = !m_intake.m_bAutoSync; },
                               {},
                               [this] { return m_intake.m_bAutoSync; }});
    router.Add(cmd::FixSound, {[this] { m_intake.m_bPlaySound = !m_intake.m_bPlaySound; },
                               {},
                               [this] { return m_intake.m_bPlaySound; }});
    router.Add(cmd::ProgramCS, {[this] {
                                    ProgramChipset([this](const std::string& bytes) {
                                        return m_pLink->Write(QByteArray::fromStdString(bytes));
                                    });
                                },
                                [this] { return CanProgramChipset(m_serialSettings.Chipset(), m_connection); },
                                {}});
}

// Both places must change together: the menu's check mark reads the dialog's value, while the
// parser has a flag of its own.
void CLinkController::SetAllSystems(bool on)
{
    m_serialSettings.SetAllSystems(on);
    m_parser.m_bAllSystems = on;
}

// The menu shows the parser's flag, so the change is visible at once; the registry copy is for the
// next start.
void CLinkController::SetSubtractGeoid(bool on)
{
    m_parser.m_bSubtractGeoid = on;
    CRegistryKey(kSerialPortKey, true).WriteFlag(QStringLiteral("SubtractGeoid"), on);
}

// True means different things by source: a serial port is open, but a network source has only
// begun to connect, and its outcome arrives later in OnLinkStatus.
bool CLinkController::OpenPort()
{
    if (m_serialSettings.Source() != SourceKind::Serial) {
        const COpenResult started = m_pLink->OpenNetwork(m_serialSettings.NetworkAddress());
        // Armed only when the attempt began; a start refused at once is reported just below and
        // needs no second box.
        m_bTellFailure = started.ok;
        emit StateChanged();
        if (!started.ok)
            ShowError("Failed to connect to " + m_serialSettings.SourceText() + ".\n" + started.reason);
        return started.ok;
    }
    COpenResult result = m_pLink->OpenPort(m_serialSettings.PortName(), m_serialSettings.BaudRate());
    emit StateChanged();
    if (!result.ok) {
        QString text = "Failed to open COM Port.";
        if (!result.reason.isEmpty()) text += "\n" + result.reason;
        ShowError(text);
    }
    return result.ok;
}

void CLinkController::ClosePort()
{
    m_pLink->Close();
    // The parser still holds the last fix, so the intake must be told that it is no longer
    // current.
    m_intake.SetLive(false);
    emit StateChanged();
}

// The demo name is emptied before file is read, so file must not be a reference to m_strDemoFile.
bool CLinkController::StartReplay(const QString& file)
{
    // A replay the user chose ends the demo: its end must not bring the demo trip back.
    m_strDemoFile.clear();
    QString error;
    bool ok = m_pLink->StartReplay(file, &error);
    emit StateChanged();
    if (!ok) ShowError(error.isEmpty() ? QString("failed to open file.") : error);
    return ok;
}

void CLinkController::StartDemo(const QString& file)
{
    // StartReplay empties the demo name, so it can be set only afterwards, and only a replay that
    // started is remembered.
    if (StartReplay(file)) m_strDemoFile = file;
}

void CLinkController::OnLinkClosed()
{
    // A replay at its end or a receiver gone: what the instruments show is history now.
    m_intake.SetLive(false);
    // The demo trip starts over when it ends; a receiver that went away just disconnects.
    if (!m_strDemoFile.isEmpty() && m_pLink->IsReplaying())
        QTimer::singleShot(0, this, [this] {
            // By now the user may have connected something else or EndDemo may have been called,
            // so both are tested again. The link is used directly, as the member StartReplay would
            // end the demo; no error text is requested and no box appears.
            if (!m_pLink->IsOpen() && !m_strDemoFile.isEmpty()) m_pLink->StartReplay(m_strDemoFile, nullptr);
            emit StateChanged();
        });
    emit StateChanged();
}

void CLinkController::OnLinkStatus()
{
    const CLinkStatus& status = m_pLink->Status();
    // The handheld had no status bar: the title is where the window says what the source does.
    if (m_pWindow)
        m_pWindow->setWindowTitle(status.state == CLinkStatus::Idle ? QStringLiteral("Tervion")
                                                                    : QStringLiteral("Tervion - ") + status.text);
    // From here on a source that drops after having connected is reported in the title only.
    if (status.state == CLinkStatus::Connected) m_bTellFailure = false;
    if (status.state == CLinkStatus::Retrying) {
        // A network source that dropped: nothing arrives until it is back.
        m_intake.SetLive(false);
        if (m_bTellFailure) {
            // Cleared before the box is shown, since another Retrying status may arrive while it
            // is open and would bring up a second one. For example, OpenPort sets the flag, the
            // first Retrying shows the box, and the next finds it false and changes only the
            // title.
            m_bTellFailure = false;
            QString reason = status.reason;
            // Indexing an empty reason would be out of range, hence the test; "timed out" becomes
            // "Timed out" because it begins a line of its own.
            if (!reason.isEmpty()) reason[0] = reason[0].toUpper();
            ShowError("Failed to connect to " + m_serialSettings.SourceText() + ".\n" + reason +
                      ".\nTervion tries again until you choose Disconnect.");
        }
    }
    emit StateChanged();
}

bool CLinkController::SyncClockFromGPS()
{
    // The leading :: picks the global function; the member of the same name, which takes no
    // arguments, would otherwise hide it.
    const CClockSyncResult result = ::SyncSystemClock(m_parser.m_rmc, platform::SystemClock());
    // Also reached from the intake on a fix gained ("Auto Sync"): the box must not hold the reader.
    if (!result.m_bSet)
        platform::ShowMessage(m_pWindow, result.m_strMessage, result.m_strCaption, platform::MsgIcon::Error);
    return result.m_bSet;
}

bool CLinkController::CreateLog()
{
    platform::FileDialogRequest request;
    request.title = "Select log file...";
    request.filter = "NMEA Logs (*.nmea)";
    // "trip" becomes "trip.nmea": without it the filter of "Replay..." would hide the new log.
    request.defaultSuffix = "nmea";
    // Where "Replay..." looks first, so a new log is found there again.
    request.directory = platform::DataDir();
    QString error;
    const bool started = m_logFile.CreateNew(m_chooser.ChooseSaveFile(request), &error);
    // The box depends on the error text, not on started, so a cancelled dialog, which passes no
    // path, need not be reported as a failure.
    if (!error.isEmpty()) platform::MessageBox(m_pWindow, error, "ERROR");
    emit StateChanged();
    return started;
}

// IsReplaying is tested before the configured source, which still names the serial or network
// setting during a replay. live needs both an intake that counts its data as current and a source
// other than None.
CLinkSummary CLinkController::Summary() const
{
    CLinkSummary summary;
    if (m_pLink->IsOpen())
        summary.source = m_pLink->IsReplaying()                            ? CLinkSummary::Replay
                         : m_serialSettings.Source() == SourceKind::Serial ? CLinkSummary::Serial
                                                                           : CLinkSummary::Network;
    summary.replayDelay = m_connection.m_nReplayDelay;
    summary.logging = m_logFile.IsLogging();
    summary.live = m_intake.IsLive() && summary.source != CLinkSummary::None;
    summary.fixType = m_parser.m_gsa.m_nFixType;
    summary.fixCount = m_intake.FixCount();
    return summary;
}

void CLinkController::PlaySound(std::string_view name)
{
    // A string_view need not end in a zero byte, so its length is passed along.
    platform::PlaySoundFile(QString::fromLatin1(name.data(), static_cast<qsizetype>(name.size())));
}

void CLinkController::KeepAwake() { platform::KeepAwake(); }

void CLinkController::ShowError(const QString& text)
{
    platform::MessageBox(m_pWindow, text, "ERROR", platform::MsgButtons::OK, platform::MsgIcon::Error);
}
