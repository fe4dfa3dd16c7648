#include "shell/waypointcontroller.h"

#include <iterator>
#include <utility>

#include <QDir>

#include "nmea/parser.h"
#include "platform/filechooser.h"
#include "platform/messagebox.h"
#include "platform/waitcursor.h"
#include "shell/commandrouter.h"
#include "shell/commands.h"
#include "waypoints/editwaypointsdlg.h"
#include "waypoints/exchange.h"
#include "waypoints/selectwaypointdlg.h"

CWaypointController::CWaypointController(QWidget* window, const CNMEAParser& parser, const QString& dataDir,
                                         platform::IFileChooser& chooser, const CoordFormat& format,
                                         const QString& webAddress)
    : m_pWindow(window),
      m_parser(parser),
      m_chooser(chooser),
      m_format(format),
      m_strWebAddress(webAddress),
      m_store(dataDir),
      m_navigation(parser, m_store)
{
    m_navigation.SetArrivalSink(this);
}

// What an import away from the window hands back.
struct CWaypointController::CImportDone {
    std::uint64_t revision = 0; // of the list it copied
    CImportResult result;
    CWaypointList found; // the file's waypoints, in the order they head the list
    bool saved = true;   // the copy with them was saved (or there was nothing to save)
    QString saveError;
};

CWaypointController::~CWaypointController()
{
    m_bCancelImport = true;
    if (m_importThread.joinable()) m_importThread.join();
}

void CWaypointController::RegisterCommands(CCommandRouter& router)
{
    router.Add(cmd::ImportLOC, {[this] { Import(WaypointFileType::LOC); }, [this] { return !Importing(); }, {}});
    router.Add(cmd::ImportGPX, {[this] { Import(WaypointFileType::GPX); }, [this] { return !Importing(); }, {}});
    router.Add(cmd::ExportWaypoints, {[this] { Export(); }, {}, {}});
    router.Add(cmd::SelectWaypoint, {[this] { SelectTarget(); }, {}, {}});
    router.Add(cmd::EditWaypoints, {[this] { EditWaypoints(); }, [this] { return !Importing(); }, {}});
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
    if (Importing()) {
        platform::MessageBox(m_pWindow, QStringLiteral("An import is still running. Wait for it to finish."),
                             QString());
        return;
    }
    const bool gpx = type == WaypointFileType::GPX;
    const std::optional<QString> path =
        gpx ? m_chooser.ChooseOpenFile("GPX Files (*.gpx)", "*.gpx", "Select GPX file to import...")
            : m_chooser.ChooseOpenFile("LOC Files (*.loc)", "*.loc", "Select LOC file to import...");
    if (!path) return;

    // The thread works on a copy (its texts are shared, not copied) and saves it, as the list will
    // be once the waypoints are added here.
    auto done = std::make_shared<CImportDone>();
    done->revision = m_store.Revision();
    CWaypointList copy = m_store.List();
    const QString database = m_store.DatabasePath();
    m_bCancelImport = false;
    m_importThread = std::thread([this, done, copy = std::move(copy), file = *path, type, database]() mutable {
        done->result = ImportWaypoints(file, type, copy, &m_bCancelImport);
        if (done->result.count != 0 && !m_bCancelImport)
            done->saved = SaveWaypoints(copy, database, &done->saveError);
        done->found.splice(done->found.begin(), copy, copy.begin(), std::next(copy.begin(), done->result.count));
        QMetaObject::invokeMethod(
            this, [this, done] { FinishImport(done); }, Qt::QueuedConnection);
    });
}

void CWaypointController::FinishImport(const std::shared_ptr<CImportDone>& done)
{
    m_importThread.join();
    CImportResult result = done->result;
    if (result.count != 0) {
        if (m_store.Revision() == done->revision) {
            m_store.AddAtHead(std::move(done->found));
            if (!done->saved) ShowError(done->saveError);
        } else if (EncodedSize(m_store.List()) + EncodedSize(done->found) > LargestDatabase()) {
            // The list changed while the file was read, and no longer leaves room for it.
            result.error = QStringLiteral("import attempt failed!\n\nWith this file the waypoint database would be "
                                          "larger than %1; nothing was imported.")
                               .arg(LargestDatabaseText());
            result.count = 0;
        } else {
            m_store.AddAtHead(std::move(done->found));
            Save();
        }
    }
    if (!result.error.isEmpty()) ShowError(result.error);
    platform::MessageBox(m_pWindow, result.CountMessage(), QString());
    emit ImportFinished();
}

void CWaypointController::Export()
{
    platform::FileDialogRequest request;
    request.title = "Export waypoints to GPX file...";
    request.filter = "GPX Files (*.gpx)";
    request.defaultSuffix = "gpx"; // else the import's filter hides the file written
    request.directory = m_store.DataDir();
    const std::optional<QString> path = m_chooser.ChooseSaveFile(request);
    if (!path) return;
    CExportResult result;
    {
        CWaitCursor wait;
        // The list's own files: GPX written there would destroy it.
        const QStringList databases = {m_store.DatabasePath(),
                                       QDir(m_store.DataDir()).filePath(QString::fromLatin1(kWorldpointsFileName))};
        result = ExportWaypoints(m_store.List(), *path, m_strWebAddress, databases);
    }
    if (result.ok)
        platform::MessageBox(m_pWindow, result.CountMessage(), QString());
    else
        ShowError(result.error);
}

void CWaypointController::SelectTarget()
{
    CSelectWaypointDlg dialog(m_store.List(), m_store.Target(), m_format, m_pWindow);
    // Distances from the fix, in the unit the instruments show now.
    if (m_parser.m_gga.m_nQuality != 0) dialog.SetPosition(m_parser.m_gga.m_position);
    if (m_unitsSource) dialog.SetDistanceUnits(m_unitsSource());
    dialog.exec();
    m_store.SetTarget(dialog.Selected());
}

void CWaypointController::EditWaypoints()
{
    if (Importing()) {
        platform::MessageBox(m_pWindow, QStringLiteral("An import is still running. Wait for it to finish."),
                             QString());
        return;
    }
    CPosition proposal; // 0/0 without map and fix
    CPosition cursor;
    if (m_mapCursorSource && m_mapCursorSource(cursor))
        proposal = cursor;
    else if (m_parser.m_gga.m_nQuality != 0)
        proposal = m_parser.m_gga.m_position;

    CEditWaypointsDlg dialog(m_store.List(), m_format, m_pWindow);
    dialog.ShowPosition(proposal);
    if (dialog.exec() != QDialog::Accepted) return;
    m_store.Replace(dialog.List());
    Save();
}

void CWaypointController::OnArrival(const CWaypoint& target)
{
    // Told while a line is handled: the box must not hold the reader. The text is taken now, the
    // waypoint may be gone before the box is answered.
    const QString text = CNavigation::ArrivalText(target);
    platform::ShowMessage(m_pWindow, text, QStringLiteral("Waypoint reached"), platform::MsgIcon::Information);
}

void CWaypointController::ShowError(const QString& text)
{
    platform::MessageBox(m_pWindow, text, "ERROR", platform::MsgButtons::OK, platform::MsgIcon::Error);
}
