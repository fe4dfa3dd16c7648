#include "shell/waypointcontroller.h"

#include "platform/filechooser.h"
#include "platform/messagebox.h"
#include "platform/waitcursor.h"
#include "shell/commandrouter.h"
#include "shell/commands.h"
#include "waypoints/exchange.h"
#include "waypoints/selectwaypointdlg.h"

CWaypointController::CWaypointController(QWidget* window, const CNMEAParser& parser, const QString& dataDir,
                                         platform::IFileChooser& chooser, const CoordFormat& format,
                                         const QString& webAddress)
    : m_pWindow(window),
      m_chooser(chooser),
      m_format(format),
      m_strWebAddress(webAddress),
      m_store(dataDir),
      m_navigation(parser, m_store)
{
    m_navigation.SetArrivalSink(this);
}

void CWaypointController::RegisterCommands(CCommandRouter& router)
{
    router.Add(cmd::ImportLOC, {[this] { Import(WaypointFileType::LOC); }, {}, {}});
    router.Add(cmd::ImportGPX, {[this] { Import(WaypointFileType::GPX); }, {}, {}});
    router.Add(cmd::ExportWaypoints, {[this] { Export(); }, {}, {}});
    router.Add(cmd::SelectWaypoint, {[this] { SelectTarget(); }, {}, {}});
}

void CWaypointController::Load()
{
    const CLoadResult result = m_store.Load();
    if (!result.message.isEmpty()) ShowError(result.message);
}

bool CWaypointController::Save()
{
    QString error;
    if (m_store.Save(&error)) return true;
    ShowError(error);
    return false;
}

void CWaypointController::Import(WaypointFileType type)
{
    const bool gpx = type == WaypointFileType::GPX;
    const std::optional<QString> path = gpx ? m_chooser.ChooseOpenFile("GPX Files (*.gpx)", "*.gpx")
                                            : m_chooser.ChooseOpenFile("LOC Files (*.loc)", "*.loc");
    if (!path) return;
    CImportResult result;
    {
        CWaitCursor wait;
        result = m_store.Import(*path, type);
        if (result.count != 0) Save();
    }
    if (!result.error.isEmpty()) ShowError(result.error);
    platform::MessageBox(m_pWindow, result.CountMessage(), QString());
}

void CWaypointController::Export()
{
    platform::FileDialogRequest request;
    request.title = "choose filename...";
    request.filter = "GPX Files (*.gpx)";
    request.directory = m_store.DataDir();
    const std::optional<QString> path = m_chooser.ChooseSaveFile(request);
    if (!path) return;
    CExportResult result;
    {
        CWaitCursor wait;
        result = ExportWaypoints(m_store.List(), *path, m_strWebAddress);
    }
    if (result.ok)
        platform::MessageBox(m_pWindow, result.CountMessage(), QString());
    else
        ShowError(result.error);
}

void CWaypointController::SelectTarget()
{
    CSelectWaypointDlg dialog(m_store.List(), m_store.Target(), m_format, m_pWindow);
    dialog.exec();
    m_store.SetTarget(dialog.Selected());
}

void CWaypointController::OnArrival(const CWaypoint& target)
{
    // The text is taken before the box opens: nothing may read the waypoint while it is shown.
    const QString text = CNavigation::ArrivalText(target);
    platform::MessageBox(m_pWindow, text, QStringLiteral("Waypoint reached"), platform::MsgButtons::OK,
                         platform::MsgIcon::Information);
}

void CWaypointController::ShowError(const QString& text)
{
    platform::MessageBox(m_pWindow, text, "ERROR", platform::MsgButtons::OK, platform::MsgIcon::Error);
}
