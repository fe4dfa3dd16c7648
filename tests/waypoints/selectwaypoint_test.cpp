// The Select Waypoint dialog, run modally and answered from inside its own event loop.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QHeaderView>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollBar>
#include <QStandardItemModel>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include <cmath>
#include <functional>
#include <iterator>
#include <string>

#include "support/seams.h"
#include "waypoints/selectwaypointdlg.h"

namespace {

// Takes the latitude first, as people write it, while CPosition wants the longitude first;
// swapping them here would misplace every waypoint of these tests.
CWaypoint Waypoint(const char* name, double lat, double lon, const char* description)
{
    CWaypoint w;
    w.m_strName = name;
    w.m_position = CPosition(lon, lat, 0.0);
    w.m_strDescription = description;
    return w;
}

// The signs cover north, south, east and west, and Charlie has no description, which the test of
// the description field relies on.
CWaypointList ThreeWaypoints()
{
    return {Waypoint("Alpha", 48.5, 11.25, "first"), Waypoint("Bravo", -33.75, -70.5, "second one"),
            Waypoint("Charlie", 0.5, 179.5, "")};
}

// Gives the address of the element inside the list, so that tests can compare identity and not
// just content. The index must be within the list, and the list must outlive the pointer.
const CWaypoint* At(const CWaypointList& list, int index) { return &*std::next(list.begin(), index); }

// The three lookups go by object name and give null when no child of that type has it, so these
// names are part of what the tests depend on.
QTreeWidget* List(QWidget* dlg) { return dlg->findChild<QTreeWidget*>("waypointList"); }
QLineEdit* Description(QWidget* dlg) { return dlg->findChild<QLineEdit*>("description"); }
QPushButton* Button(QWidget* dlg, const char* name) { return dlg->findChild<QPushButton*>(name); }

// Runs the dialog modally; act gets it as the application's active modal widget. Should act
// leave it open, it is closed after a few seconds so that a failing test cannot hang.
int RunModal(CSelectWaypointDlg& dlg, const std::function<void(CSelectWaypointDlg&)>& act)
{
    // The timer can fire only once exec has started its event loop, so act meets a dialog that is
    // already running. With the dialog as context, the call is dropped if the dialog is destroyed
    // first.
    QTimer::singleShot(0, &dlg, [&dlg, act] {
        auto* modal = qobject_cast<CSelectWaypointDlg*>(QApplication::activeModalWidget());
        EXPECT_EQ(modal, &dlg);
        if (modal) act(*modal);
        // Started after act has returned, so the time act takes does not count. If the dialog was
        // closed in the meantime, the visibility check keeps this from reporting a failure.
        QTimer::singleShot(5000, &dlg, [&dlg] {
            if (dlg.isVisible()) {
                ADD_FAILURE() << "the dialog was left open";
                // Ends the exec below, so the test goes on to its remaining checks after the
                // failure is recorded.
                dlg.done(QDialog::Rejected);
            }
        });
    });
    return dlg.exec();
}

// A widget's double click event alone is no double tap to a list: the press comes first.
void DoubleTapAt(QTreeWidget* list, QPoint point)
{
    // The events go to the viewport because points from visualItemRect are in its coordinates, not
    // in those of the tree with its header.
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
    // The sign turns into a letter and the fraction into minutes: -33.75 is 33 degrees 45 minutes
    // south, hence 3345.0000 S, and -70.5 is 70 degrees 30 minutes west, hence 7030.0000 W.
    const Case cases[] = {
        {CF_DD_DDDDDD, "33.750000 S\n70.500000 W"},
        {CF_DDMM_MMMM, "3345.0000 S\n7030.0000 W"},
        {CF_DDMMSS_SS, "334500.00 S\n703000.00 W"},
    };
    for (const Case& c : cases) {
        // The dialog is not shown here; its rows and headers are there as soon as it is
        // constructed.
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
    // UTM: the easting with its zone over the northing, in whole metres.
    CSelectWaypointDlg utm(list, nullptr, CF_UTM);
    double northing = 0.0, easting = 0.0;
    std::string zone;
    // The northing comes out before the easting, the reverse of the order in which the row shows
    // them.
    At(list, 0)->m_position.ToUTM(northing, easting, zone);
    // Longitude 11.25 lies in zone 32, which spans 6 to 12 degrees east, and latitude 48.5 in band
    // U, which starts at 48.
    EXPECT_EQ(zone, "32U");
    EXPECT_EQ(List(&utm)->topLevelItem(0)->text(1),
              QString("%1 32U\n%2").arg(std::lround(easting)).arg(std::lround(northing)));
}

// At 240 pixels the name, the distance and the whole position fit the list's width in every
// format, the widest distances and a long name included: nothing scrolls sideways, the position
// and the distance are not cut, and the name keeps a readable width.
TEST(SelectWaypointDlg, TheColumnsFitTheSmallScreen)
{
    // Enough rows for the vertical scroll bar, which takes its share of the width.
    CWaypointList list = {Waypoint("Lighthouse of the southern harbour entrance", -33.75, -170.5, ""),
                          Waypoint("Alpha", 48.5, 11.25, ""), Waypoint("Cape", -55.98, -67.27, "")};
    // Makes 33 rows in all, with latitudes from 48.00 to 48.29.
    for (int i = 0; i < 30; ++i) list.push_back(Waypoint("Buoy", 48.0 + i * 0.01, 11.0, ""));
    for (CoordFormat format : {CF_DD_DDDDDD, CF_DDMM_MMMM, CF_DDMMSS_SS, CF_UTM}) {
        SCOPED_TRACE(format);
        // The target's row is bold and so needs more width than the others.
        CSelectWaypointDlg dlg(list, At(list, 1), format);
        // Without a position the distance column stays empty and would take no part in the check.
        // The first waypoint lies almost opposite on the globe, more than 11,000 miles away.
        dlg.SetPosition(CPosition(11.0, 48.0, 0.0));
        dlg.SetDistanceUnits(US_IMPERIAL);
        dlg.show();
        // The layout has its final sizes only once the window is on the screen, so measuring
        // earlier could give other widths.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&dlg));
        EXPECT_LE(dlg.width(), 240);
        QTreeWidget* tree = List(&dlg);
        QHeaderView* header = tree->header();
        EXPECT_FALSE(tree->horizontalScrollBar()->isVisible());
        EXPECT_LE(header->length(), tree->viewport()->width());
        EXPECT_TRUE(tree->verticalScrollBar()->isVisible());
        for (int row = 0; row < tree->topLevelItemCount(); ++row) {
            const QTreeWidgetItem* item = tree->topLevelItem(row);
            EXPECT_FALSE(item->text(2).isEmpty());
            // Measured with the item's own font, since the bold row is wider than the tree's font
            // would suggest. The column must be strictly wider than the text, not just equal to
            // it.
            EXPECT_GT(header->sectionSize(2), QFontMetrics(item->font(2)).horizontalAdvance(item->text(2))) << row;
            // Latitude over longitude, or easting over northing; each line has to fit by itself.
            const QStringList lines = item->text(1).split('\n');
            EXPECT_EQ(lines.size(), 2) << row;
            for (const QString& line : lines)
                EXPECT_GT(header->sectionSize(1), QFontMetrics(item->font(1)).horizontalAdvance(line))
                    << line.toStdString();
        }
        // Pictures are saved only when this variable names a folder. Format and scale factor go
        // into the file name, so that runs at different scales do not overwrite each other.
        const QString dir = qEnvironmentVariable("TERVION_WINDOW_PNG");
        if (!dir.isEmpty())
            dlg.grab().save(QDir(dir).filePath(
                QString("selectwaypoint-%1-scale%2.png").arg(format).arg(qEnvironmentVariable("QT_SCALE_FACTOR", "1"))));
        // Eight letters of the long name are the least the other two columns must leave room for.
        EXPECT_GE(header->sectionSize(0), tree->fontMetrics().horizontalAdvance("Lighthou"))
            << "a readable part of a name";
        dlg.reject();
    }
}

TEST(SelectWaypointDlg, FitsTheSmallScreenAndShowsNoDescriptionBeforeAChoice)
{
    const CWaypointList list = ThreeWaypoints();
    CSelectWaypointDlg dlg(list, At(list, 2), CF_DD_DDDDDD);
    RunModal(dlg, [](CSelectWaypointDlg& d) {
        EXPECT_LE(d.width(), 240);
        // The current target is not preselected.
        EXPECT_TRUE(List(&d)->selectedItems().isEmpty());
        // A widget counts as visible only while its window is shown, so this is checked inside the
        // running dialog.
        EXPECT_FALSE(Description(&d)->isVisible());
        EXPECT_TRUE(Description(&d)->isReadOnly());
        d.reject();
    });
    // With nothing chosen, the result is still the target given to the constructor.
    EXPECT_EQ(dlg.Selected(), At(list, 2));
}

TEST(SelectWaypointDlg, ChoosingARowShowsItsDescriptionAndOkMakesItTheTarget)
{
    const CWaypointList list = ThreeWaypoints();
    CSelectWaypointDlg dlg(list, At(list, 0), CF_DD_DDDDDD);
    const int result = RunModal(dlg, [](CSelectWaypointDlg& d) {
        QTreeWidget* tree = List(&d);
        tree->setCurrentItem(tree->topLevelItem(2));
        // Charlie's description is empty, yet the field appears: it depends on a row being chosen,
        // not on there being text.
        EXPECT_TRUE(Description(&d)->isVisible());
        EXPECT_EQ(Description(&d)->text(), "");
        tree->setCurrentItem(tree->topLevelItem(1));
        EXPECT_EQ(Description(&d)->text(), "second one");
        Button(&d, "ok")->click();
    });
    EXPECT_EQ(result, QDialog::Accepted);
    // The index counts in the caller's list, and the pointer leads to the element of that same
    // list, not to a copy.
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
        // The point is 20 pixels under the last row, in the empty part of the viewport, where no
        // item can be hit.
        DoubleTapAt(tree, QPoint(last.center().x(), last.bottom() + 20));
        EXPECT_TRUE(d.isVisible());
        // -1 stands for no row chosen.
        EXPECT_EQ(d.SelectedIndex(), -1);
        // This second double tap has to close the dialog itself; nothing else in the callback
        // does.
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
        // Each way out is tried with a target and without one. The cast gives nullptr the pointer
        // type that the braced list needs to have elements of one type.
        for (const CWaypoint* current : {At(list, 1), static_cast<const CWaypoint*>(nullptr)}) {
            CSelectWaypointDlg dlg(list, current, CF_DD_DDDDDD);
            RunModal(dlg, c.act);
            EXPECT_FALSE(dlg.isVisible()) << c.how;
            // Compared with what the constructor was given, so OK without a row must not turn an
            // existing target into none.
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
        // A row is chosen first to show that clearing wins over the selection.
        List(&d)->setCurrentItem(List(&d)->topLevelItem(1));
        Button(&d, "clear")->click();
    });
    // Clearing counts as accepted, which lets a caller tell a null result that ends the navigation
    // from a cancelled dialog that had no target.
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
    // OK is pressed with no row to choose from, and the index must stay at -1 rather than point
    // into the empty list.
    RunModal(dlg, [](CSelectWaypointDlg& d) { Button(&d, "ok")->click(); });
    EXPECT_EQ(dlg.Selected(), nullptr);
    EXPECT_EQ(dlg.SelectedIndex(), -1);
}

// The names of the rows shown, top to bottom.
QStringList ShownNames(QTreeWidget* tree)
{
    // The filter hides rows without removing them, so hidden ones still count in the row numbers
    // and have to be skipped here.
    QStringList names;
    for (int row = 0; row < tree->topLevelItemCount(); ++row)
        if (!tree->topLevelItem(row)->isHidden()) names << tree->topLevelItem(row)->text(0);
    return names;
}

TEST(SelectWaypointDlg, TargetMarkedSearchSortAndDistanceInTheUnit)
{
    // The order is neither by name nor by distance, and one name starts in lower case, so each
    // sort order has something to move. The waypoint alpha lies exactly at the position set
    // further down.
    const CWaypointList list = {Waypoint("Charlie", 48.0, 11.5, "harbour"), Waypoint("alpha", 48.0, 11.0, ""),
                                Waypoint("Bravo", 48.1, 11.0, "Old harbour")};
    CSelectWaypointDlg dlg(list, At(list, 2), CF_DD_DDDDDD);
    QTreeWidget* tree = List(&dlg);
    auto* sort = dlg.findChild<QComboBox*>("sort");
    ASSERT_NE(sort, nullptr);
    // The current target in bold, nothing else; without a fix no distances and no such order.
    for (int row = 0; row < 3; ++row) EXPECT_EQ(tree->topLevelItem(row)->font(0).bold(), row == 2) << row;
    EXPECT_EQ(tree->topLevelItem(0)->text(2), "");
    // The third entry is the order by distance. A combo box has no direct way to ask whether one
    // entry is enabled, so its item model is asked.
    EXPECT_FALSE(qobject_cast<QStandardItemModel*>(sort->model())->item(2)->isEnabled());

    dlg.SetPosition(CPosition(11.0, 48.0, 0.0));
    struct Step {
        UnitSystem units;
        const char* charlie; // 0.5 degrees of longitude at 48 N: 37.2 km
    };
    // The units are switched on the open list, which must convert each time: 37.2 km / 1.852 is
    // 20.1 nm, and 37.2 km / 1.609 is 23.1 mi.
    for (const Step& step : {Step{US_METRIC, "37.2 km"}, Step{US_NAUTIC, "20.1 nm"}, Step{US_IMPERIAL, "23.1 mi"}}) {
        dlg.SetDistanceUnits(step.units);
        EXPECT_EQ(tree->topLevelItem(0)->text(2), step.charlie) << step.units;
    }
    // Zero distance is still shown as a number, unlike the empty text used without a position.
    // Miles are left from the last step above.
    EXPECT_EQ(tree->topLevelItem(1)->text(2), "0.000 mi");

    dlg.SetSortOrder(CSelectWaypointDlg::SortByName);
    // Upper and lower case count the same; by character code alpha would come after Charlie.
    EXPECT_EQ(ShownNames(tree), (QStringList{"alpha", "Bravo", "Charlie"}));
    dlg.SetSortOrder(CSelectWaypointDlg::SortByDistance);
    // The distances are 0, about 11 km for a tenth of a degree of latitude, and 37.2 km, which
    // happens to give the same order as the names.
    EXPECT_EQ(ShownNames(tree), (QStringList{"alpha", "Bravo", "Charlie"}));
    EXPECT_EQ(tree->topLevelItem(2)->text(2), "23.1 mi"); // the distance went with its row
    dlg.SetSortOrder(CSelectWaypointDlg::SortListOrder);
    EXPECT_EQ(ShownNames(tree), (QStringList{"Charlie", "alpha", "Bravo"}));

    // Typing filters by name and description, ignoring case; a row chosen stands for its
    // waypoint in any order.
    auto* search = dlg.findChild<QLineEdit*>("search");
    QTest::keyClicks(search, "HARB");
    // Charlie and Bravo match through their descriptions alone; alpha has the text in neither
    // field.
    EXPECT_EQ(ShownNames(tree), (QStringList{"Charlie", "Bravo"}));
    // One letter more and then taken back: the filter has to follow deletions too and end at the
    // same four letters.
    QTest::keyClick(search, Qt::Key_O);
    QTest::keyClick(search, Qt::Key_Backspace);
    // Sorting while the filter is on must keep the hidden row hidden in its new place.
    dlg.SetSortOrder(CSelectWaypointDlg::SortByName);
    EXPECT_EQ(ShownNames(tree), (QStringList{"Bravo", "Charlie"}));
    tree->setCurrentItem(tree->topLevelItem(1)); // Bravo, the first row is the hidden alpha
    EXPECT_EQ(Description(&dlg)->text(), "Old harbour");
    search->clear();
    EXPECT_EQ(ShownNames(tree), (QStringList{"alpha", "Bravo", "Charlie"}));
    // Bravo is row 1 by name but index 2 in the caller's list, and the choice outlasts the
    // clearing of the search.
    EXPECT_EQ(dlg.SelectedIndex(), 2);
}

TEST(SelectWaypointDlg, CancelBesideOkKeepsTheTarget)
{
    const CWaypointList list = ThreeWaypoints();
    CSelectWaypointDlg dlg(list, At(list, 1), CF_DD_DDDDDD);
    const int result = RunModal(dlg, [](CSelectWaypointDlg& d) {
        List(&d)->setCurrentItem(List(&d)->topLevelItem(2));
        QPushButton* ok = Button(&d, "ok");
        QPushButton* cancel = Button(&d, "cancel");
        // A failed ASSERT leaves only this callback; the timer in RunModal then closes the dialog.
        ASSERT_NE(cancel, nullptr);
        EXPECT_EQ(cancel->text(), "Cancel");
        // The same y and a larger x put Cancel on OK's row, to its right, while the dialog still
        // fits 240 pixels.
        EXPECT_EQ(cancel->y(), ok->y());
        EXPECT_GT(cancel->x(), ok->x());
        EXPECT_NE(Button(&d, "clear"), nullptr);
        EXPECT_LE(d.width(), 240);
        cancel->click();
    });
    EXPECT_EQ(result, QDialog::Rejected);
    // The third row was selected when Cancel was pressed, and that selection must not reach the
    // result.
    EXPECT_EQ(dlg.Selected(), At(list, 1));
}

} // namespace
