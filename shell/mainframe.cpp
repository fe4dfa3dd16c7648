#include "shell/mainframe.h"

#include <QAction>
#include <QCloseEvent>
#include <QIcon>
#include <QShortcut>

#include "pages/datalogview.h"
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
    : m_pServices(std::make_unique<CFrameServices>()), m_intake(m_parser, m_connection)
{
    InitResources();
    setObjectName("mainFrame");
    setWindowTitle("Tervion");
    setWindowIcon(QIcon(":/icons/tervion.svg"));
    m_strWaypointPath = platform::DataFile("Waypoints.wdb");

    m_pCommandBar = new CCommandBar(this);
    addToolBar(Qt::BottomToolBarArea, m_pCommandBar);
    m_pChildView = new CChildView(this);
    setCentralWidget(m_pChildView);

    m_intake.SetServices(m_pServices.get());
    m_intake.SetMonitor(&m_pChildView->DataLog());

    ReadSettings();
    RegisterCommands();

    connect(m_pCommandBar, &CCommandBar::CommandTriggered, this, [this](int id) { RunCommand(id); });
    connect(m_pCommandBar, &CCommandBar::MenuAboutToShow, this, &CMainFrame::UpdateCommands);
    connect(&m_pChildView->Sheet(), &QTabWidget::currentChanged, this, &CMainFrame::UpdateCommands);
    auto* help = new QShortcut(QKeySequence::HelpContents, this);
    help->setContext(Qt::ApplicationShortcut);
    connect(help, &QShortcut::activated, this, &CMainFrame::ShowHelp);

    UpdateCommands();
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
    m_connection.m_bOpen = false;
    m_connection.m_bReplaying = false;
}

void CMainFrame::Quit()
{
    ClosePort();
    close();
}

void CMainFrame::closeEvent(QCloseEvent* event)
{
    ClosePort();
    m_bClosed = true;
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
