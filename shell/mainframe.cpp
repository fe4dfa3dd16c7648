#include "shell/mainframe.h"

#include <QCloseEvent>
#include <QIcon>
#include <QScreen>
#include <QShortcut>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>

#include "instruments/dashboard.h"
#include "maps/mapview.h"
#include "pages/datalogview.h"
#include "pages/gpsdata.h"
#include "platform/desktop.h"
#include "platform/messagebox.h"
#include "platform/paths.h"
#include "platform/registrykey.h"
#include "shell/aboutdialog.h"
#include "shell/childview.h"
#include "shell/commandbar.h"
#include "shell/commands.h"
#include "shell/dashboardcontroller.h"
#include "shell/fitview.h"
#include "shell/framefilechooser.h"
#include "shell/gpssheet.h"
#include "shell/linkcontroller.h"
#include "shell/mapcontroller.h"
#include "shell/nightstyle.h"
#include "shell/waypointcontroller.h"
#include "shell/windowkeys.h"

// The pictures live in the shell library; a static library's resources must be registered by hand.
static void InitResources() { Q_INIT_RESOURCE(resources); }

namespace {
const char kDefaultWebAddress[] = "https://tervion.org/";
} // namespace

CMainFrame::CMainFrame() : m_intake(m_parser, m_connection)
{
    InitResources();
    setObjectName("mainFrame");
    setWindowTitle("Tervion");
    setWindowIcon(QIcon(":/icons/tervion.svg"));

    // The pages, their tabs and the command bar make one panel of the handheld's screen size,
    // which the fit view shows at the largest scale the window allows.
    auto* panel = new QWidget;
    panel->setObjectName("panel");
    m_pChildView = new CChildView(panel);
    m_pCommandBar = new CCommandBar(panel);
    auto* layout = new QVBoxLayout(panel);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_pChildView);
    layout->addWidget(m_pCommandBar);
    // The tabs and the bar share what the pages leave of the screen; a style with larger tabs
    // makes the panel taller rather than a page shorter.
    m_pCommandBar->setFixedHeight(
        std::max(m_pCommandBar->sizeHint().height(), CChildView::kScreenHeight - m_pChildView->height()));
    panel->setFixedSize(CChildView::kPageWidth, m_pChildView->height() + m_pCommandBar->height());
    m_pFitView = new CFitView(panel, this);
    setCentralWidget(m_pFitView);

    m_pFileChooser = std::make_unique<CFrameFileChooser>(this);
    m_pLink = std::make_unique<CLinkController>(this, m_parser, m_intake, m_connection, *m_pFileChooser);
    m_pWaypoints = std::make_unique<CWaypointController>(this, m_parser, platform::DataDir(), *m_pFileChooser,
                                                         m_nCoordFormat, m_strWebAddress);
    m_pDashboard = std::make_unique<CDashboardController>(*m_pChildView,
                                                          [this] { return m_connection.m_bOpen.load(); });
    m_pMap = std::make_unique<CMapController>(*m_pChildView, m_intake, *m_pLink, m_pWaypoints->Store(),
                                              *m_pFileChooser);

    // Edit Waypoints proposes the map cursor while a calibrated map is shown.
    m_pWaypoints->SetMapCursorSource(
        [this](CPosition& position) { return m_pMap->MapShown() && m_pMap->Map().CursorPosition(position); });
    m_pWaypoints->SetDistanceUnitsSource([this] { return m_pChildView->Dashboard().Mileage().Units(); });

    m_intake.SetServices(m_pLink.get());
    m_intake.SetMonitor(&m_pChildView->DataLog());
    m_intake.SetInstruments(&m_pChildView->Dashboard());
    m_intake.SetDataPage(&m_pChildView->GPSData());
    m_intake.SetNavigation(&m_pWaypoints->Navigation());
    m_intake.SetLog(&m_pLink->LogFile());
    // The List page builds its rows once from the still empty GPS state.
    m_pChildView->GPSData().BuildRows(m_parser);

    ReadSettings();
    m_pChildView->GPSData().SetCoordFormat(m_nCoordFormat);
    m_pChildView->Map().SetCoordFormat(m_nCoordFormat);
    m_pWaypoints->Load();
    m_pMap->Load();
    RegisterCommands();

    connect(m_pLink.get(), &CLinkController::StateChanged, this, &CMainFrame::UpdateCommands);
    m_pCommandBar->SetStatusSource([this] { return m_pLink->Summary(); });
    connect(m_pLink.get(), &CLinkController::StateChanged, m_pCommandBar, &CCommandBar::RefreshStatus);
    connect(m_pMap.get(), &CMapController::StateChanged, this, &CMainFrame::UpdateCommands);
    connect(m_pCommandBar, &CCommandBar::CommandTriggered, this, [this](int id) { RunCommand(id); });
    connect(m_pCommandBar, &CCommandBar::MenuAboutToShow, this, &CMainFrame::UpdateCommands);
    connect(&m_pChildView->Sheet(), &QTabWidget::currentChanged, this, &CMainFrame::UpdateCommands);
    connect(&m_pChildView->Dashboard(), &CDashboard::ExclusiveChanged, this, &CMainFrame::UpdateCommands);
    auto* help = new QShortcut(QKeySequence::HelpContents, this);
    help->setContext(Qt::ApplicationShortcut);
    connect(help, &QShortcut::activated, this, &CMainFrame::ShowHelp);
    InstallWindowKeys(*this);
    m_pCommandBar->Action(cmd::NightOrMap)->setCheckable(true); // pressed while night mode is on
    m_pCommandBar->SetNightMode(m_pDashboard->Night().IsOn());
    connect(&m_pDashboard->Night(), &CNightStyle::Switched, m_pCommandBar, &CCommandBar::SetNightMode);

    UpdateCommands();
    // Once the window is up, so that a failure is said over it.
    if (m_pLink->AutoConnect()) QTimer::singleShot(0, this, [this] { m_pLink->OpenPort(); });
    // The handheld's size to start with; --scale enlarges it as a whole, and a larger window
    // (resized, maximised, full screen) shows the panel at a larger scale.
    resize(m_pFitView->minimumSize());
}

CMainFrame::~CMainFrame()
{
    m_pLink->EndDemo();
    m_pLink->ClosePort();
    WriteSettings();
    // The pages write their own settings as they go, while everything they refer to still lives.
    m_intake.SetMonitor(nullptr);
    m_intake.SetInstruments(nullptr);
    m_intake.SetDataPage(nullptr);
    m_pMap->Disconnect();
    m_pDashboard.reset();
    delete m_pChildView;
    m_pChildView = nullptr;
}

void CMainFrame::ReadSettings()
{
    CRegistryKey key(kTervionKey, true);
    m_pLink->ReadSettings(key);
    m_pFileChooser->ReadSettings(key);
    int format = m_nCoordFormat;
    // A format the pages cannot write would leave every position blank.
    if (key.Read("Projection", format) && format >= CF_DD_DDDDDD && format <= CF_UTM)
        m_nCoordFormat = static_cast<CoordFormat>(format);
    m_strWebAddress = key.ReadString("WebAddress", kDefaultWebAddress);
}

void CMainFrame::WriteSettings()
{
    CRegistryKey key(kTervionKey, true);
    m_pLink->WriteSettings(key);
    key.Write("Projection", static_cast<int>(m_nCoordFormat));
    m_pFileChooser->WriteSettings(key);
}

void CMainFrame::RegisterCommands()
{
    m_commands.Add(cmd::Quit, {[this] { QuitFromMenu(); }, {}, {}});
    const std::pair<int, CoordFormat> formats[] = {{cmd::CoordDD, CF_DD_DDDDDD},
                                                   {cmd::CoordDDMM, CF_DDMM_MMMM},
                                                   {cmd::CoordDDMMSS, CF_DDMMSS_SS},
                                                   {cmd::CoordUTM, CF_UTM}};
    for (auto [id, format] : formats)
        m_commands.Add(id, {[this, format = format] { SetCoordFormat(format); },
                            {},
                            [this, format = format] { return m_nCoordFormat == format; }});
    m_commands.Add(cmd::About, {[this] { ShowAbout(); }, {}, {}});
    m_pFileChooser->RegisterCommands(m_commands);
    m_pLink->RegisterCommands(m_commands);
    m_pDashboard->RegisterCommands(m_commands);
    m_pMap->RegisterCommands(m_commands);
    m_pWaypoints->RegisterCommands(m_commands);
}

bool CMainFrame::RunCommand(int id)
{
    bool ran = m_commands.Execute(id);
    if (ran && id != cmd::Quit) UpdateCommands();
    return ran;
}

void CMainFrame::UpdateCommands()
{
    if (m_pCommandBar) m_commands.Update(*m_pCommandBar);
}

void CMainFrame::SetCoordFormat(CoordFormat format)
{
    m_nCoordFormat = format;
    m_pChildView->GPSData().SetCoordFormat(format);
    m_pChildView->Map().SetCoordFormat(format);
}

int CMainFrame::OnLine(std::string_view line) { return m_intake.HandleLine(line); }

void CMainFrame::SetFullScreen(bool on)
{
    if (on == isFullScreen()) return;
    if (on) {
        m_normalGeometry = geometry();
        if (const QScreen* where = screen()) setGeometry(where->geometry());
        showFullScreen();
    } else {
        showNormal();
        if (m_normalGeometry.isValid()) setGeometry(m_normalGeometry);
    }
}

void CMainFrame::StartDemo(const QString& file)
{
    // The Map page follows the trip, so that the marker moves over the demo's map from the first
    // fix (the demo's settings are its own and go with it).
    CMapView& map = m_pChildView->Map();
    if (!map.Settings().trackPosition) map.RunCommand(mapcmd::TrackPosition);
    m_pLink->StartDemo(file);
}

void CMainFrame::Quit()
{
    m_pLink->EndDemo();
    m_pLink->ClosePort();
    close();
}

void CMainFrame::QuitFromMenu()
{
    m_pLink->EndDemo();
    m_pLink->ClosePort();
    // Written now as well as on the way out, so that a failure is told while the user is there.
    WriteSettings();
    const QString failure = CRegistryKey::WriteFailure();
    if (!failure.isEmpty())
        platform::MessageBox(this, "Unable to save the settings.\n" + CRegistryKey::StoreFile() + "\n" + failure,
                             "ERROR", platform::MsgButtons::OK, platform::MsgIcon::Error);
    Quit();
}

void CMainFrame::closeEvent(QCloseEvent* event)
{
    m_pLink->EndDemo();
    m_pLink->ClosePort();
    event->accept();
}

void CMainFrame::ShowAbout()
{
    CAboutDialog about(this, m_strWebAddress);
    about.exec();
}

void CMainFrame::ShowHelp()
{
    if (!platform::OpenHelp("Main_Contents"))
        platform::MessageBox(this, "Unable to open the help page\n" + platform::HelpFile(), "ERROR",
                             platform::MsgButtons::OK, platform::MsgIcon::Error);
}
