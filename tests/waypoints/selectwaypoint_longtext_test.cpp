// Select Waypoint with names and descriptions of any size: the list shows them cut, the choice is
// the whole waypoint.
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QTreeWidget>

#include "platform/shorttext.h"
#include "support/seams.h"
#include "waypoints/selectwaypointdlg.h"

namespace {

TEST(SelectWaypointDlg, AHugeNameAndDescriptionAreShownCut)
{
    CWaypoint huge;
    // 1 << 20 is 1,048,576 characters, for the name and again for the description.
    huge.m_strName = QString(1 << 20, QLatin1Char('N'));
    huge.m_strDescription = QString(1 << 20, QLatin1Char('D'));
    CWaypoint plain;
    plain.m_strName = QStringLiteral("Harbour");
    const CWaypointList list = {huge, plain};

    CSelectWaypointDlg dlg(list, nullptr, CF_DD_DDDDDD);
    auto* tree = dlg.findChild<QTreeWidget*>("waypointList");
    ASSERT_NE(tree, nullptr);
    ASSERT_EQ(tree->topLevelItemCount(), 2);
    // The expected text comes from ShownLine itself, so the test holds whatever length that
    // function cuts to.
    EXPECT_EQ(tree->topLevelItem(0)->text(0), platform::ShownLine(huge.m_strName));
    EXPECT_EQ(tree->topLevelItem(1)->text(0), "Harbour");

    tree->setCurrentItem(tree->topLevelItem(0));
    EXPECT_EQ(dlg.findChild<QLineEdit*>("description")->text(), platform::ShownLine(huge.m_strDescription));
    // Called directly, without an event loop: the dialog was never shown, and the current row
    // alone decides the choice.
    dlg.accept();
    ASSERT_NE(dlg.Selected(), nullptr);
    // Compared with the full name, because the cut text in the row must not find its way into the
    // result.
    EXPECT_EQ(dlg.Selected()->m_strName, huge.m_strName);
}

} // namespace
