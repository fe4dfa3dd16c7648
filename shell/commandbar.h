// The bar at the bottom of the window: the drop-down menus "GPS", "Log", "Nav", "Tools" and the
// four tool buttons. Every item is a QAction carrying its command id; the main frame sets check
// marks and enabling when a menu opens and whenever the state changes.
#pragma once

#include <QHash>
#include <QToolBar>
#include <functional>

class QAction;
class QMenu;

class CCommandBar : public QToolBar {
    Q_OBJECT
public:
    explicit CCommandBar(QWidget* parent);

    QAction* Action(int id) const { return m_actions.value(id); }
    QMenu* Menu(const QString& caption) const { return m_menus.value(caption); }
    QList<int> CommandIds() const { return m_actions.keys(); }

signals:
    void CommandTriggered(int id);
    // A menu is about to open: the owner refreshes check marks and enabling.
    void MenuAboutToShow();

private:
    QMenu* AddMenu(const QString& caption);
    QAction* AddItem(QMenu* menu, const QString& text, int id, bool checkable = false);
    void AddToolButton(int id, const QString& icon, const QString& tip);

    QHash<int, QAction*> m_actions;
    QHash<QString, QMenu*> m_menus;
};
