#include "platform/popupmenu.h"

#include <QAction>
#include <QApplication>
#include <QMenu>

#include <utility>

namespace platform {

namespace {
PopupHandler g_handler;

void AddItems(QMenu& menu, const std::vector<PopupItem>& items)
{
    for (const PopupItem& item : items) {
        if (item.separator) {
            menu.addSeparator();
            continue;
        }
        if (!item.submenu.empty()) {
            QMenu* sub = menu.addMenu(item.text);
            sub->setEnabled(item.enabled);
            AddItems(*sub, item.submenu);
            continue;
        }
        QAction* action = menu.addAction(item.text);
        action->setData(item.id);
        action->setEnabled(item.enabled);
        if (item.checked) {
            action->setCheckable(true);
            action->setChecked(true);
        }
    }
}
} // namespace

int TrackPopupMenu(QWidget* owner, const std::vector<PopupItem>& items, QPoint globalPos)
{
    if (g_handler) return g_handler(items, globalPos);
    if (!qobject_cast<QApplication*>(QCoreApplication::instance())) return 0;

    // Not a child of the owner: should the owner go away while the menu is open, the menu on
    // this stack must not be deleted a second time with it.
    (void)owner;
    QMenu menu;
    AddItems(menu, items);
    QAction* chosen = menu.exec(globalPos);
    if (!chosen) return 0;
    return chosen->data().toInt();
}

void SetPopupHandler(PopupHandler handler) { g_handler = std::move(handler); }

} // namespace platform
