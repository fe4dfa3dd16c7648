/*
 * Checks the popup menu call along two paths: through the test seam, which records the items and
 * hands back queued answers, and through a real QMenu driven by a timer while the call blocks.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QTest>
#include <QTimer>

#include "platform/popupmenu.h"
#include "support/seams.h"

namespace {

std::vector<platform::PopupItem> Items()
{
    // Each item is id, text, checked, separator; the separator carries id 0, the value that also
    // means dismissed.
    return {{1, "km/h", false, false}, {2, "mph", true, false}, {0, {}, false, true}, {3, "12.5", false, false}};
}

TEST(PopupMenu, SeamRecordsTheMenuAndAnswers)
{
    Seams().popupAnswers = {3};
    EXPECT_EQ(platform::TrackPopupMenu(nullptr, Items(), QPoint(5, 6)), 3);
    EXPECT_EQ(platform::TrackPopupMenu(nullptr, Items(), QPoint(5, 6)), 0); // no answer: dismissed
    ASSERT_EQ(Seams().popups.size(), 2u);
    EXPECT_EQ(Seams().popups[0].size(), 4u);
    EXPECT_EQ(Seams().popups[0][1].text, QStringLiteral("mph"));
}

// The real menu: items in order with their check marks and separators; the chosen id comes back.
TEST(PopupMenu, RealMenuShowsTheItemsAndReturnsTheChoice)
{
    platform::SetPopupHandler(nullptr);
    QStringList seen;
    bool checkedRight = false;
    // Armed before the call below, which blocks until the menu closes; the menu's own event loop
    // fires it.
    QTimer::singleShot(50, [&] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        ASSERT_NE(menu, nullptr);
        for (QAction* action : menu->actions())
            seen << (action->isSeparator() ? QStringLiteral("-") : action->text());
        const auto actions = menu->actions();
        // Guards the fixed indexes below; closing the menu lets the blocked call return, so the
        // test fails instead of hanging.
        if (actions.size() != 4) {
            menu->close(); // seen tells what was wrong
            return;
        }
        // Index 2 is the separator, so it is left out.
        checkedRight = !actions[0]->isChecked() && actions[1]->isChecked() && !actions[3]->isChecked();
        // Return triggers the active action, here "12.5" with id 3.
        menu->setActiveAction(actions[3]);
        QTest::keyClick(menu, Qt::Key_Return);
    });
    EXPECT_EQ(platform::TrackPopupMenu(nullptr, Items(), QPoint(10, 10)), 3);
    EXPECT_EQ(seen, (QStringList{"km/h", "mph", "-", "12.5"}));
    EXPECT_TRUE(checkedRight);

    QTimer::singleShot(50, [] {
        if (QWidget* menu = QApplication::activePopupWidget()) menu->close();
    });
    EXPECT_EQ(platform::TrackPopupMenu(nullptr, Items(), QPoint(10, 10)), 0);
}

} // namespace
