#include "shell/commandbar.h"

#include <QAction>
#include <QIcon>
#include <QMenu>
#include <QToolButton>

#include "shell/commands.h"

CCommandBar::CCommandBar(QWidget* parent) : QToolBar(parent)
{
    setObjectName("commandBar");
    setMovable(false);
    setFloatable(false);
    setIconSize(QSize(16, 16));
    setToolButtonStyle(Qt::ToolButtonIconOnly);
    // Everything must fit the 240 pixels of the handheld's screen width.
    setStyleSheet("QToolBar { spacing: 0px; padding: 0px; border: none; }"
                  "QToolButton { padding: 1px 3px; margin: 0px; }"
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

    // The tool buttons follow the menus directly: a separator costs width.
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
    // No room for the drop-down arrow's padding on a 240-pixel bar.
    button->setFixedWidth(button->fontMetrics().horizontalAdvance(caption) + 12);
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
    if (QWidget* button = widgetForAction(action)) button->setFixedWidth(24);
    connect(action, &QAction::triggered, this, [this, id] { emit CommandTriggered(id); });
    m_actions.insert(id, action);
}
