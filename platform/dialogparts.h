// Pieces every small-screen dialog is built of, made alike everywhere.
#pragma once

#include <QString>

class QPushButton;
class QTreeView;
class QWidget;

namespace platform {

// The 240-pixel screen has no room for the style's minimum button width: as wide as the text.
QPushButton* SmallButton(const QString& text, QWidget* parent);

// A list of rows to choose one of: no tree lines, whole rows chosen and focused, nothing edited
// in place, the last column as wide as its content rather than stretched.
void MakeRowList(QTreeView& list);

} // namespace platform
