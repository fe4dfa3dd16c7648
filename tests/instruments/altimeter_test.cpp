// The altimeter: metres and feet, the correction offset and its dialog, texts and menu.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

#include <functional>
#include <limits>

#include "instruments/altimeter.h"
#include "instruments/correctiondlg.h"
#include "support/seams.h"

namespace {

// Small adapter: FormatDigital writes into a string passed by reference, and returning it lets a
// check compare the text in one expression.
QString Digital(CAltimeter& altimeter)
{
    QString text;
    altimeter.FormatDigital(text);
    return text;
}

// Answers the next modal "Correction" dialog as a user would; one left open is closed with -1.
void AnswerCorrection(const std::function<void(CCorrectionDlg&)>& act)
{
    // The dialog blocks its caller in an event loop of its own, and this zero-delay timer fires
    // inside that loop. It therefore has to be armed before the command that opens the dialog. The
    // callback is captured by copy because it runs after AnswerCorrection has returned.
    QTimer::singleShot(0, [act] {
        auto* dlg = qobject_cast<CCorrectionDlg*>(QApplication::activeModalWidget());
        if (!dlg) {
            ADD_FAILURE() << "the Correction dialog is not the modal window";
            // Closing whatever else is modal ends its event loop; otherwise the test would hang
            // instead of reporting the failure.
            if (QWidget* other = QApplication::activeModalWidget()) other->close();
            return;
        }
        act(*dlg);
        // A callback that already clicked OK or Cancel has hidden the dialog, so its result is not
        // overwritten here.
        if (dlg->isVisible()) dlg->done(-1);
    });
}

QLineEdit* Field(CCorrectionDlg& dlg) { return dlg.findChild<QLineEdit*>("offset"); }
void Click(CCorrectionDlg& dlg, const char* name) { dlg.findChild<QPushButton*>(name)->click(); }

// Only queues the answer; the caller must open the dialog afterwards. The text is captured by
// value since it is used later.
void Enter(const QString& text)
{
    AnswerCorrection([text](CCorrectionDlg& dlg) {
        Field(dlg)->setText(text);
        Click(dlg, "ok");
    });
}

TEST(AltitudeUnits, DisplayedAndBack)
{
    // The offset is in metres and is added before the conversion: (100 + 10) * 3.28084 = 360.8924
    // feet.
    EXPECT_DOUBLE_EQ(altitudeunits::Displayed(US_METRIC, 100, 10), 110.0);
    EXPECT_DOUBLE_EQ(altitudeunits::Displayed(US_IMPERIAL, 100, 10), 110 * 3.28084);
    EXPECT_DOUBLE_EQ(altitudeunits::Displayed(US_NAUTIC, 100, 10), 110 * 3.28084); // any but metric: feet
    EXPECT_DOUBLE_EQ(altitudeunits::ToMetres(US_METRIC, 110), 110.0);
    // The way back takes no offset, so the correction stays in the result: 110 comes back, not
    // 100.
    EXPECT_NEAR(altitudeunits::ToMetres(US_IMPERIAL, 110 * 3.28084), 110.0, 1e-6);
}

TEST(Altimeter, StartsAnalogInMetres)
{
    CAltimeter altimeter;
    EXPECT_EQ(altimeter.Caption(), "Altitude");
    EXPECT_EQ(altimeter.Units(), US_METRIC);
    EXPECT_FALSE(altimeter.IsDigital());
    EXPECT_EQ(altimeter.UnitLabel(), "mtr");
    EXPECT_EQ(altimeter.Offset(), 0.0);

    // The answer must be queued before the menu opens. Zero picks no entry, yet the menu's items
    // are still recorded for the checks below.
    Seams().popupAnswers = {0};
    altimeter.ShowContextMenu(QPoint(5, 5));
    ASSERT_EQ(Seams().popups.size(), 1u);
    QStringList texts;
    QStringList checked;
    for (const platform::PopupItem& item : Seams().popups[0]) {
        // Separators become "-" so that order and grouping can be compared as one list.
        texts << (item.separator ? QString("-") : item.text);
        if (item.checked) checked << item.text;
    }
    EXPECT_EQ(texts, QStringList({"Metric Units", "Imperial Units", "-", "Analog", "Digital", "-",
                                  "Correction Offset", "-", "0 m"}));
    EXPECT_EQ(checked, QStringList({"Metric Units", "Analog"}));
}

TEST(Altimeter, OffsetIsAddedAndUnitsConvert)
{
    CAltimeter altimeter;
    altimeter.SetOffset(10);
    EXPECT_EQ(altimeter.Value(), 0.0); // until the first fix the display shows 0
    altimeter.SetValue(100);
    EXPECT_DOUBLE_EQ(altimeter.Value(), 110.0);
    EXPECT_EQ(altimeter.GetValueText(), "110 m");

    altimeter.SetUnits(US_IMPERIAL);
    EXPECT_EQ(altimeter.UnitLabel(), "feet");
    // 110 m * 3.28084 = 360.8924 feet; the texts below keep six significant digits of it.
    EXPECT_NEAR(altimeter.Value(), 360.8924, 1e-6);
    EXPECT_EQ(altimeter.GetValueText(), "360.892 feet");
    QStringList info;
    altimeter.AddInfoItems(info);
    EXPECT_EQ(info, QStringList{"360.892 feet"});

    const double feet = altimeter.Value();
    // Converting the stored value a second time would give about 1184 feet here.
    altimeter.SetUnits(US_IMPERIAL); // re-selected: unchanged
    EXPECT_NEAR(altimeter.Value(), feet, 1e-9);

    altimeter.SetUnits(US_METRIC);
    EXPECT_EQ(altimeter.UnitLabel(), "mtr");
    EXPECT_NEAR(altimeter.Value(), 110.0, 1e-6);
    // The cast reaches the base class's SetMode; zero must leave the unit as it is.
    static_cast<CGauge&>(altimeter).SetMode(0); // a dismissed menu
    EXPECT_EQ(altimeter.Units(), US_METRIC);
}

TEST(Altimeter, RawModeAndStoredOffset)
{
    CAltimeter altimeter;
    altimeter.SetValue(50);
    // SetModeRaw changes the unit and its label but converts nothing: 50 stays 50, where SetUnits
    // would have made it 164.042.
    altimeter.SetModeRaw(US_IMPERIAL);
    EXPECT_EQ(altimeter.UnitLabel(), "feet");
    EXPECT_EQ(altimeter.Value(), 50.0);

    // Only finite offsets are taken. A stored NaN would turn each later sum into NaN, so the last
    // good value, 12.5, has to survive both attempts below.
    altimeter.SetOffset(12.5);
    altimeter.SetOffset(std::numeric_limits<double>::quiet_NaN()); // a damaged stored value
    altimeter.SetOffset(std::numeric_limits<double>::infinity());
    EXPECT_EQ(altimeter.Offset(), 12.5);
}

TEST(Altimeter, DigitalReadout)
{
    struct Case {
        double metres;
        const char* text;
    };
    // Below 10000 there is one decimal, from 10000 on none. The choice is made on the unrounded
    // value, which is why 9999.96 still gets its decimal and reads "10000.0".
    const Case cases[] = {
        {12.345, "12.3"}, {-5, "-5.0"},         {9999.96, "10000.0"}, // still the short format
        {10000, "10000"}, {123456.7, "123457"}, {1e300, nullptr},
    };
    for (const Case& c : cases) {
        CAltimeter altimeter;
        altimeter.SetValue(c.metres);
        // A null text means the exact digits don't matter, only that a huge value still yields
        // some.
        if (c.text)
            EXPECT_EQ(Digital(altimeter), c.text) << c.metres;
        else
            EXPECT_FALSE(Digital(altimeter).isEmpty());
    }
}

TEST(CorrectionDialog, OffsetInFeetIsStoredInMetres)
{
    CAltimeter altimeter;
    altimeter.SetUnits(US_IMPERIAL);
    altimeter.SetValue(100);
    EXPECT_NEAR(altimeter.Value(), 328.084, 1e-9);

    // The checks sit in the callback because the dialog is open only while the command below is
    // running.
    AnswerCorrection([](CCorrectionDlg& dlg) {
        EXPECT_EQ(dlg.windowTitle(), "Correction");
        EXPECT_EQ(dlg.findChild<QLabel*>()->text(), "Offset:");
        EXPECT_EQ(dlg.findChild<QLabel*>("unit")->text(), "feet"); // the unit it is entered in
        EXPECT_EQ(dlg.findChild<QPushButton*>("ok")->text(), "OK");
        EXPECT_TRUE(dlg.findChild<QPushButton*>("ok")->isDefault());
        EXPECT_EQ(dlg.findChild<QPushButton*>("cancel")->text(), "Cancel");
        EXPECT_EQ(Field(dlg)->text(), "0");
        Field(dlg)->setText("32.8084");
        Click(dlg, "ok");
    });
    // Index 1 opens the dialog and returns once it is closed, so the results can be checked on the
    // next line.
    altimeter.OnMenuCommand(1);
    // 32.8084 / 3.28084 = 10 metres, and the display then shows (100 + 10) * 3.28084 feet.
    EXPECT_NEAR(altimeter.Offset(), 10.0, 1e-6);
    EXPECT_NEAR(altimeter.Value(), 110 * 3.28084, 1e-4); // the display follows at once

    // Shown again in feet.
    AnswerCorrection([](CCorrectionDlg& dlg) {
        // The offset is kept in metres, so the field shows 10 converted back to feet, in the same
        // digits that were typed.
        EXPECT_EQ(Field(dlg)->text(), "32.8084");
        Click(dlg, "cancel");
    });
    altimeter.OnMenuCommand(1);
}

TEST(CorrectionDialog, OffsetInMetresThroughTheMenu)
{
    CAltimeter altimeter;
    altimeter.SetOffset(10);
    altimeter.SetValue(100);
    AnswerCorrection([](CCorrectionDlg& dlg) {
        EXPECT_EQ(Field(dlg)->text(), "10");
        EXPECT_EQ(dlg.findChild<QLabel*>("unit")->text(), "m");
        Field(dlg)->setText("25");
        Click(dlg, "ok");
    });
    // Two modes and two display entries come first, so menu entry 5 arrives as command index 1,
    // the one other tests pass directly.
    Seams().popupAnswers = {5}; // modes 1-2, Analog 3, Digital 4, "Correction Offset" 5
    altimeter.ShowContextMenu(QPoint(5, 5));
    // The entered number replaces the old offset instead of adding to it: 100 + 25, not 100 + 35.
    EXPECT_EQ(altimeter.Offset(), 25.0);
    EXPECT_DOUBLE_EQ(altimeter.Value(), 125.0);
    EXPECT_EQ(altimeter.GetValueText(), "125 m");

    // Negative offsets are fine.
    Enter("-30.5");
    altimeter.OnMenuCommand(1);
    EXPECT_DOUBLE_EQ(altimeter.Value(), 69.5);
}

TEST(CorrectionDialog, CancelAndNonNumbersChangeNothing)
{
    CAltimeter altimeter;
    altimeter.SetOffset(10);
    altimeter.SetValue(100);

    AnswerCorrection([](CCorrectionDlg& dlg) {
        Field(dlg)->setText("99");
        Click(dlg, "cancel");
    });
    altimeter.OnMenuCommand(1);
    EXPECT_EQ(altimeter.Offset(), 10.0);
    EXPECT_EQ(altimeter.Value(), 110.0);

    AnswerCorrection([](CCorrectionDlg& dlg) {
        Field(dlg)->setText("abc");
        Click(dlg, "ok");
        // Checked between the two clicks, since the Cancel that follows closes the dialog and
        // leaves the offset at 10.
        EXPECT_TRUE(dlg.isVisible()); // not a number: stays open
        Click(dlg, "cancel");
    });
    altimeter.OnMenuCommand(1);
    EXPECT_EQ(altimeter.Offset(), 10.0);
    EXPECT_EQ(altimeter.Value(), 110.0);

    // Other command indexes open nothing (a dialog would block here).
    for (int index : {0, -1, 2, 127}) altimeter.OnMenuCommand(index);
    EXPECT_EQ(altimeter.Offset(), 10.0);
}

} // namespace
