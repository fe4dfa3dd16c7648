/*
 * Builds the widgets that small dialogs share and sets up tree views as plain row lists.
 */
#include "platform/dialogparts.h"

#include <QHeaderView>
#include <QPushButton>
#include <QTreeView>

namespace platform {

QPushButton* SmallButton(const QString& text, QWidget* parent)
{
    auto* button = new QPushButton(text, parent);
    // An explicit minimum replaces the style's own in a layout: text 30 pixels wide gives 42, six
    // spare pixels a side.
    button->setMinimumWidth(button->fontMetrics().horizontalAdvance(text) + 12);
    return button;
}

void MakeRowList(QTreeView& list)
{
    list.setRootIsDecorated(false);
    list.setUniformRowHeights(true);
    list.setAllColumnsShowFocus(true);
    list.setSelectionMode(QAbstractItemView::SingleSelection);
    list.setSelectionBehavior(QAbstractItemView::SelectRows);
    list.setEditTriggers(QAbstractItemView::NoEditTriggers);
    list.header()->setStretchLastSection(false);
}

} // namespace platform
