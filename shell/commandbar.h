// The bar at the bottom of the window: the drop-down menus "GPS", "Log", "Nav", "Tools", the link
// status in two small lines (a tap opens the GPS menu) and the four tool buttons. Every item is a QAction
// carrying its command id; the main frame sets check marks and enabling when a menu opens and whenever the
// state changes.
#pragma once

#include <QHash>
#include <QIcon>
#include <QToolBar>
#include <functional>
#include <memory>

#include "platform/timesource.h"
#include "shell/linksummary.h"

class QAction;
class QMenu;
class QToolButton;

class CCommandBar : public QToolBar {
    Q_OBJECT
public:
    // The age of the last fix is timed on time's clock.
    explicit CCommandBar(QWidget* parent, platform::ITimeSource& time = platform::RealTime());
    ~CCommandBar() override;

    // Where the status comes from; asked once a second and by RefreshStatus.
    void SetStatusSource(std::function<CLinkSummary()> source);
    void RefreshStatus();
    QToolButton* StatusButton() const { return m_pStatus; }
    // The two lines the status button shows.
    QString StatusText() const;

    QAction* Action(int id) const { return m_actions.value(id); }
    QMenu* Menu(const QString& caption) const { return m_menus.value(caption); }
    QList<int> CommandIds() const { return m_actions.keys(); }
    // The tool buttons' icons in the night red, or their day look again.
    void SetNightMode(bool on);

signals:
    void CommandTriggered(int id);
    // A menu is about to open: the owner refreshes check marks and enabling.
    void MenuAboutToShow();

private:
    QMenu* AddMenu(const QString& caption);
    QAction* AddItem(QMenu* menu, const QString& text, int id, bool checkable = false);
    void AddToolButton(int id, const QString& icon, const QString& tip);

    void OpenGpsMenu();

    QHash<int, QAction*> m_actions;
    QHash<int, QIcon> m_dayIcons; // the tool buttons' own
    QHash<QString, QMenu*> m_menus;
    platform::ITimeSource& m_time;
    std::unique_ptr<platform::ITimer> m_pStatusTimer;
    std::function<CLinkSummary()> m_statusSource;
    QToolButton* m_pStatus = nullptr;
    bool m_bSawFix = false;
    unsigned m_nFixCount = 0;
    platform::ITimeSource::TimePoint m_lastFix{};
};
