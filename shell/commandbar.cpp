#include "shell/commandbar.h"

#include <QAction>
#include <QFont>
#include <QIcon>
#include <QMenu>
#include <QToolButton>
#include <algorithm>
#include <chrono>

#include "shell/commands.h"
#include "shell/nighticon.h"

namespace {
// Small, but whole letters at scale 1: two lines fit the bar's height.
constexpr int kStatusPixelSize = 9;
constexpr int kIconSize = 16;
constexpr int kToolButtonWidth = kIconSize + 2;
} // namespace

CCommandBar::CCommandBar(QWidget* parent, platform::ITimeSource& time) : QToolBar(parent), m_time(time)
{
    setObjectName("commandBar");
    setMovable(false);
    setFloatable(false);
    setIconSize(QSize(kIconSize, kIconSize));
    setToolButtonStyle(Qt::ToolButtonIconOnly);
    // Everything must fit the 240 pixels of the handheld's screen width.
    setStyleSheet("QToolBar { spacing: 0px; padding: 0px; border: none; }"
                  "QToolButton { padding: 1px 1px; margin: 0px; }"
                  "QToolButton#buttonStatus { padding: 0px 1px; }"
                  "QToolButton::menu-indicator { image: none; width: 0px; }");

    QMenu* gps = AddMenu("GPS");
    AddItem(gps, "Configure...", cmd::Configure);
    AddItem(gps, "All Satellite Systems", cmd::AllSystems, true);
    AddItem(gps, "Subtract Geoid Separation", cmd::SubtractGeoid, true);
    AddItem(gps, "Program CS", cmd::ProgramCS);
    gps->addSeparator();
    AddItem(gps, "Auto Connect", cmd::AutoConnect, true);
    AddItem(gps, "Disconnect", cmd::Disconnect);
    AddItem(gps, "Hot Connect", cmd::HotConnect);
    AddItem(gps, "Plain Connect", cmd::PlainConnect);

    QMenu* log = AddMenu("Log");
    QMenu* speed = log->addMenu("Replay Speed");
    AddItem(speed, "400 %", cmd::Replay400, true);
    AddItem(speed, "200 %", cmd::Replay200, true);
    AddItem(speed, "100 %", cmd::Replay100, true);
    AddItem(log, "Stop Replay", cmd::StopReplay);
    AddItem(log, "Replay...", cmd::Replay);
    log->addSeparator();
    AddItem(log, "Settings...", cmd::LogSettings);
    AddItem(log, "Stop Logging", cmd::StopLogging);
    AddItem(log, "Create New...", cmd::CreateLog);

    QMenu* nav = AddMenu("Nav");
    AddItem(nav, "Export Waypoints...", cmd::ExportWaypoints);
    QMenu* import = nav->addMenu("Import Waypoints");
    AddItem(import, "LOC File (*.loc)...", cmd::ImportLOC);
    AddItem(import, "GPX File (*.gpx)...", cmd::ImportGPX);
    nav->addSeparator();
    AddItem(nav, "Select Waypoint...", cmd::SelectWaypoint);
    AddItem(nav, "Edit Waypoints...", cmd::EditWaypoints);

    QMenu* tools = AddMenu("Tools");
    AddItem(tools, "Quit Tervion", cmd::Quit);
    tools->addSeparator();
    AddItem(tools, "On Fix Sound", cmd::FixSound, true);
    AddItem(tools, "Auto Sync", cmd::AutoSync, true);
    AddItem(tools, "Sync SysClock", cmd::SyncClock);
    AddItem(tools, "Reset Gauges", cmd::ResetGauges);
    QMenu* selector = tools->addMenu("File-Selector");
    AddItem(selector, "Advanced", cmd::SelectorAdvanced, true);
    AddItem(selector, "Standard", cmd::SelectorStandard, true);
    QMenu* units = tools->addMenu("Units");
    AddItem(units, "Metric", cmd::UnitsMetric, true);
    AddItem(units, "Imperial", cmd::UnitsImperial, true);
    AddItem(units, "Nautic", cmd::UnitsNautic, true);
    QMenu* coords = tools->addMenu("Coordinates");
    AddItem(coords, "UTM", cmd::CoordUTM, true);
    QMenu* wgs = coords->addMenu("WGS84");
    AddItem(wgs, "DD.DDDDDD", cmd::CoordDD, true);
    AddItem(wgs, "DDMM.MMMM", cmd::CoordDDMM, true);
    AddItem(wgs, "DDMMSS.SS", cmd::CoordDDMMSS, true);

    // The link status, as narrow as its longest line; a tap opens the GPS menu.
    m_pStatus = new QToolButton(this);
    m_pStatus->setObjectName("buttonStatus");
    m_pStatus->setToolButtonStyle(Qt::ToolButtonTextOnly);
    m_pStatus->setToolTip("Source, logging, fix and the age of the last fix");
    QFont small = m_pStatus->font();
    small.setPixelSize(kStatusPixelSize);
    m_pStatus->setFont(small);
    connect(m_pStatus, &QToolButton::clicked, this, &CCommandBar::OpenGpsMenu);
    addWidget(m_pStatus);
    // No taller than the menu buttons: the bar has the rows the screen leaves and no more.
    if (QWidget* gpsButton = findChild<QToolButton*>("buttonGPS"))
        m_pStatus->setFixedHeight(std::max(gpsButton->sizeHint().height(), 2 * QFontMetrics(small).lineSpacing()));
    RefreshStatus();
    m_pStatusTimer = m_time.CreateTimer([this] { RefreshStatus(); });
    m_pStatusTimer->Start(std::chrono::seconds(1), true);

    // The tool buttons follow directly: a separator costs width.
    AddToolButton(cmd::NightOrMap, ":/icons/night.svg", "Night mode");
    AddToolButton(cmd::ZoomIn, ":/icons/zoomin.svg", "Zoom in");
    AddToolButton(cmd::ZoomOut, ":/icons/zoomout.svg", "Zoom out");
    AddToolButton(cmd::About, ":/icons/about.svg", "About");
}

QMenu* CCommandBar::AddMenu(const QString& caption)
{
    auto* menu = new QMenu(caption, this);
    menu->setObjectName("menu" + caption);
    auto* button = new QToolButton(this);
    button->setText(caption);
    button->setObjectName("button" + caption);
    button->setMenu(menu);
    button->setPopupMode(QToolButton::InstantPopup);
    button->setToolButtonStyle(Qt::ToolButtonTextOnly);
    // No room for the drop-down arrow's padding on a 240-pixel bar: the caption and the
    // one-pixel padding each side.
    button->setFixedWidth(button->fontMetrics().horizontalAdvance(caption) + 2);
    addWidget(button);
    connect(menu, &QMenu::aboutToShow, this, &CCommandBar::MenuAboutToShow);
    m_menus.insert(caption, menu);
    return menu;
}

QAction* CCommandBar::AddItem(QMenu* menu, const QString& text, int id, bool checkable)
{
    QAction* action = menu->addAction(text);
    action->setData(id);
    action->setCheckable(checkable);
    // Until the owner says otherwise an item does nothing, so it starts disabled.
    action->setEnabled(false);
    connect(action, &QAction::triggered, this, [this, id] { emit CommandTriggered(id); });
    connect(menu, &QMenu::aboutToShow, this, &CCommandBar::MenuAboutToShow, Qt::UniqueConnection);
    m_actions.insert(id, action);
    return action;
}

void CCommandBar::AddToolButton(int id, const QString& icon, const QString& tip)
{
    QAction* action = addAction(QIcon(icon), tip);
    action->setData(id);
    action->setToolTip(tip);
    action->setEnabled(false);
    // The icon and one pixel each side: with the menus and the status, all four fit 240 pixels.
    if (QWidget* button = widgetForAction(action)) button->setFixedWidth(kToolButtonWidth);
    connect(action, &QAction::triggered, this, [this, id] { emit CommandTriggered(id); });
    m_actions.insert(id, action);
    m_dayIcons.insert(id, action->icon());
}

CCommandBar::~CCommandBar() = default;

void CCommandBar::SetNightMode(bool on)
{
    for (auto it = m_dayIcons.cbegin(); it != m_dayIcons.cend(); ++it)
        if (QAction* action = m_actions.value(it.key()))
            action->setIcon(on ? NightIcon(it.value()) : it.value());
}

void CCommandBar::SetStatusSource(std::function<CLinkSummary()> source)
{
    m_statusSource = std::move(source);
    RefreshStatus();
}

QString CCommandBar::StatusText() const { return m_pStatus->text(); }

void CCommandBar::RefreshStatus()
{
    const CLinkSummary summary = m_statusSource ? m_statusSource() : CLinkSummary();
    const auto now = m_time.Now();
    // Every fix counts, live or not: the age says how long ago the last one came.
    if (summary.fixCount != m_nFixCount) {
        m_nFixCount = summary.fixCount;
        m_bSawFix = true;
        m_lastFix = now;
    }
    const double age = m_bSawFix ? std::chrono::duration<double>(now - m_lastFix).count() : -1.0;
    const QString source = LinkSourceText(summary);
    const QString fix = LinkFixText(summary, age);
    const QString text = source + QStringLiteral("\n") + fix;
    if (text == m_pStatus->text()) return;
    m_pStatus->setText(text);
    const QFontMetrics metrics(m_pStatus->font());
    // Wide enough for the longest lines the status takes, so the bar does not shift every second.
    const int width = std::max({metrics.horizontalAdvance(QStringLiteral("RPL x4 LOG")),
                                metrics.horizontalAdvance(QStringLiteral("no fix 59m")),
                                metrics.horizontalAdvance(source), metrics.horizontalAdvance(fix)});
    m_pStatus->setFixedWidth(width + 2); // the 1-pixel padding each side
}

void CCommandBar::OpenGpsMenu()
{
    QMenu* gps = Menu("GPS");
    QWidget* anchor = findChild<QToolButton*>("buttonGPS");
    if (!gps || !anchor) return;
    // Opened upwards from the GPS button, as its own tap would; popup() does not block.
    const QSize size = gps->sizeHint();
    gps->popup(anchor->mapToGlobal(QPoint(0, -size.height())));
}
