// The waypoint editor through its fields and buttons: the first fields in every format, Add,
// Update and Remove on the working copy, the focus rule, the UTM layout and the refused inputs.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QTreeView>

#include <functional>
#include <iterator>
#include <string>

#include "platform/shorttext.h"
#include "support/seams.h"
#include "waypoints/editwaypointsdlg.h"
#include "waypoints/waypointdescriptiondlg.h"

namespace {

// Drives the waypoint editor dialog as a user would: widgets are found by object name, get mouse
// clicks and key strokes, and are then checked for their texts and states. Tests that need the
// dialog open hand RunModal a lambda, which runs inside the dialog's own event loop and has to end
// the dialog itself. What the dialog hands back is read with dlg.List() once RunModal has
// returned. Error messages collect in the shared Seams().messages, so a test that counts them has
// to reset it before each round.
CWaypoint Waypoint(const char* name, double lat, double lon, double radius = 1.0, const char* description = "")
{
    CWaypoint w;
    w.m_strName = name;
    // CPosition takes the longitude first, while this helper takes the latitude first, so the two
    // are swapped here: Alpha's 48.5, 11.25 becomes CPosition(11.25, 48.5, 0.0).
    w.m_position = CPosition(lon, lat, 0.0);
    w.m_dRadius = radius;
    w.m_strDescription = description;
    return w;
}

// Row numbers in the tests refer to this order: 0 is Alpha, 1 is Bravo, 2 is Charlie. Bravo lies
// south and west, so its signs must turn into hemisphere choices, and the radii 2500, 1.5 and 0
// show how a radius is formatted. Charlie has no description.
CWaypointList ThreeWaypoints()
{
    return {Waypoint("Alpha", 48.5, 11.25, 2500.0, "first"), Waypoint("Bravo", -33.75, -70.5, 1.5, "second"),
            Waypoint("Charlie", 0.5, 179.5, 0.0)};
}

// A widget that is missing, or is of another type than T, gives null and a recorded failure with
// its name. EXPECT is used because ASSERT returns without a value and so does not compile in a
// function that returns one.
template <typename T>
T* Child(QWidget* dlg, const char* name)
{
    T* child = dlg->findChild<T*>(name);
    EXPECT_NE(child, nullptr) << name;
    return child;
}
QLineEdit* Edit(QWidget* dlg, const char* name) { return Child<QLineEdit>(dlg, name); }
QComboBox* Combo(QWidget* dlg, const char* name) { return Child<QComboBox>(dlg, name); }
QPushButton* Button(QWidget* dlg, const char* name) { return Child<QPushButton>(dlg, name); }
QTreeView* List(QWidget* dlg) { return Child<QTreeView>(dlg, "waypointList"); }

// Reads the text from the model rather than the screen, so it also works for a row scrolled out of
// view and after the dialog has closed.
QString Cell(QWidget* dlg, int row, int column)
{
    QAbstractItemModel* model = List(dlg)->model();
    return model->data(model->index(row, column)).toString();
}
int Rows(QWidget* dlg) { return List(dlg)->model()->rowCount(); }

// The row given the focus by a tap (anywhere on it: a long name makes its cell wider than the list).
void Tap(QWidget* dlg, int row)
{
    QTreeView* list = List(dlg);
    const QModelIndex index = list->model()->index(row, 0);
    // visualRect below gives the row's place at the current scroll position, so the row has to be
    // scrolled into view before its rectangle is taken.
    list->scrollTo(index);
    const QPoint point(list->viewport()->width() / 2, list->visualRect(index).center().y());
    // The click goes to the viewport, not to the view, because visualRect is in viewport
    // coordinates.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, point);
}

// Replaces the text by key strokes, so that length limits apply as they do for a user and
// textEdited is emitted, which setText does not do. An empty text just leaves the field empty.
void Type(QLineEdit* edit, const QString& text)
{
    edit->selectAll();
    edit->del();
    QTest::keyClicks(edit, text);
}
// Types into the line edit inside the editable box, so the radius need not be one of the listed
// choices.
void TypeRadius(QWidget* dlg, const QString& text)
{
    QLineEdit* edit = Combo(dlg, "radius")->lineEdit();
    edit->selectAll();
    edit->del();
    QTest::keyClicks(edit, text);
}

// Runs dlg modally; act gets it once it is the application's modal widget. A dialog act leaves
// open is closed after a few seconds, so that a failing test cannot hang.
int RunModal(QDialog& dlg, const std::function<void()>& act)
{
    // The zero timer fires only when exec() below runs its event loop, so act finds the dialog
    // already open. With dlg as the context object, the timer dies with the dialog.
    QTimer::singleShot(0, &dlg, [&dlg, act] {
        EXPECT_EQ(QApplication::activeModalWidget(), &dlg);
        act();
        // Started after act, so the five seconds count from the end of the steps and not from the
        // opening. If act has closed the dialog and it still exists, isVisible() is false and
        // nothing happens; if it is destroyed, the timer goes with it.
        QTimer::singleShot(5000, &dlg, [&dlg] {
            if (dlg.isVisible()) {
                ADD_FAILURE() << "the dialog was left open";
                dlg.done(QDialog::Rejected);
            }
        });
    });
    return dlg.exec();
}

TEST(EditWaypointsDlg, FirstFieldsInEveryFormat)
{
    struct Case {
        CoordFormat format;
        QString upperLabel, lowerLabel, upper, lower, zone;
    };
    // Position 0, 0 lies in UTM zone 31, which spans 0 to 6 degrees east around the meridian of 3
    // degrees. That meridian has the easting 500000, and the point lies 333978.56 m west of it,
    // which gives 166021.44. The northing counts from the equator, so it is 0, and band N begins
    // there.
    const Case cases[] = {
        {CF_DD_DDDDDD, "Latitude:", "Longitude:", "00.000000", "00.000000", ""},
        {CF_DDMM_MMMM, "Latitude:", "Longitude:", "0000.0000", "0000.0000", ""},
        {CF_DDMMSS_SS, "Latitude:", "Longitude:", "000000.00", "000000.00", ""},
        {CF_UTM, "Easting:", "Northing:", "166021.44", "0.00", "31N"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.format);
        CEditWaypointsDlg dlg(CWaypointList{}, c.format);
        dlg.ShowPosition(CPosition());
        RunModal(dlg, [&] {
            EXPECT_EQ(dlg.windowTitle(), "Edit Waypoints...");
            EXPECT_LE(dlg.width(), 240);
            EXPECT_EQ(Edit(&dlg, "name")->text(), "NewWayPoint");
            EXPECT_EQ(Edit(&dlg, "latitude")->text(), c.upper);
            EXPECT_EQ(Edit(&dlg, "longitude")->text(), c.lower);
            EXPECT_EQ(Edit(&dlg, "zone")->text(), c.zone);
            EXPECT_EQ(Combo(&dlg, "radius")->currentText(), "1.5");
            EXPECT_EQ(Combo(&dlg, "northSouth")->currentText(), "North");
            EXPECT_EQ(Combo(&dlg, "eastWest")->currentText(), "East");
            const bool utm = c.format == CF_UTM;
            // isVisible() is true only while the window itself is shown, so these checks have to
            // run inside RunModal.
            EXPECT_EQ(Combo(&dlg, "northSouth")->isVisible(), !utm);
            EXPECT_EQ(Combo(&dlg, "eastWest")->isVisible(), !utm);
            EXPECT_EQ(Edit(&dlg, "zone")->isVisible(), utm);
            QStringList labels;
            // Hidden labels are passed over, so the list holds only what the user sees in this
            // format.
            for (QLabel* label : dlg.findChildren<QLabel*>())
                if (label->isVisible()) labels << label->text();
            EXPECT_TRUE(labels.contains(c.upperLabel) && labels.contains(c.lowerLabel))
                << labels.join(' ').toStdString();
            EXPECT_EQ(labels.contains("Zone:"), utm);
            EXPECT_FALSE(labels.contains(utm ? "Latitude:" : "Easting:"));
            // The list is empty, so there is no row that Update or Remove could act on; Add needs
            // none.
            EXPECT_FALSE(Button(&dlg, "update")->isEnabled());
            EXPECT_FALSE(Button(&dlg, "remove")->isEnabled());
            EXPECT_TRUE(Button(&dlg, "add")->isEnabled());
            // Ends exec(). Without it the timer in RunModal would record a failure after five
            // seconds.
            dlg.reject();
        });
    }
}

// Runs without opening the dialog: the choices, the headers and the rows are there once it is
// constructed.
TEST(EditWaypointsDlg, RadiusChoicesAndHeaders)
{
    CEditWaypointsDlg dlg(ThreeWaypoints(), CF_DD_DDDDDD);
    QComboBox* radius = Combo(&dlg, "radius");
    QStringList choices;
    for (int i = 0; i < radius->count(); ++i) choices << radius->itemText(i);
    // The last choice is an empty text. The choices stand without a decimal place where they are
    // whole, while a radius taken from a waypoint is shown with one: 2500 here, but 2500.0 when
    // Alpha is chosen.
    EXPECT_EQ(choices, (QStringList{"1", "1.5", "2", "5", "10", "100", "1000", "2500", ""}));
    EXPECT_TRUE(radius->isEditable());
    QAbstractItemModel* model = List(&dlg)->model();
    EXPECT_EQ(model->headerData(0, Qt::Horizontal).toString(), "Name");
    EXPECT_EQ(model->headerData(1, Qt::Horizontal).toString(), "Position");
    EXPECT_EQ(List(&dlg)->selectionMode(), QAbstractItemView::SingleSelection);
    // Head of the list first, the position as the Select Waypoint list shows it.
    ASSERT_EQ(Rows(&dlg), 3);
    EXPECT_EQ(Cell(&dlg, 0, 0), "Alpha");
    // The sign becomes a letter: -33.75 is shown as 33.750000 S and -70.5 as 70.500000 W.
    EXPECT_EQ(Cell(&dlg, 1, 1), "33.750000 S : 70.500000 W");
    EXPECT_EQ(Cell(&dlg, 2, 0), "Charlie");
}

// Each Add puts its waypoint at the head, so three of them end up in reverse order of the clicks:
// the empty name, two times NewWayPoint, then Alpha, Bravo and Charlie, six in all.
TEST(EditWaypointsDlg, AddTwicePutsTwoEqualWaypointsAtTheHeadAndKeepsTheFields)
{
    CEditWaypointsDlg dlg(ThreeWaypoints(), CF_DD_DDDDDD);
    dlg.ShowPosition(CPosition(-11.5, 48.25, 0.0));
    RunModal(dlg, [&] {
        Button(&dlg, "add")->click();
        Button(&dlg, "add")->click();
        // A name may be empty, or the same as another's.
        Type(Edit(&dlg, "name"), "");
        Button(&dlg, "add")->click();
        EXPECT_TRUE(Seams().messages.empty());
        // Add leaves the fields as they were, which is why a second click makes an equal waypoint.
        EXPECT_EQ(Edit(&dlg, "latitude")->text(), "48.250000");
        EXPECT_EQ(Combo(&dlg, "eastWest")->currentText(), "West");
        dlg.accept();
    });
    const CWaypointList list = dlg.List();
    ASSERT_EQ(list.size(), 6u);
    auto it = list.begin();
    EXPECT_EQ(it->m_strName, "");
    for (int i = 0; i < 2; ++i) {
        ++it;
        EXPECT_EQ(it->m_strName, "NewWayPoint");
        // 48.25 and 11.5 fit into the six decimals of the field, so nothing is lost on the way
        // through the text.
        EXPECT_DOUBLE_EQ(it->m_position.m_dLatitude, 48.25);
        EXPECT_DOUBLE_EQ(it->m_position.m_dLongitude, -11.5);
        EXPECT_DOUBLE_EQ(it->m_dRadius, 1.5);
        EXPECT_EQ(it->m_strDescription, "");
    }
    EXPECT_EQ((++it)->m_strName, "Alpha");
    EXPECT_EQ(Cell(&dlg, 1, 0), "NewWayPoint");
    EXPECT_EQ(Cell(&dlg, 1, 1), "48.250000 N : 11.500000 W");
}

TEST(EditWaypointsDlg, ARowTakingTheFocusFillsTheFieldsAndUpdateRewritesIt)
{
    CEditWaypointsDlg dlg(ThreeWaypoints(), CF_DDMM_MMMM);
    RunModal(dlg, [&] {
        // Bravo's -33.75 is 33 degrees and 45 minutes south, written 3345.0000 with South; -70.5
        // is 70 degrees and 30 minutes, written 7030.0000 with West.
        Tap(&dlg, 1);
        EXPECT_TRUE(Button(&dlg, "update")->isEnabled());
        EXPECT_TRUE(Button(&dlg, "remove")->isEnabled());
        EXPECT_EQ(Edit(&dlg, "name")->text(), "Bravo");
        EXPECT_EQ(Edit(&dlg, "latitude")->text(), "3345.0000");
        EXPECT_EQ(Combo(&dlg, "northSouth")->currentText(), "South");
        EXPECT_EQ(Edit(&dlg, "longitude")->text(), "7030.0000");
        EXPECT_EQ(Combo(&dlg, "eastWest")->currentText(), "West");
        EXPECT_EQ(Combo(&dlg, "radius")->currentText(), "1.5");
        EXPECT_EQ(dlg.Description(), "second");
        // A radius typed as 2500 shows again as 2500.0.
        Tap(&dlg, 0);
        EXPECT_EQ(Combo(&dlg, "radius")->currentText(), "2500.0");
        Tap(&dlg, 2);
        EXPECT_EQ(Combo(&dlg, "radius")->currentText(), "0.0");

        // Tapping the focused row again keeps what was typed.
        Type(Edit(&dlg, "name"), "Changed");
        // Row 2 already has the focus, so this click changes no row and the fields are not filled
        // anew.
        Tap(&dlg, 2);
        EXPECT_EQ(Edit(&dlg, "name")->text(), "Changed");

        // 48 degrees and 30 minutes, which the list must hold as 48.5 at the end. The longitude is
        // left alone, so the row keeps its 17930.0000 E.
        Type(Edit(&dlg, "latitude"), "4830.0000");
        Combo(&dlg, "northSouth")->setCurrentIndex(0);
        TypeRadius(&dlg, "25"); // nothing completes it to 2500
        Button(&dlg, "update")->click();
        EXPECT_EQ(Cell(&dlg, 2, 0), "Changed");
        EXPECT_EQ(Cell(&dlg, 2, 1), "4830.0000 N : 17930.0000 E");
        dlg.accept();
    });
    // Update rewrites the waypoint in its place: it is still the last of three, and Alpha is as
    // before.
    const CWaypointList list = dlg.List();
    ASSERT_EQ(list.size(), 3u);
    const CWaypoint& changed = list.back();
    EXPECT_EQ(changed.m_strName, "Changed");
    EXPECT_DOUBLE_EQ(changed.m_position.m_dLatitude, 48.5);
    EXPECT_DOUBLE_EQ(changed.m_position.m_dLongitude, 179.5);
    EXPECT_DOUBLE_EQ(changed.m_dRadius, 25.0);
    EXPECT_EQ(list.front().m_strName, "Alpha");
    EXPECT_DOUBLE_EQ(list.front().m_dRadius, 2500.0);
}

TEST(EditWaypointsDlg, RemoveToEmptyDisablesUpdateAndRemove)
{
    CEditWaypointsDlg dlg(ThreeWaypoints(), CF_DD_DDDDDD);
    RunModal(dlg, [&] {
        Tap(&dlg, 1);
        Button(&dlg, "remove")->click();
        // An ASSERT inside the lambda leaves only the lambda. The dialog then stays open until the
        // timer in RunModal closes it.
        ASSERT_EQ(Rows(&dlg), 2);
        EXPECT_EQ(Cell(&dlg, 1, 0), "Charlie");
        // The row taking the place of the removed one is the one chosen now.
        EXPECT_EQ(Edit(&dlg, "name")->text(), "Charlie");
        // Charlie is the last row now, so no row moves up into its place and the choice falls back
        // to the row before it, Alpha.
        Button(&dlg, "remove")->click();
        ASSERT_EQ(Rows(&dlg), 1);
        EXPECT_EQ(Edit(&dlg, "name")->text(), "Alpha");
        EXPECT_TRUE(Button(&dlg, "update")->isEnabled());
        Button(&dlg, "remove")->click();
        EXPECT_EQ(Rows(&dlg), 0);
        EXPECT_FALSE(Button(&dlg, "update")->isEnabled());
        EXPECT_FALSE(Button(&dlg, "remove")->isEnabled());
        // Add still works on the empty list.
        Button(&dlg, "add")->click();
        EXPECT_EQ(Rows(&dlg), 1);
        dlg.accept();
    });
    // Removing the last waypoint does not empty the fields. They still hold Alpha, so that is the
    // name Add gave to the new waypoint.
    ASSERT_EQ(dlg.List().size(), 1u);
    EXPECT_EQ(dlg.List().front().m_strName, "Alpha");
}

TEST(EditWaypointsDlg, UtmFieldsReadBackAndTheZoneTakesThreeCharacters)
{
    // 11.575 degrees east lies in zone 32, which spans 6 to 12, and 48.137 degrees north in band
    // U, which spans 48 to 56. Hence 32U.
    const CPosition munich(11.575382, 48.137154, 0.0);
    CEditWaypointsDlg dlg(CWaypointList{}, CF_UTM);
    dlg.ShowPosition(munich);
    RunModal(dlg, [&] {
        EXPECT_EQ(Edit(&dlg, "zone")->text(), "32U");
        Button(&dlg, "add")->click();
        QTest::keyClicks(Edit(&dlg, "zone"), "X"); // already full
        EXPECT_EQ(Edit(&dlg, "zone")->text(), "32U");
        // The field takes three characters, so the fourth key stroke is dropped and 33u remains.
        Type(Edit(&dlg, "zone"), "33uX");
        EXPECT_EQ(Edit(&dlg, "zone")->text(), "33u");
        // In UTM the field named latitude holds the easting, and the one named longitude holds the
        // northing.
        Type(Edit(&dlg, "latitude"), "500000");
        Type(Edit(&dlg, "longitude"), "5000000");
        Button(&dlg, "add")->click();
        EXPECT_TRUE(Seams().messages.empty());
        // The band letter shown comes from the position, not from what was typed: a northing of
        // 5000000 is about 45 degrees north, in band T, which spans 40 to 48, although 33u was
        // entered.
        EXPECT_TRUE(Cell(&dlg, 0, 1).endsWith(" : 33T")) << Cell(&dlg, 0, 1).toStdString();
        dlg.accept();
    });
    const CWaypointList list = dlg.List();
    ASSERT_EQ(list.size(), 2u);
    // The central meridian of zone 33, a small band letter read as the northern one.
    EXPECT_NEAR(list.front().m_position.m_dLongitude, 15.0, 1e-9);
    // The northing divided by the UTM scale of 0.9996 is about 5002 km along the meridian, a
    // little over 45 degrees.
    EXPECT_NEAR(list.front().m_position.m_dLatitude, 45.1, 0.1);
    // The first one added is at the back. UTM fields show two decimals, so reading them back may
    // be off by 0.005 m, about 4.5e-8 degrees of latitude, which the tolerance allows.
    EXPECT_NEAR(list.back().m_position.m_dLatitude, munich.m_dLatitude, 1e-7);
    EXPECT_NEAR(list.back().m_position.m_dLongitude, munich.m_dLongitude, 1e-7);
}

TEST(EditWaypointsDlg, RefusedFieldsAreNamedAndNothingIsAddedOrChanged)
{
    struct Case {
        CoordFormat format;
        const char* field; // object name; "radius" is the choice box
        QString text;
        QString message;
    };
    // Messages name a field as the chosen format labels it, so the latitude field is called
    // easting in UTM. The whole text has to be a number: 5e and 1,5 are refused although they
    // begin with one. A zone needs its number first, from 1 to 60.
    const Case cases[] = {
        {CF_DD_DDDDDD, "radius", "abc", "The radius is not a number."},
        {CF_DD_DDDDDD, "radius", "", "The radius is not a number."},
        {CF_DD_DDDDDD, "radius", "1,5", "The radius is not a number."},
        {CF_DD_DDDDDD, "radius", "-0.5", "The radius is below 0."},
        {CF_DDMMSS_SS, "latitude", "48,5", "The latitude is not a number."},
        {CF_DD_DDDDDD, "longitude", "", "The longitude is not a number."},
        {CF_UTM, "latitude", "east", "The easting is not a number."},
        {CF_UTM, "longitude", "5e", "The northing is not a number."},
        {CF_UTM, "zone", "U", "The zone must begin with its number, 1 to 60."},
        {CF_UTM, "zone", "61N", "The zone must begin with its number, 1 to 60."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.toStdString() + " in " + c.field);
        // Messages outlive a case, and exactly two are expected of each: one from Add and one from
        // Update.
        Seams().Reset();
        CEditWaypointsDlg dlg(ThreeWaypoints(), c.format);
        // Fills the position fields with valid values, so that only the field typed below can be
        // refused.
        dlg.ShowPosition(CPosition(2.0, 1.0, 0.0));
        RunModal(dlg, [&] {
            if (QString(c.field) == "radius")
                TypeRadius(&dlg, c.text);
            else
                Type(Edit(&dlg, c.field), c.text);
            Button(&dlg, "add")->click();
            EXPECT_EQ(Rows(&dlg), 3);
            // The chosen row's fields are read the same way by Update.
            const QString typed = QString(c.field) == "radius" ? Combo(&dlg, "radius")->currentText()
                                                               : Edit(&dlg, c.field)->text();
            // Tapping a row fills the fields from its waypoint and wipes the bad input, so that
            // was kept in typed beforehand and is entered again below.
            Tap(&dlg, 1);
            if (QString(c.field) == "radius")
                TypeRadius(&dlg, typed);
            else
                Type(Edit(&dlg, c.field), typed);
            // A valid change next to the bad field: Update must refuse the whole waypoint, so the
            // row keeps the name Bravo.
            Type(Edit(&dlg, "name"), "Renamed");
            Button(&dlg, "update")->click();
            EXPECT_EQ(Cell(&dlg, 1, 0), "Bravo");
            dlg.accept();
        });
        ASSERT_EQ(Seams().messages.size(), 2u);
        EXPECT_EQ(Seams().messages[0].text, c.message + "\nNothing was added.");
        EXPECT_EQ(Seams().messages[0].caption, "ERROR");
        EXPECT_EQ(Seams().messages[1].text, c.message + "\nNothing was changed.");
        const CWaypointList list = dlg.List();
        ASSERT_EQ(list.size(), 3u);
        const CWaypoint& bravo = *std::next(list.begin());
        EXPECT_EQ(bravo.m_strName, "Bravo");
        EXPECT_DOUBLE_EQ(bravo.m_position.m_dLatitude, -33.75);
        EXPECT_DOUBLE_EQ(bravo.m_dRadius, 1.5);
    }
}

TEST(EditWaypointsDlg, TheDescriptionReachesAWaypointOnlyThroughAddOrUpdate)
{
    CEditWaypointsDlg dlg(ThreeWaypoints(), CF_DD_DDDDDD);
    // Answers the description dialog the next click opens: types text and ends it with button.
    auto describe = [&](const QString& text, const char* button) {
        // The timer has to be set before the button is clicked, because the click opens a modal
        // dialog and returns only when that has ended.
        QTimer::singleShot(0, &dlg, [text, button] {
            auto* description = qobject_cast<CWaypointDescriptionDlg*>(QApplication::activeModalWidget());
            ASSERT_NE(description, nullptr);
            EXPECT_EQ(description->windowTitle(), "Waypoint Description");
            EXPECT_FALSE(Combo(description, "type")->isEnabled());
            EXPECT_EQ(Combo(description, "type")->count(), 0);
            EXPECT_FALSE(Combo(description, "action")->isEnabled());
            auto* edit = Child<QPlainTextEdit>(description, "description");
            // With all the text selected, the first key replaces what the dialog was opened with.
            edit->selectAll();
            QTest::keyClicks(edit, text);
            Button(description, button)->click();
        });
        Button(&dlg, "descriptionButton")->click();
    };
    RunModal(dlg, [&] {
        describe("at the gate", "ok");
        EXPECT_EQ(dlg.Description(), "at the gate");
        describe("thrown away", "cancel");
        EXPECT_EQ(dlg.Description(), "at the gate");
        // The new waypoint takes row 0 with its description, so Alpha is at row 1 from here on.
        Button(&dlg, "add")->click();
        // Choosing a row brings its own description; editing it changes no waypoint by itself.
        Tap(&dlg, 1);
        EXPECT_EQ(dlg.Description(), "first");
        describe("new text", "ok");
        // Going to another row without Update drops the edited text, so Alpha must still have
        // "first" at the end.
        Tap(&dlg, 2);
        dlg.accept();
    });
    const CWaypointList list = dlg.List();
    EXPECT_EQ(list.front().m_strDescription, "at the gate");
    EXPECT_EQ(std::next(list.begin())->m_strDescription, "first");
}

TEST(EditWaypointsDlg, AHugeNameAndDescriptionAreShownCutAndKeptWhole)
{
    CWaypoint huge = Waypoint("", 1.0, 2.0);
    // 1 << 20 is 1048576 characters, far more than a field should lay out.
    huge.m_strName = QString(1 << 20, QLatin1Char('N'));
    huge.m_strDescription = QString(1 << 20, QLatin1Char('D'));
    CEditWaypointsDlg dlg(CWaypointList{huge}, CF_DD_DDDDDD);
    EXPECT_TRUE(Cell(&dlg, 0, 0) == platform::ShownLine(huge.m_strName));
    RunModal(dlg, [&] {
        Tap(&dlg, 0);
        EXPECT_TRUE(Edit(&dlg, "name")->text() == platform::ShownLine(huge.m_strName));
        // The description dialog shows a part of it; OK without a change keeps it whole.
        QTimer::singleShot(0, &dlg, [] {
            auto* description = qobject_cast<CWaypointDescriptionDlg*>(QApplication::activeModalWidget());
            ASSERT_NE(description, nullptr);
            EXPECT_LT(Child<QPlainTextEdit>(description, "description")->toPlainText().size(), 1 << 20);
            Button(description, "ok")->click();
        });
        Button(&dlg, "descriptionButton")->click();
        // The name field holds only the cut text now. Update and Add must still store the whole
        // name and description, since neither was edited.
        Button(&dlg, "update")->click();
        Button(&dlg, "add")->click();
        dlg.accept();
    });
    const CWaypointList list = dlg.List();
    ASSERT_EQ(list.size(), 2u);
    for (const CWaypoint& w : list) {
        // Compared as booleans: a megabyte in a failure message helps nobody.
        EXPECT_TRUE(w.m_strName == huge.m_strName);
        EXPECT_TRUE(w.m_strDescription == huge.m_strDescription);
    }
}

TEST(EditWaypointsDlg, CancelHandsNothingBack)
{
    // The copy is the dialog's own: what the caller holds is never touched.
    const CWaypointList original = ThreeWaypoints();
    CEditWaypointsDlg dlg(original, CF_DD_DDDDDD);
    const int result = RunModal(dlg, [&] {
        Button(&dlg, "add")->click();
        Tap(&dlg, 1);
        // After the Add, row 1 is Alpha. It goes from the dialog's copy only, so the caller's list
        // below still begins with it.
        Button(&dlg, "remove")->click();
        Button(&dlg, "cancel")->click();
    });
    EXPECT_EQ(result, QDialog::Rejected);
    ASSERT_EQ(original.size(), 3u);
    EXPECT_EQ(original.front().m_strName, "Alpha");
    // Enter in a field presses no button: the dialog stays open.
    CEditWaypointsDlg again(original, CF_DD_DDDDDD);
    RunModal(again, [&] {
        // QDialog usually clicks its default button on Enter, which would end the dialog or add a
        // waypoint by accident.
        QTest::keyClick(Edit(&again, "name"), Qt::Key_Return);
        EXPECT_TRUE(again.isVisible());
        EXPECT_EQ(Rows(&again), 3);
        // Escape rejects a QDialog, which ends this second run.
        QTest::keyClick(&again, Qt::Key_Escape);
    });
}

} // namespace
