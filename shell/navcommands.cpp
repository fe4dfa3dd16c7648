// The main window's waypoint commands: the database at start, the Nav menu, the target.
#include <QDialog>

#include "platform/filedialog.h"
#include "platform/messagebox.h"
#include "platform/paths.h"
#include "platform/waitcursor.h"
#include "shell/commands.h"
#include "shell/mainframe.h"
#include "waypoints/exchange.h"
#include "waypoints/selectwaypointdlg.h"
#include "waypoints/waypointdb.h"

// The capitals are installed before the load, so that a first start already finds them. The
// leading :: picks the free function; the plain name would find this member instead.
void CMainFrame::LoadWaypoints()
{
    // A new user finds the world's capitals instead of an error.
    InstallWorldpoints(platform::DataDir(), nullptr);
    CLoadResult result = ::LoadWaypoints(m_waypoints, platform::DataDir());
    if (!result.message.isEmpty())
        platform::MessageBox(this, result.message, "ERROR", platform::MsgButtons::OK, platform::MsgIcon::Error);
}

// Returns true without a word when the file is written; on failure the user has already seen the
// error when the caller gets false.
bool CMainFrame::SaveWaypoints()
{
    QString error;
    if (::SaveWaypoints(m_waypoints, platform::DataFile(kWaypointsFileName), &error)) return true;
    platform::MessageBox(this, error, "ERROR", platform::MsgButtons::OK, platform::MsgIcon::Error);
    return false;
}

void CMainFrame::RegisterNavCommands()
{
    // The two empty slots are the enabled and checked functions; these commands have no condition
    // and no check mark.
    m_commands.Add(cmd::ImportLOC, {[this] { ImportWaypoints(false); }, {}, {}});
    m_commands.Add(cmd::ImportGPX, {[this] { ImportWaypoints(true); }, {}, {}});
    m_commands.Add(cmd::ExportWaypoints, {[this] { ExportWaypoints(); }, {}, {}});
    m_commands.Add(cmd::SelectWaypoint, {[this] { SelectWaypoint(); }, {}, {}});
}

// Adds the waypoints of a file to those in memory and writes the database at once if there were
// any. A cancelled file dialog changes nothing.
void CMainFrame::ImportWaypoints(bool gpx)
{
    QString path;
    const bool chosen = gpx ? ChooseOpenFile(path, "GPX Files (*.gpx)", "*.gpx")
                            : ChooseOpenFile(path, "LOC Files (*.loc)", "*.loc");
    if (!chosen) return;
    CImportResult result;
    {
        // The inner block ends the life of wait before the result boxes below open.
        CWaitCursor wait;
        result = ::ImportWaypoints(path, gpx ? WaypointFileType::GPX : WaypointFileType::LOC, m_waypoints);
        if (result.count != 0) SaveWaypoints();
    }
    // An error does not rule out a count: a file that gave some waypoints and then an error shows
    // both boxes, the error first. With no error and nothing imported, the count box still
    // appears.
    if (!result.error.isEmpty())
        platform::MessageBox(this, result.error, "ERROR", platform::MsgButtons::OK, platform::MsgIcon::Error);
    platform::MessageBox(this, result.CountMessage(), QString());
}

void CMainFrame::ExportWaypoints()
{
    platform::FileDialogRequest request;
    request.title = "choose filename...";
    request.filter = "GPX Files (*.gpx)";
    request.directory = platform::DataDir();
    std::optional<QString> path = platform::GetSaveFileName(this, request);
    // No path and an empty path are both taken as a cancel, and nothing is written.
    if (!path || path->isEmpty()) return;
    CExportResult result;
    {
        CWaitCursor wait;
        result = ::ExportWaypoints(m_waypoints, *path, m_strWebAddress);
    }
    // Unlike the import, exactly one box is shown here, the count or the error.
    if (result.ok)
        platform::MessageBox(this, result.CountMessage(), QString());
    else
        platform::MessageBox(this, result.error, "ERROR", platform::MsgButtons::OK, platform::MsgIcon::Error);
}

void CMainFrame::SelectWaypoint()
{
    CSelectWaypointDlg dialog(m_waypoints, m_navigation.Target(), static_cast<CoordFormat>(m_nCoordFormat), this);
    dialog.exec();
    // The result of exec() is not looked at: whatever Selected() returns becomes the target,
    // however the dialog was closed.
    m_navigation.SetTarget(dialog.Selected());
}
