// The Select Waypoint dialog, run modally and answered from inside its own event loop.
#include <gtest/gtest.h>

#include <QApplication>
#include <QHeaderView>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include <functional>
#include <iterator>
#include <string>

#include "support/seams.h"
#include "waypoints/selectwaypointdlg.h"

namespace {

CWaypoint Waypoint(const char* name, double lat, double lon, const char* description)
{
    CWaypoint w;
    w.m_strName = name;
    w.m_position = CPosition(lon, lat, 0.0);
    w.m_strDescription = description;
    return w;
}

CWaypointList ThreeWaypoints()
{
    return {Waypoint("Alpha", 48.5, 11.25, "first"), Waypoint("Bravo", -33.75, -70.5, "second one"),
            Waypoint("Charlie", 0.5, 179.5, "")};
}

const CWaypoint* At(const CWaypointList& list, int index) { return &*std::next(list.begin(), index); }

QTreeWidget* List(QWidget* dlg) { return dlg->findChild<QTreeWidget*>("waypointList"); }
QLineEdit* Description(QWidget* dlg) { return dlg->findChild<QLineEdit*>("description"); }
QPushButton* Button(QWidget* dlg, const char* name) { return dlg->findChild<QPushButton*>(name); }

// Runs the dialog modally; act gets it as the application's active modal widget. Should act
// leave it open, it is closed after a few seconds so that a failing test cannot hang.
int RunModal(CSelectWaypointDlg& dlg, const std::function<void(CSelectWaypointDlg&)>& act)
{
    QTimer::singleShot(0, &dlg, [&dlg, act] {
        auto* modal = qobject_cast<CSelectWaypointDlg*>(QApplication::activeModalWidget());
        EXPECT_EQ(modal, &dlg);
        if (modal) act(*modal);
        QTimer::singleShot(5000, &dlg, [&dlg] {
            if (dlg.isVisible()) {
                ADD_FAILURE() << "the dialog was left open";
                dlg.done(QDialog::Rejected);
            }
        });
    });
    return dlg.exec();
}

// A widget's double click event alone is no double tap to a list: the press comes first.
void DoubleTapAt(QTreeWidget* list, QPoint point)
{
    QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, point);
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, point);
}

TEST(SelectWaypointDlg, ListsNameAndPositionInTheUsersFormat)
{
    const CWaypointList list = ThreeWaypoints();
    struct Case {
        CoordFormat format;
        QString bravo;
    };
    const Case cases[] = {
        {CF_DD_DDDDDD, "33.750000 S : 70.500000 W"},
        {CF_DDMM_MMMM, "3345.0000 S : 7030.0000 W"},
        {CF_DDMMSS_SS, "334500.00 S : 703000.00 W"},
    };
    for (const Case& c : cases) {
        CSelectWaypointDlg dlg(list, nullptr, c.format);
        EXPECT_EQ(dlg.windowTitle(), "Select Waypoint...");
        QTreeWidget* tree = List(&dlg);
        ASSERT_TRUE(tree);
        EXPECT_EQ(tree->headerItem()->text(0), "Name");
        EXPECT_EQ(tree->headerItem()->text(1), "Position");
        EXPECT_EQ(tree->selectionMode(), QAbstractItemView::SingleSelection);
        ASSERT_EQ(tree->topLevelItemCount(), 3);
        // Head of the list first.
        EXPECT_EQ(tree->topLevelItem(0)->text(0), "Alpha");
        EXPECT_EQ(tree->topLevelItem(1)->text(0), "Bravo");
        EXPECT_EQ(tree->topLevelItem(1)->text(1), c.bravo);
        EXPECT_EQ(tree->topLevelItem(2)->text(0), "Charlie");
    }
    // UTM too, with the same separator.
    CSelectWaypointDlg utm(list, nullptr, CF_UTM);
    std::string expected;
    At(list, 0)->m_position.Format(expected, " : ", CF_UTM);
    EXPECT_EQ(List(&utm)->topLevelItem(0)->text(1), QString::fromStdString(expected));
    EXPECT_TRUE(List(&utm)->topLevelItem(0)->text(1).endsWith(" : 32U"));
}

TEST(SelectWaypointDlg, FitsTheSmallScreenAndShowsNoDescriptionBeforeAChoice)
{
    const CWaypointList list = ThreeWaypoints();
    CSelectWaypointDlg dlg(list, At(list, 2), CF_DD_DDDDDD);
    RunModal(dlg, [](CSelectWaypointDlg& d) {
        EXPECT_LE(d.width(), 240);
        // The current target is not preselected.
        EXPECT_TRUE(List(&d)->selectedItems().isEmpty());
        EXPECT_FALSE(Description(&d)->isVisible());
        EXPECT_TRUE(Description(&d)->isReadOnly());
        d.reject();
    });
    EXPECT_EQ(dlg.Selected(), At(list, 2));
}

TEST(SelectWaypointDlg, ChoosingARowShowsItsDescriptionAndOkMakesItTheTarget)
{
    const CWaypointList list = ThreeWaypoints();
    CSelectWaypointDlg dlg(list, At(list, 0), CF_DD_DDDDDD);
    const int result = RunModal(dlg, [](CSelectWaypointDlg& d) {
        QTreeWidget* tree = List(&d);
        tree->setCurrentItem(tree->topLevelItem(2));
        EXPECT_TRUE(Description(&d)->isVisible());
        EXPECT_EQ(Description(&d)->text(), "");
        tree->setCurrentItem(tree->topLevelItem(1));
        EXPECT_EQ(Description(&d)->text(), "second one");
        Button(&d, "ok")->click();
    });
    EXPECT_EQ(result, QDialog::Accepted);
    EXPECT_EQ(dlg.SelectedIndex(), 1);
    EXPECT_EQ(dlg.Selected(), At(list, 1));
}

TEST(SelectWaypointDlg, DoubleTapOnARowChoosesItAtOnce)
{
    const CWaypointList list = ThreeWaypoints();
    CSelectWaypointDlg dlg(list, nullptr, CF_DD_DDDDDD);
    const int result = RunModal(dlg, [](CSelectWaypointDlg& d) {
        QTreeWidget* tree = List(&d);
        // Below the last row: nothing selected, the dialog stays open.
        const QRect last = tree->visualItemRect(tree->topLevelItem(2));
        DoubleTapAt(tree, QPoint(last.center().x(), last.bottom() + 20));
        EXPECT_TRUE(d.isVisible());
        EXPECT_EQ(d.SelectedIndex(), -1);
        DoubleTapAt(tree, tree->visualItemRect(tree->topLevelItem(2)).center());
    });
    EXPECT_EQ(result, QDialog::Accepted);
    EXPECT_EQ(dlg.Selected(), At(list, 2));
}

TEST(SelectWaypointDlg, NoChoiceKeepsTheCurrentTarget)
{
    const CWaypointList list = ThreeWaypoints();
    struct Case {
        const char* how;
        std::function<void(CSelectWaypointDlg&)> act;
    };
    const Case cases[] = {
        {"OK without a row", [](CSelectWaypointDlg& d) { Button(&d, "ok")->click(); }},
        {"Escape", [](CSelectWaypointDlg& d) { QTest::keyClick(&d, Qt::Key_Escape); }},
        {"closed", [](CSelectWaypointDlg& d) { d.close(); }},
    };
    for (const Case& c : cases) {
        for (const CWaypoint* current : {At(list, 1), static_cast<const CWaypoint*>(nullptr)}) {
            CSelectWaypointDlg dlg(list, current, CF_DD_DDDDDD);
            RunModal(dlg, c.act);
            EXPECT_FALSE(dlg.isVisible()) << c.how;
            EXPECT_EQ(dlg.Selected(), current) << c.how;
        }
    }
    // A row chosen and then abandoned with Escape changes nothing either.
    CSelectWaypointDlg dlg(list, At(list, 1), CF_DD_DDDDDD);
    RunModal(dlg, [](CSelectWaypointDlg& d) {
        List(&d)->setCurrentItem(List(&d)->topLevelItem(0));
        d.reject();
    });
    EXPECT_EQ(dlg.Selected(), At(list, 1));
}

TEST(SelectWaypointDlg, ClearStopsTheNavigation)
{
    const CWaypointList list = ThreeWaypoints();
    CSelectWaypointDlg dlg(list, At(list, 0), CF_DD_DDDDDD);
    const int result = RunModal(dlg, [](CSelectWaypointDlg& d) {
        List(&d)->setCurrentItem(List(&d)->topLevelItem(1));
        Button(&d, "clear")->click();
    });
    EXPECT_EQ(result, QDialog::Accepted);
    EXPECT_EQ(dlg.Selected(), nullptr);

    // Nothing to clear without a target.
    CSelectWaypointDlg none(list, nullptr, CF_DD_DDDDDD);
    EXPECT_FALSE(Button(&none, "clear")->isEnabled());
}

TEST(SelectWaypointDlg, AnEmptyListOffersNothing)
{
    const CWaypointList list;
    CSelectWaypointDlg dlg(list, nullptr, CF_DD_DDDDDD);
    EXPECT_EQ(List(&dlg)->topLevelItemCount(), 0);
    RunModal(dlg, [](CSelectWaypointDlg& d) { Button(&d, "ok")->click(); });
    EXPECT_EQ(dlg.Selected(), nullptr);
    EXPECT_EQ(dlg.SelectedIndex(), -1);
}

} // namespace
