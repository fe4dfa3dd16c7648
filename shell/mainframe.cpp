#include "shell/mainframe.h"

#include <QAction>
#include <QCloseEvent>
#include <QIcon>
#include <QShortcut>

#include <QTimer>

#include "instruments/dashboard.h"
#include "link/clocksync.h"
#include "pages/datalogview.h"
#include "pages/gpsdata.h"
#include "platform/desktop.h"
#include "platform/filedialog.h"
#include "platform/messagebox.h"
#include "platform/paths.h"
#include "platform/registrykey.h"
#include "shell/aboutdialog.h"
#include "shell/childview.h"
#include "shell/commandbar.h"
#include "shell/commands.h"
#include "shell/frameservices.h"
#include "shell/gpssheet.h"

// The pictures live in the shell library; a static library's resources must be registered by hand.
static void InitResources()
{
    Q_INIT_RESOURCE(resources);
}

namespace {
const char kMainKey[] = "Software\\Tervion";
const char kDefaultWebAddress[] = "https://tervion.org/";
} // namespace

CMainFrame::CMainFrame()
    : m_serialSettings(this),
      m_logSettings(this),
      m_logFile(m_logSettings.Rates()),
      m_navigation(m_parser, this, [this] { return m_pChildView ? m_pChildView->Dashboard().Mileage().Mode() : 1; }),
      m_pLink(std::make_unique<CConnection>(m_connection,
                                            [this](std::string_view line) { OnLine(line); })),
      m_pServices(std::make_unique<CFrameServices>([this] { SyncSystemClock(); })),
      m_intake(m_parser, m_connection)
{
    InitResources();
    setObjectName("mainFrame");
    setWindowTitle("Tervion");
    setWindowIcon(QIcon(":/icons/tervion.svg"));

    m_pCommandBar = new CCommandBar(this);
    addToolBar(Qt::BottomToolBarArea, m_pCommandBar);
    m_pChildView = new CChildView(this);
    setCentralWidget(m_pChildView);

    m_intake.SetServices(m_pServices.get());
    m_intake.SetMonitor(&m_pChildView->DataLog());
    m_intake.SetInstruments(&m_pChildView->Dashboard());
    m_intake.SetDataPage(&m_pChildView->GPSData());
    m_intake.SetNavigation(&m_navigation);
    // The List page builds its rows once from the still empty GPS state.
    m_pChildView->GPSData().BuildRows(m_parser);
    m_intake.SetLog(&m_logFile);
    m_logFile.SetFailureHandler([this](const QString& message) {
        platform::MessageBox(this, message, "ERROR", platform::MsgButtons::OK, platform::MsgIcon::Error);
        UpdateCommands();
    });
    connect(m_pLink.get(), &CConnection::Closed, this, &CMainFrame::OnLinkClosed);

    ReadSettings();
    m_pChildView->GPSData().SetCoordFormat(m_nCoordFormat);
    LoadWaypoints();
    RegisterCommands();

    connect(m_pCommandBar, &CCommandBar::CommandTriggered, this, [this](int id) { RunCommand(id); });
    connect(m_pCommandBar, &CCommandBar::MenuAboutToShow, this, &CMainFrame::UpdateCommands);
    connect(&m_pChildView->Sheet(), &QTabWidget::currentChanged, this, &CMainFrame::UpdateCommands);
    connect(&m_pChildView->Dashboard(), &CDashboard::ExclusiveChanged, this, &CMainFrame::UpdateCommands);
    auto* help = new QShortcut(QKeySequence::HelpContents, this);
    help->setContext(Qt::ApplicationShortcut);
    connect(help, &QShortcut::activated, this, &CMainFrame::ShowHelp);

    UpdateCommands();
    // Once the window is up, so that a failure is said over it.
    if (m_bAutoConnect) QTimer::singleShot(0, this, [this] { OpenPort(); });
    // A fixed window of the handheld's size; --scale enlarges it as a whole.
    adjustSize();
    setFixedSize(CChildView::kPageWidth, sizeHint().height());
}

CMainFrame::~CMainFrame()
{
    ClosePort();
    WriteSettings();
    // The pages write their own settings as they go, while everything they refer to still lives.
    m_intake.SetMonitor(nullptr);
    m_intake.SetInstruments(nullptr);
    m_intake.SetDataPage(nullptr);
    delete m_pChildView;
    m_pChildView = nullptr;
}

void CMainFrame::ReadSettings()
{
    CRegistryKey key(kMainKey, true);
    auto readFlag = [&key](const char* name, bool& flag) {
        int value = flag ? 1 : 0;
        if (key.Read(name, value)) flag = value != 0;
    };
    readFlag("AutoConnect", m_bAutoConnect);
    readFlag("AutoSync", m_intake.m_bAutoSync);
    readFlag("PlaySound", m_intake.m_bPlaySound);
    readFlag("AdvancedFileSelector", m_bAdvancedFileSelector);
    int format = m_nCoordFormat;
    // A format the pages cannot write would leave every position blank.
    if (key.Read("Projection", format) && format >= 1 && format <= 4) m_nCoordFormat = format;
    m_strWebAddress = key.ReadString("WebAddress", kDefaultWebAddress);
}

void CMainFrame::WriteSettings()
{
    CRegistryKey key(kMainKey, true);
    key.Write("AutoConnect", static_cast<int>(m_bAutoConnect));
    key.Write("AutoSync", static_cast<int>(m_intake.m_bAutoSync));
    key.Write("PlaySound", static_cast<int>(m_intake.m_bPlaySound));
    key.Write("Projection", m_nCoordFormat);
    key.Write("AdvancedFileSelector", static_cast<int>(m_bAdvancedFileSelector));
}

void CMainFrame::RegisterCommands()
{
    m_commands.Add(cmd::Quit, {[this] { Quit(); }, {}, {}});
    m_commands.Add(cmd::FixSound, {[this] { m_intake.m_bPlaySound = !m_intake.m_bPlaySound; }, {},
                                   [this] { return m_intake.m_bPlaySound; }});
    m_commands.Add(cmd::SelectorStandard, {[this] { m_bAdvancedFileSelector = false; }, {},
                                           [this] { return !m_bAdvancedFileSelector; }});
    const std::pair<int, int> formats[] = {
        {cmd::CoordDD, 1}, {cmd::CoordDDMM, 2}, {cmd::CoordDDMMSS, 3}, {cmd::CoordUTM, 4}};
    for (auto [id, format] : formats)
        m_commands.Add(id, {[this, format = format] { SetCoordFormat(format); }, {},
                            [this, format = format] { return m_nCoordFormat == format; }});
    m_commands.Add(cmd::About, {[this] { ShowAbout(); }, {}, {}});
    m_commands.Add(cmd::AutoSync, {[this] { m_intake.m_bAutoSync = !m_intake.m_bAutoSync; }, {},
                                   [this] { return m_intake.m_bAutoSync; }});
    RegisterLinkCommands();
    RegisterDashboardCommands();
    RegisterNavCommands();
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

void CMainFrame::SetCoordFormat(int format)
{
    m_nCoordFormat = format;
    m_pChildView->GPSData().SetCoordFormat(format);
}

bool CMainFrame::ChooseOpenFile(QString& path, const QString& filter, const QString& pattern)
{
    (void)pattern; // the advanced selector's file pattern
    platform::FileDialogRequest request;
    request.title = "Select log file...";
    request.filter = filter;
    request.directory = platform::DataDir();
    std::optional<QString> chosen = platform::GetOpenFileName(this, request);
    if (!chosen || chosen->isEmpty()) return false;
    path = *chosen;
    return true;
}

int CMainFrame::OnLine(std::string_view line)
{
    return m_intake.HandleLine(line);
}

void CMainFrame::ClosePort()
{
    if (m_pLink) m_pLink->Close();
    UpdateCommands();
}

void CMainFrame::Quit()
{
    m_strDemoFile.clear();
    ClosePort();
    close();
}

void CMainFrame::closeEvent(QCloseEvent* event)
{
    m_strDemoFile.clear();
    ClosePort();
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
