// The Select Map dialog, run modally and answered from inside its own event loop, and what its
// result does to the catalogue's current map.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include <deque>
#include <functional>

#include "maps/mapcatalogue.h"
#include "maps/selectmapdlg.h"
#include "platform/filechooser.h"
#include "support/seams.h"

namespace {

// Scripted file chooser: a test queues its answers before the run, each ChooseOpenFile call from
// the dialog takes one off the front, and the logged calls are checked afterwards.
class CFakeChooser : public platform::IFileChooser {
public:
    std::optional<QString> ChooseOpenFile(const QString& filter, const QString& pattern,
                                          const QString& /*title*/) override
    {
        // Logged before the queue is looked at, so a call that ends up cancelled is counted too.
        asked.push_back({filter, pattern});
        // An exhausted queue acts like a user who cancels, so tests that never browse need not set
        // anything up.
        if (answers.empty()) return std::nullopt;
        std::optional<QString> answer = answers.front();
        answers.pop_front();
        return answer;
    }
    std::optional<QString> ChooseSaveFile(const platform::FileDialogRequest&) override
    {
        // ADD_FAILURE is not fatal: the test is marked failed, yet the call still returns and the
        // modal loop can go on to close.
        ADD_FAILURE() << "Select Map never writes a file";
        return std::nullopt;
    }

    // Filter first, pattern second, in call order.
    std::vector<std::pair<QString, QString>> asked;
    // An empty optional in the queue is a cancelled chooser; a string is the path picked.
    std::deque<std::optional<QString>> answers;
};

// The path is built from the name, so Map("Lake", true) is /maps/Lake.png at 800 x 600; tests
// compare against that path.
CMapInfo Map(const char* name, bool calibrated)
{
    CMapInfo map = CMapInfo::ForImage(QStringLiteral("/maps/%1.png").arg(QLatin1String(name)), 800, 600);
    map.m_strName = QString::fromLatin1(name);
    // Two points at opposite image corners are what makes the entry count as calibrated; without
    // them the list shows "No".
    if (calibrated)
        map.SetReferencePoints({CPositionPair("a", QPoint(0, 0), CPosition(11.0, 48.0, 0.0)),
                                CPositionPair("b", QPoint(800, 600), CPosition(12.0, 47.5, 0.0))});
    return map;
}

// Tests address entries by row, so this order matters: Alps 0, Town 1, Lake 2, Coast 3. Each call
// builds a new list, which callers may move from.
CMapList FourMaps() { return {Map("Alps", true), Map("Town", false), Map("Lake", true), Map("Coast", false)}; }

// Finds the field by its Qt object name. An unknown name gives null and callers dereference at
// once, so these names must match those the dialog sets.
QLineEdit* Edit(QWidget* dlg, const char* name) { return dlg->findChild<QLineEdit*>(QLatin1String(name)); }
QPushButton* Button(QWidget* dlg, const char* name)
{
    return dlg->findChild<QPushButton*>(QLatin1String(name));
}
QTreeWidget* List(QWidget* dlg) { return dlg->findChild<QTreeWidget*>("mapList"); }

QStringList Column(QTreeWidget* list, int column)
{
    QStringList texts;
    for (int i = 0; i < list->topLevelItemCount(); ++i) texts << list->topLevelItem(i)->text(column);
    return texts;
}

// Reads the map list itself, where Column reads what the widget shows.
QStringList Names(const CMapList& maps)
{
    QStringList names;
    for (const CMapInfo& map : maps) names << map.m_strName;
    return names;
}

// In a single-selection list, making an item current also selects it. The row counts in the list
// as it stands now, after earlier removals.
void Mark(QWidget* d, int row) { List(d)->setCurrentItem(List(d)->topLevelItem(row)); }

// Runs the dialog; act gets it as the active modal widget and must close it. A dialog left open
// is closed after a few seconds so that a failing test cannot hang.
std::optional<CSelectMapDlg::Result> RunModal(CSelectMapDlg& dlg, const std::function<void(CSelectMapDlg&)>& act)
{
    // Queued before Run because Run blocks; the zero timer fires once the dialog's event loop
    // turns. With dlg as context object, a pending timer is dropped when the dialog is destroyed.
    QTimer::singleShot(0, &dlg, [&dlg, act] {
        EXPECT_EQ(QApplication::activeModalWidget(), &dlg);
        act(dlg);
        QTimer::singleShot(5000, &dlg, [&dlg] {
            if (dlg.isVisible()) {
                ADD_FAILURE() << "the dialog was left open";
                dlg.done(QDialog::Rejected);
            }
        });
    });
    return dlg.Run();
}

TEST(SelectMapDlg, ListsEveryMapAndWhetherItIsCalibrated)
{
    CFakeChooser chooser;
    CSelectMapDlg dlg(FourMaps(), chooser);
    RunModal(dlg, [](CSelectMapDlg& d) {
        EXPECT_EQ(d.windowTitle(), "Select Map...");
        EXPECT_LE(d.width(), 240);
        QTreeWidget* list = List(&d);
        EXPECT_EQ(list->headerItem()->text(0), "Name of Map");
        EXPECT_EQ(list->headerItem()->text(1), "Calibrated");
        EXPECT_EQ(list->selectionMode(), QAbstractItemView::SingleSelection);
        EXPECT_EQ(Column(list, 0), (QStringList{"Alps", "Town", "Lake", "Coast"}));
        EXPECT_EQ(Column(list, 1), (QStringList{"Yes", "No", "Yes", "No"}));
        for (const char* button : {"update", "remove", "browse"})
            EXPECT_FALSE(Button(&d, button)->isEnabled()) << button;
        d.reject();
    });
}

TEST(SelectMapDlg, UpdateRenamesAndRepointsTheMarkedEntryOnly)
{
    CFakeChooser chooser;
    // One answer for each of the two browse clicks below: first a cancel, then a path.
    chooser.answers = {std::nullopt, QStringLiteral("/home/u/maps/lake-2.jpg")};
    CSelectMapDlg dlg(FourMaps(), chooser);
    const std::optional<CSelectMapDlg::Result> result = RunModal(dlg, [&](CSelectMapDlg& d) {
        Mark(&d, 2);
        for (const char* button : {"update", "remove", "browse"})
            EXPECT_TRUE(Button(&d, button)->isEnabled()) << button;
        EXPECT_EQ(Edit(&d, "name")->text(), "Lake");
        EXPECT_EQ(Edit(&d, "mapfile")->text(), "/maps/Lake.png");
        // "...": a cancelled chooser leaves the field, a chosen file fills it.
        Button(&d, "browse")->click();
        EXPECT_EQ(Edit(&d, "mapfile")->text(), "/maps/Lake.png");
        Button(&d, "browse")->click();
        EXPECT_EQ(Edit(&d, "mapfile")->text(), "/home/u/maps/lake-2.jpg");
        // Typing changes only the field; the entry and its row take the new name and path when
        // update is clicked.
        Edit(&d, "name")->setText("Lake (new)");
        Button(&d, "update")->click();
        EXPECT_EQ(Column(List(&d), 0), (QStringList{"Alps", "Town", "Lake (new)", "Coast"}));
        d.accept();
    });
    // Fatal, because the next line indexes the log.
    ASSERT_EQ(chooser.asked.size(), 2u);
    EXPECT_EQ(chooser.asked[0].second, "*");
    ASSERT_TRUE(result);
    EXPECT_EQ(result->selected, 2);
    const CMapInfo& lake = result->maps[2];
    EXPECT_EQ(lake.m_strName, "Lake (new)");
    EXPECT_EQ(lake.m_strPath, "/home/u/maps/lake-2.jpg");
    // The size and the calibration are not touched, and no image is opened.
    EXPECT_EQ(lake.m_nWidth, 800);
    EXPECT_EQ(lake.m_nHeight, 600);
    EXPECT_TRUE(lake.IsCalibrated());
    EXPECT_EQ(lake.ReferencePoints().size(), 2u);
    EXPECT_EQ(result->maps[0].m_strPath, "/maps/Alps.png");
}

TEST(SelectMapDlg, CancelAfterRenamingAndRemovingGivesNothing)
{
    CFakeChooser chooser;
    // Kept outside the dialog so that the caller's own list can be compared after the run.
    const CMapList maps = FourMaps();
    CSelectMapDlg dlg(maps, chooser);
    const std::optional<CSelectMapDlg::Result> result = RunModal(dlg, [](CSelectMapDlg& d) {
        Mark(&d, 0);
        Edit(&d, "name")->setText("renamed");
        Button(&d, "update")->click();
        Mark(&d, 1);
        Button(&d, "remove")->click();
        // Shows that the edits did reach the dialog's working list, so the empty result below
        // means cancel dropped real changes.
        EXPECT_EQ(Names(d.Maps()), (QStringList{"renamed", "Lake", "Coast"}));
        Button(&d, "cancel")->click();
    });
    EXPECT_FALSE(result);
    EXPECT_EQ(Names(maps), (QStringList{"Alps", "Town", "Lake", "Coast"}));
}

TEST(SelectMapDlg, RemoveForgetsTheChoiceAndDisablesTheRowButtons)
{
    CFakeChooser chooser;
    CSelectMapDlg dlg(FourMaps(), chooser);
    const std::optional<CSelectMapDlg::Result> result = RunModal(dlg, [](CSelectMapDlg& d) {
        // Row 3 is marked first so that a removal falling back to an earlier choice would show up
        // as an index other than -1.
        Mark(&d, 3);
        Mark(&d, 1);
        Button(&d, "remove")->click();
        EXPECT_EQ(d.SelectedIndex(), -1);
        // Qt views tend to move the current item to a neighbour when its row goes, so the widget's
        // selection is checked as well as the index.
        EXPECT_TRUE(List(&d)->selectedItems().isEmpty());
        for (const char* button : {"update", "remove", "browse"})
            EXPECT_FALSE(Button(&d, button)->isEnabled()) << button;
        EXPECT_EQ(Column(List(&d), 0), (QStringList{"Alps", "Lake", "Coast"}));
        Button(&d, "ok")->click();
    });
    ASSERT_TRUE(result);
    EXPECT_EQ(result->selected, -1);
    EXPECT_EQ(Names(result->maps), (QStringList{"Alps", "Lake", "Coast"}));
}

TEST(SelectMapDlg, DoubleTapOnARowChoosesItAndCloses)
{
    CFakeChooser chooser;
    CSelectMapDlg dlg(FourMaps(), chooser);
    const std::optional<CSelectMapDlg::Result> result = RunModal(dlg, [](CSelectMapDlg& d) {
        QTreeWidget* list = List(&d);
        // visualItemRect is in viewport coordinates, which is why the clicks go to the viewport
        // and not to the list.
        const QPoint point = list->visualItemRect(list->topLevelItem(1)).center();
        // A widget's double click alone is no double tap to a list: the press comes first.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, point);
        // Nothing here calls accept: the double click has to close the dialog, or RunModal's timer
        // reports it left open.
        QTest::mouseDClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, point);
    });
    ASSERT_TRUE(result);
    EXPECT_EQ(result->selected, 1);
}

// OK in the dialog, then the catalogue takes its result: which map is current afterwards.
TEST(SelectMapDlg, OkKeepsTheCurrentMapWhileItIsThereElseTheFirstOrNone)
{
    struct Case {
        const char* what;
        int current;              // before the dialog
        std::vector<int> removed; // rows removed, in turn
        // The value -2 also ends without a choice, but marks row 1 before the removals start.
        int chosen;               // row chosen last, -1 for none
        const char* after;        // the current map's name, nullptr for none
    };
    // Rows shift as entries go. With Lake current at row 2 and {0, 0} removed, Alps and then Town
    // disappear and Lake ends at row 0, so the current map has to be followed to its new place,
    // not kept by index.
    const Case cases[] = {
        {"a chosen row becomes current", 0, {}, 2, "Lake"},
        {"a chosen row after removals counts in the edited list", 3, {0}, 0, "Town"},
        {"no row: the current map stays", 2, {}, -1, "Lake"},
        {"no row: the current map stays where it moved", 2, {0, 0}, -1, "Lake"},
        {"no row, the current map removed: the first entry", 2, {2}, -1, "Alps"},
        {"a row chosen, then removed: no choice", 3, {1}, -2, "Coast"},
        {"everything removed: none", 1, {0, 0, 0, 0}, -1, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CMapCatalogue catalogue(QStringLiteral("/nonexistent"));
        // The temporary list lives until the loop ends, so its entries can be moved out.
        for (CMapInfo& map : FourMaps()) catalogue.Append(std::move(map));
        ASSERT_TRUE(catalogue.SetCurrent(c.current));

        CFakeChooser chooser;
        CSelectMapDlg dlg(catalogue.Maps(), chooser);
        std::optional<CSelectMapDlg::Result> result = RunModal(dlg, [&](CSelectMapDlg& d) {
            if (c.chosen == -2) Mark(&d, 1);
            // Every removal clears the choice and disables the button, so each row must be marked
            // again before the click.
            for (int row : c.removed) {
                Mark(&d, row);
                Button(&d, "remove")->click();
            }
            // Marked after the removals, hence "Town" for row 0 once Alps is gone.
            if (c.chosen >= 0) Mark(&d, c.chosen);
            Button(&d, "ok")->click();
        });
        ASSERT_TRUE(result);
        // The catalogue changes only here. Replace receives the edited list and the chosen row,
        // and with -1 settles the current map itself.
        catalogue.Replace(std::move(result->maps), result->selected);
        if (!c.after) {
            EXPECT_EQ(catalogue.Current(), nullptr);
        } else {
            ASSERT_NE(catalogue.Current(), nullptr);
            EXPECT_EQ(catalogue.Current()->m_strName, c.after);
        }
    }
}

} // namespace
