// The Reference Points dialog, run modally and answered from inside its own event loop: what it
// proposes, Add/Update/Remove on the working list, OK and Cancel, and what it refuses.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QTreeWidget>

#include <functional>
#include <string>
#include <vector>

#include "maps/referencepointsdlg.h"
#include "support/seams.h"

namespace {

// Runs the dialog on small hand-made point lists, works its widgets as a user would and checks
// both the working list and the list handed back. RunModal queues a callback before the dialog
// blocks in its own event loop; the callback finds widgets by object name, types, clicks and has
// to close the dialog. What Run returns is then compared, with an empty optional for a cancelled
// dialog. Refusals show up in Seams().messages, which the looping tests reset in each round. Pair
// takes the latitude before the longitude, while CPosition takes them the other way round.
CPositionPair Pair(const char* name, int x, int y, double latitude, double longitude)
{
    return CPositionPair(QString::fromLatin1(name), QPoint(x, y), CPosition(longitude, latitude, 0.0));
}

// Two points that calibrate: 1000 pixels per degree each way, north up.
CPositionPairList TwoPoints() { return {Pair("NW", 0, 0, 48.0, 11.0), Pair("SE", 1000, 500, 47.5, 12.0)}; }

// These helpers look widgets up by object name. findChild gives a null pointer when no child of
// that type has the name, so renaming a widget in the dialog breaks the tests that use it.
QLineEdit* Edit(QWidget* dlg, const char* name) { return dlg->findChild<QLineEdit*>(QLatin1String(name)); }
QComboBox* Choice(QWidget* dlg, const char* name) { return dlg->findChild<QComboBox*>(QLatin1String(name)); }
QPushButton* Button(QWidget* dlg, const char* name)
{
    return dlg->findChild<QPushButton*>(QLatin1String(name));
}
QTreeWidget* List(QWidget* dlg) { return dlg->findChild<QTreeWidget*>("pointList"); }

std::vector<QString> Names(const CPositionPairList& points)
{
    std::vector<QString> names;
    for (const CPositionPair& p : points) names.push_back(p.m_strName);
    return names;
}

// The names as the user sees them, to be held against Names(), which reads the dialog's working
// list: the two have to stay in the same order.
QStringList RowNames(QTreeWidget* list)
{
    QStringList names;
    for (int i = 0; i < list->topLevelItemCount(); ++i) names << list->topLevelItem(i)->text(0);
    return names;
}

// Runs the dialog; act gets it as the active modal widget and must close it. A dialog left open
// is closed after a few seconds so that a failing test cannot hang.
std::optional<CPositionPairList> RunModal(CReferencePointsDlg& dlg,
                                          const std::function<void(CReferencePointsDlg&)>& act)
{
    // Run() blocks until the dialog closes, so the work is queued first and starts when the
    // dialog's event loop turns. Having dlg as the timer's context drops the call if the dialog is
    // destroyed before that.
    QTimer::singleShot(0, &dlg, [&dlg, act] {
        EXPECT_EQ(QApplication::activeModalWidget(), &dlg);
        act(dlg);
        // An ASSERT inside act leaves only act, with the dialog still open, and this timer then
        // ends the event loop. If act closed the dialog, the timer either finds it hidden or has
        // gone with it.
        QTimer::singleShot(5000, &dlg, [&dlg] {
            if (dlg.isVisible()) {
                ADD_FAILURE() << "the dialog was left open";
                dlg.done(QDialog::Rejected);
            }
        });
    });
    return dlg.Run();
}

// Leaves the hemisphere boxes and the UTM zone as they are, so a test that needs South sets it
// separately. The points change only when Add or Update is clicked.
void FillFields(QWidget* d, const char* name, const char* latitude, const char* longitude, const char* x,
                const char* y)
{
    Edit(d, "name")->setText(name);
    Edit(d, "first")->setText(latitude);
    Edit(d, "second")->setText(longitude);
    Edit(d, "mapX")->setText(x);
    Edit(d, "mapY")->setText(y);
}

TEST(ReferencePointsDlg, ProposesTheMarkerPixelAndPositionInTheUsersFormat)
{
    struct Case {
        CoordFormat format;
        const char* first;
        const char* second;
        const char* firstLabel;
        const char* secondLabel;
        int northSouth, eastWest; // -1: hidden
        const char* zone;
        const char* row; // the second column of the first row
    };
    // 33.75 S 70.5 W; the UTM figures are what ToUTM gives for it.
    const CPosition south(-70.5, -33.75, 0.0);
    // The UTM expectation comes from the same conversion, rounded to the two decimals the fields
    // show, so this checks which figure goes into which field and not the projection itself.
    double northing = 0.0, easting = 0.0;
    std::string zone;
    south.ToUTM(northing, easting, zone);
    const QString utmFirst = QString::number(easting, 'f', 2), utmSecond = QString::number(northing, 'f', 2);
    // 33.75 degrees are 33 degrees 45 minutes, written 3345.0000 or 334500.00. The fields carry no
    // sign; south and west are told by the boxes. A null first or second stands for the computed
    // UTM text, and a null row is not compared.
    const Case cases[] = {
        {CF_DD_DDDDDD, "33.750000", "70.500000", "Latitude:", "Longitude:", 1, 1, nullptr,
         "(48.000000 N, 11.000000 E) -> (0, 0)"},
        {CF_DDMM_MMMM, "3345.0000", "7030.0000", "Latitude:", "Longitude:", 1, 1, nullptr,
         "(4800.0000 N, 1100.0000 E) -> (0, 0)"},
        {CF_DDMMSS_SS, "334500.00", "703000.00", "Latitude:", "Longitude:", 1, 1, nullptr,
         "(480000.00 N, 110000.00 E) -> (0, 0)"},
        {CF_UTM, nullptr, nullptr, "Easting:", "Northing:", -1, -1, zone.c_str(), nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.format);
        // The name given here must not appear: the dialog proposes "Reference" whatever the
        // marker's pair is called.
        CReferencePointsDlg dlg(TwoPoints(), CPositionPair("ignored", QPoint(120, 340), south), c.format);
        RunModal(dlg, [&](CReferencePointsDlg& d) {
            EXPECT_EQ(d.windowTitle(), "Reference Points");
            EXPECT_LE(d.width(), 240);
            EXPECT_EQ(Edit(&d, "name")->text(), "Reference");
            EXPECT_EQ(Edit(&d, "first")->text(), c.first ? QString(c.first) : utmFirst);
            EXPECT_EQ(Edit(&d, "second")->text(), c.second ? QString(c.second) : utmSecond);
            EXPECT_EQ(Edit(&d, "mapX")->text(), "120");
            EXPECT_EQ(Edit(&d, "mapY")->text(), "340");
            QStringList labels;
            // A widget is visible only while its window is shown, so these checks have to run
            // inside the modal loop.
            for (QLabel* label : d.findChildren<QLabel*>())
                if (label->isVisible()) labels << label->text();
            EXPECT_TRUE(labels.contains(c.firstLabel)) << labels.join(' ').toStdString();
            EXPECT_TRUE(labels.contains(c.secondLabel));
            EXPECT_EQ(labels.contains("Zone:"), c.zone != nullptr);
            EXPECT_EQ(Edit(&d, "zone")->isVisible(), c.zone != nullptr);
            EXPECT_EQ(Choice(&d, "northSouth")->isVisible(), c.northSouth >= 0);
            EXPECT_EQ(Choice(&d, "eastWest")->isVisible(), c.eastWest >= 0);
            if (c.zone) {
                EXPECT_EQ(Edit(&d, "zone")->text(), c.zone);
            }
            if (c.northSouth >= 0) {
                EXPECT_EQ(Choice(&d, "northSouth")->currentText(), "South");
                EXPECT_EQ(Choice(&d, "eastWest")->currentText(), "West");
            }
            // The map's points in order, newest first.
            QTreeWidget* list = List(&d);
            EXPECT_EQ(list->headerItem()->text(0), "Name");
            EXPECT_EQ(list->headerItem()->text(1), "PositionPair");
            EXPECT_EQ(RowNames(list), (QStringList{"NW", "SE"}));
            if (c.row) {
                EXPECT_EQ(list->topLevelItem(0)->text(1), c.row);
            }
            // Nothing marked yet.
            EXPECT_FALSE(Button(&d, "update")->isEnabled());
            EXPECT_FALSE(Button(&d, "remove")->isEnabled());
            d.reject();
        });
    }
}

TEST(ReferencePointsDlg, AddPutsTheNewestFirstUpdateAndRemoveWorkOnTheMarkedRowOkGivesTheList)
{
    CReferencePointsDlg dlg({}, CPositionPair(), CF_DD_DDDDDD);
    const std::optional<CPositionPairList> points = RunModal(dlg, [](CReferencePointsDlg& d) {
        QTreeWidget* list = List(&d);
        for (const char* name : {"A", "B", "C"}) {
            const QString n = QString::fromLatin1(name);
            // The index is 0, 1, 2 for A, B, C, which gives A 48.0 N 11.0 E at (0, 0), B 47.75 N
            // 11.5 E at (100, 50) and C 47.5 N 12.0 E at (200, 100).
            const int i = n[0].unicode() - 'A';
            // The temporary byte arrays live until the end of this statement, so the pointers stay
            // valid throughout the call.
            FillFields(&d, name, QByteArray::number(48.0 - 0.25 * i).constData(),
                       QByteArray::number(11.0 + 0.5 * i).constData(), QByteArray::number(100 * i).constData(),
                       QByteArray::number(50 * i).constData());
            Button(&d, "add")->click();
        }
        EXPECT_EQ(RowNames(list), (QStringList{"C", "B", "A"}));
        EXPECT_EQ(list->topLevelItem(0)->text(1), "(47.500000 N, 12.000000 E) -> (200, 100)");

        // A marked row shows its point in the fields and lets Update and Remove work.
        list->setCurrentItem(list->topLevelItem(1));
        EXPECT_TRUE(Button(&d, "update")->isEnabled());
        EXPECT_TRUE(Button(&d, "remove")->isEnabled());
        EXPECT_EQ(Edit(&d, "name")->text(), "B");
        EXPECT_EQ(Edit(&d, "first")->text(), "47.750000");
        EXPECT_EQ(Edit(&d, "second")->text(), "11.500000");
        EXPECT_EQ(Edit(&d, "mapX")->text(), "100");
        // FillFields does not touch this box, so the typed 10.5 becomes latitude -10.5.
        Choice(&d, "northSouth")->setCurrentIndex(1); // South
        FillFields(&d, "B2", "10.5", "20.25", "7", "8");
        Button(&d, "update")->click();
        EXPECT_EQ(RowNames(list), (QStringList{"C", "B2", "A"}));
        EXPECT_EQ(list->topLevelItem(1)->text(1), "(10.500000 S, 20.250000 E) -> (7, 8)");
        // Row 1 of the list and the second working point have to be the same one; Update replaces
        // it in place and does not move it to the front.
        const CPositionPair& updated = *std::next(d.Points().begin());
        EXPECT_DOUBLE_EQ(updated.m_position.m_dLatitude, -10.5);
        EXPECT_DOUBLE_EQ(updated.m_position.m_dLongitude, 20.25);
        EXPECT_EQ(updated.m_point, QPoint(7, 8));

        // Remove works on the marked row, so the row is marked again and the test does not rely on
        // Update keeping the mark.
        list->setCurrentItem(list->topLevelItem(1));
        Button(&d, "remove")->click();
        EXPECT_EQ(RowNames(list), (QStringList{"C", "A"}));
        EXPECT_EQ(Names(d.Points()), (std::vector<QString>{"C", "A"}));
        EXPECT_TRUE(Seams().messages.empty());
        d.accept();
    });
    ASSERT_TRUE(points);
    EXPECT_EQ(Names(*points), (std::vector<QString>{"C", "A"}));
    // Equal names are allowed, the pixel is as typed.
    EXPECT_EQ(points->front().m_point, QPoint(200, 100));
    EXPECT_DOUBLE_EQ(points->back().m_position.m_dLongitude, 11.0);
}

TEST(ReferencePointsDlg, RemovingTheLastPointDisablesTheRowButtons)
{
    CReferencePointsDlg dlg({Pair("only", 1, 2, 3.0, 4.0)}, CPositionPair(), CF_DD_DDDDDD);
    RunModal(dlg, [](CReferencePointsDlg& d) {
        List(&d)->setCurrentItem(List(&d)->topLevelItem(0));
        Button(&d, "remove")->click();
        EXPECT_TRUE(d.Points().empty());
        EXPECT_EQ(List(&d)->topLevelItemCount(), 0);
        EXPECT_FALSE(Button(&d, "update")->isEnabled());
        EXPECT_FALSE(Button(&d, "remove")->isEnabled());
        // Fewer than two points is an uncalibrated map, which OK allows.
        d.accept();
        EXPECT_FALSE(d.isVisible());
    });
}

TEST(ReferencePointsDlg, CancelGivesNothingWhateverWasEdited)
{
    CReferencePointsDlg dlg(TwoPoints(), CPositionPair(), CF_DD_DDDDDD);
    const std::optional<CPositionPairList> points = RunModal(dlg, [](CReferencePointsDlg& d) {
        Button(&d, "add")->click();
        // The added point is row 0, which pushes NW to 1 and SE to 2. Removing SE brings the count
        // back to two with other points than at the start, and cancelling still hands back none of
        // it.
        List(&d)->setCurrentItem(List(&d)->topLevelItem(2));
        Button(&d, "remove")->click();
        EXPECT_EQ(d.Points().size(), 2u);
        Button(&d, "cancel")->click();
    });
    EXPECT_FALSE(points);
}

TEST(ReferencePointsDlg, OkIsRefusedWhileTheFirstAndLastPointGiveNoCalibration)
{
    struct Case {
        CPositionPair added; // becomes the first point; "SE" (1000, 500, 47.5 N 12 E) stays the last
        const char* why;
    };
    // Each added point shares exactly one of its four values with SE. Two equal values leave no
    // difference to take a scale from, so one is enough to refuse. NW ends up in the middle, where
    // it does not rescue the calibration.
    const Case cases[] = {
        {Pair("lon", 10, 10, 47.9, 12.0), "The first and the last reference point have the same longitude."},
        {Pair("lat", 10, 10, 47.5, 11.1), "The first and the last reference point have the same latitude."},
        {Pair("x", 1000, 10, 47.9, 11.1), "The first and the last reference point have the same x."},
        {Pair("y", 10, 500, 47.9, 11.1), "The first and the last reference point have the same y."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        Seams().Reset();
        CPositionPairList original = TwoPoints();
        CReferencePointsDlg dlg(original, c.added, CF_DD_DDDDDD);
        const std::optional<CPositionPairList> points = RunModal(dlg, [&](CReferencePointsDlg& d) {
            // The pixel and position are already in the fields from the constructor; the name is
            // not taken over and has to be typed.
            Edit(&d, "name")->setText(c.added.m_strName);
            Button(&d, "add")->click();
            Button(&d, "ok")->click();
            // Still open, so the user can mend a point or cancel.
            EXPECT_TRUE(d.isVisible());
            ASSERT_EQ(Seams().messages.size(), 1u);
            EXPECT_TRUE(Seams().messages[0].text.startsWith(c.why)) << Seams().messages[0].text.toStdString();
            EXPECT_EQ(Seams().messages[0].caption, "Reference Points");
            // Taking the offending point away again makes OK go through.
            List(&d)->setCurrentItem(List(&d)->topLevelItem(0));
            Button(&d, "remove")->click();
            Button(&d, "ok")->click();
        });
        ASSERT_TRUE(points);
        EXPECT_EQ(Names(*points), (std::vector<QString>{"NW", "SE"}));
        // Still one message: the second OK went through without a complaint.
        EXPECT_EQ(Seams().messages.size(), 1u);
    }
}

TEST(ReferencePointsDlg, RefusedOkThenCancelLeavesThePointsAsTheyWere)
{
    CReferencePointsDlg dlg(TwoPoints(), Pair("", 5, 5, 47.9, 12.0), CF_DD_DDDDDD);
    const std::optional<CPositionPairList> points = RunModal(dlg, [](CReferencePointsDlg& d) {
        Button(&d, "add")->click();
        // Calling accept() directly is refused like the OK button, so the check cannot be passed
        // by on another way of accepting. The new first point has longitude 12.0, the same as SE.
        d.accept();
        EXPECT_EQ(Seams().messages.size(), 1u);
        d.reject();
    });
    EXPECT_FALSE(points);
}

TEST(ReferencePointsDlg, AddAndUpdateRefuseATextWithoutANumberAndSayWhich)
{
    struct Case {
        CoordFormat format;
        const char* field; // the edit given the bad text
        const char* text;
        const char* message;
    };
    const Case cases[] = {
        {CF_DD_DDDDDD, "first", "north", "The latitude is not a number."},
        {CF_DDMM_MMMM, "second", "", "The longitude is not a number."},
        {CF_UTM, "first", "abc", "The easting is not a number."},
        {CF_UTM, "second", " ", "The northing is not a number."},
        {CF_UTM, "zone", "U", "The zone is not a UTM zone such as 32U."},
        {CF_DD_DDDDDD, "mapX", "", "Map X is not a number."},
        // More digits than a pixel coordinate holds.
        {CF_DDMMSS_SS, "mapY", "99999999999", "Map Y is not a number."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        Seams().Reset();
        // The dialog fills the fields with usable values from this pair, so the text set below is
        // the only thing wrong and the message has to name that field.
        CReferencePointsDlg dlg(TwoPoints(), Pair("", 10, 20, 47.7, 11.2), c.format);
        RunModal(dlg, [&](CReferencePointsDlg& d) {
            QLineEdit* field = Edit(&d, c.field);
            ASSERT_TRUE(field);
            field->setText(c.text);
            Button(&d, "add")->click();
            ASSERT_EQ(Seams().messages.size(), 1u);
            EXPECT_EQ(Seams().messages[0].text, c.message);
            EXPECT_EQ(Seams().messages[0].caption, "Reference Points");
            EXPECT_EQ(d.Points().size(), 2u);
            EXPECT_EQ(List(&d)->topLevelItemCount(), 2);
            // Update refuses the same way and leaves the marked point as it was.
            List(&d)->setCurrentItem(List(&d)->topLevelItem(0));
            // Marking a row loads its point into the fields and overwrites the bad text, so it is
            // typed again before Update.
            Edit(&d, c.field)->setText(c.text);
            Button(&d, "update")->click();
            EXPECT_EQ(Seams().messages.size(), 2u);
            EXPECT_EQ(d.Points().front().m_strName, "NW");
            EXPECT_EQ(d.Points().front().m_point, QPoint(0, 0));
            d.reject();
        });
    }
}

TEST(ReferencePointsDlg, UtmFieldsAreReadBackIntoThePosition)
{
    // What the dialog proposes in UTM reads back as the same place, to the two decimals shown.
    const CPosition munich(11.575382, 48.137154, 0.0);
    CReferencePointsDlg dlg({}, CPositionPair("", QPoint(3, 4), munich), CF_UTM);
    const std::optional<CPositionPairList> points = RunModal(dlg, [](CReferencePointsDlg& d) {
        EXPECT_EQ(Edit(&d, "zone")->text(), "32U");
        Button(&d, "add")->click();
        // One point cannot calibrate, but fewer than two are accepted as an uncalibrated map, so
        // OK goes through.
        d.accept();
    });
    ASSERT_TRUE(points);
    ASSERT_EQ(points->size(), 1u);
    // Rounding to a hundredth of a metre shifts the place by at most about 0.00000005 degrees of
    // latitude, well inside the tolerance, which is about 11 centimetres.
    EXPECT_NEAR(points->front().m_position.m_dLatitude, munich.m_dLatitude, 1e-6);
    EXPECT_NEAR(points->front().m_position.m_dLongitude, munich.m_dLongitude, 1e-6);
    EXPECT_EQ(points->front().m_strName, "Reference");
}

} // namespace
