// A popup menu tracked at a point, returning the chosen item, with a seam for tests.
#pragma once

#include <QPoint>
#include <QString>
#include <functional>
#include <vector>

class QWidget;

namespace platform {

struct PopupItem {
    int id = 0;   // returned when chosen; 0 for a separator
    QString text; // empty for a separator
    bool checked = false;
    bool separator = false;
    bool enabled = true;
    std::vector<PopupItem> submenu{}; // not empty: the item opens these (its id is not chosen)
};

// Shows the menu at the global point and returns the id chosen, 0 when it was dismissed.
int TrackPopupMenu(QWidget* owner, const std::vector<PopupItem>& items, QPoint globalPos);

// Tests: menus go to the handler, which returns the id to choose.
using PopupHandler = std::function<int(const std::vector<PopupItem>& items, QPoint globalPos)>;
void SetPopupHandler(PopupHandler handler);

} // namespace platform
