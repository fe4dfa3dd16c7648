// The speedometer: units of its modes, conversion when the unit changes, texts and menu.
#include <gtest/gtest.h>

#include "geo/units.h"
#include "instruments/speedo.h"
#include "support/seams.h"

namespace {

// FormatDigital() writes into the string it is handed. Returning that string lets a test compare
// the display text in a single expression.
QString Digital(CSpeedo& speedo)
{
    QString text;
    speedo.FormatDigital(text);
    return text;
}

TEST(SpeedUnits, FactorsAndLabelsOfTheModes)
{
    // The figures come from dividing by the kilometres in one unit: 100 / 1.6093 gives 62.1388 mph
    // and 100 / 1.852 gives 53.9957 knots. The numbers 0 and 7 name no unit; they convert by a
    // factor of 1 and have an empty label.
    struct Case {
        UnitSystem mode;
        double per100Kmh;
        const char* label;
    };
    const Case cases[] = {
        {US_METRIC, 100.0, "km/h"},
        {US_IMPERIAL, 62.13881811967936, "mph"},
        {US_NAUTIC, 53.99568034557235, "knots"},
        // a damaged mode shows km/h
        {static_cast<UnitSystem>(0), 100.0, ""},
        {static_cast<UnitSystem>(7), 100.0, ""},
    };
    for (const Case& c : cases) {
        EXPECT_DOUBLE_EQ(speedunits::FromKmh(c.mode, 100.0), c.per100Kmh) << c.mode;
        // The way there and back rounds twice, so this compares within 1e-9 rather than exactly.
        EXPECT_NEAR(speedunits::ToKmh(c.mode, speedunits::FromKmh(c.mode, 100.0)), 100.0, 1e-9) << c.mode;
        EXPECT_EQ(speedunits::Label(c.mode), c.label) << c.mode;
    }
    EXPECT_DOUBLE_EQ(speedunits::ToKmh(US_IMPERIAL, 1.0), 1.6093);
    EXPECT_DOUBLE_EQ(speedunits::ToKmh(US_NAUTIC, 1.0), 1.852);
}

TEST(Speedo, StartsDigitalInKilometresPerHour)
{
    CSpeedo speedo;
    EXPECT_EQ(speedo.Caption(), "Speed");
    EXPECT_EQ(speedo.Units(), US_METRIC);
    EXPECT_TRUE(speedo.IsDigital());
    EXPECT_EQ(speedo.UnitLabel(), "km/h");
    EXPECT_EQ(speedo.Scale().m_nUnitsPerDivision, 10);
    EXPECT_EQ(speedo.Scale().m_nLabelStep, 10);
    EXPECT_EQ(speedo.Scale().m_nDivisions, 10);
    EXPECT_EQ(Digital(speedo), "0.0");
    // The info line and the digital display format the same zero differently: "0 km/h" here, "0.0"
    // above.
    QStringList info;
    speedo.AddInfoItems(info);
    EXPECT_EQ(info, QStringList{"0 km/h"});
}

TEST(Speedo, UnitSwitchConvertsThroughKilometresPerHour)
{
    CSpeedo speedo;
    // The two texts differ in precision. The digital one has one decimal, while GetValueText()
    // drops trailing zeros and shows up to six significant digits, as in "62.1388 mph" below.
    speedo.SetValue(57);
    EXPECT_EQ(speedo.GetValueText(), "57 km/h");
    EXPECT_EQ(Digital(speedo), "57.0");

    speedo.SetValue(100);
    speedo.SetUnits(US_IMPERIAL);
    EXPECT_EQ(speedo.UnitLabel(), "mph");
    EXPECT_DOUBLE_EQ(speedo.Value(), 100 * units::kKmhToMph);
    EXPECT_EQ(Digital(speedo), "62.1");
    EXPECT_EQ(speedo.GetValueText(), "62.1388 mph");
    EXPECT_TRUE(speedo.IsStaticDirty()); // the unit label is on the static layer

    speedo.SetUnits(US_NAUTIC); // 62.138... mph back to 100 km/h, then into knots
    EXPECT_EQ(speedo.UnitLabel(), "knots");
    EXPECT_NEAR(speedo.Value(), 100 * units::kKmhToKnots, 1e-9);
    EXPECT_EQ(Digital(speedo), "54.0");
    EXPECT_EQ(speedo.GetValueText(), "53.9957 knots");

    speedo.SetUnits(US_METRIC);
    EXPECT_EQ(speedo.UnitLabel(), "km/h");
    EXPECT_NEAR(speedo.Value(), 100.0, 1e-9);
    EXPECT_EQ(Digital(speedo), "100.0");

    // Fed in km/h whatever the unit.
    speedo.SetUnits(US_IMPERIAL);
    // Value() answers in the selected unit: 160.93 km/h / 1.6093 = 100 mph.
    speedo.SetValue(160.93);
    EXPECT_NEAR(speedo.Value(), 100.0, 1e-9);
}

TEST(Speedo, ReselectingTheUnitKeepsTheValue)
{
    for (UnitSystem mode : {US_METRIC, US_IMPERIAL, US_NAUTIC}) {
        // A fresh speedometer for each mode, so no rounding carries over from the one before. 87.5
        // km/h is held as about 54.37 mph or 47.25 knots.
        CSpeedo speedo;
        speedo.SetUnits(mode);
        speedo.SetValue(87.5);
        const double before = speedo.Value();
        const QString shown = Digital(speedo);
        speedo.SetUnits(mode);
        // The margin is relative to the value, which leaves room for the last bits of a conversion
        // out and back but not for a second conversion by the factor.
        EXPECT_NEAR(speedo.Value(), before, 1e-12 * before) << mode;
        EXPECT_EQ(Digital(speedo), shown) << mode;
    }
}

TEST(Speedo, ModeZeroIsIgnoredAndUnknownModesOnlyStoreTheByte)
{
    CSpeedo speedo;
    // Through the base class the mode is a plain number, so values that are no UnitSystem can be
    // passed without a cast.
    CGauge& gauge = speedo; // the menu's numbers
    speedo.SetUnits(US_IMPERIAL);
    speedo.SetValue(100);
    gauge.SetMode(0);
    EXPECT_EQ(speedo.Units(), US_IMPERIAL);
    EXPECT_EQ(speedo.UnitLabel(), "mph");

    const double before = speedo.Value();
    gauge.SetMode(5);
    EXPECT_EQ(speedo.Mode(), 5);
    EXPECT_EQ(speedo.UnitLabel(), "mph");
    // Compared exactly, because storing an unknown mode must not touch the value at all.
    EXPECT_EQ(speedo.Value(), before);
    // From a damaged mode the value counts as km/h.
    speedo.SetValue(80);
    speedo.SetUnits(US_METRIC);
    EXPECT_DOUBLE_EQ(speedo.Value(), 80.0);
}

TEST(Speedo, RawModeFromSettingsSetsTheLabelOnly)
{
    CSpeedo speedo;
    speedo.SetValue(100);
    // A value set earlier is not adjusted: the 100 entered as km/h now reads as 100 knots.
    // SetUnits() is the call that converts.
    speedo.SetModeRaw(US_NAUTIC);
    EXPECT_EQ(speedo.Units(), US_NAUTIC);
    EXPECT_EQ(speedo.UnitLabel(), "knots");
    EXPECT_EQ(speedo.Value(), 100.0); // no conversion

    // The unknown number is stored, yet the label stays at the last valid unit.
    speedo.SetModeRaw(static_cast<UnitSystem>(9));
    EXPECT_EQ(speedo.Mode(), 9);
    EXPECT_EQ(speedo.UnitLabel(), "knots");
}

TEST(Speedo, ContextMenuOffersUnitsAndPresentation)
{
    CSpeedo speedo;
    speedo.SetValue(100);
    // Each menu that opens takes the next answer. The numbers count the choices without the
    // separators: Metric 1, Imperial 2, Nautic 3, Analog 4.
    Seams().popupAnswers = {2, 4}; // "Imperial", then "Analog"
    speedo.ShowContextMenu(QPoint(10, 10));
    ASSERT_EQ(Seams().popups.size(), 1u);
    QStringList texts;
    QStringList checked;
    // The recorded menu shows the state before the choice took effect, hence the marks on Metric
    // and Digital although Imperial was picked.
    for (const platform::PopupItem& item : Seams().popups[0]) {
        texts << (item.separator ? QString("-") : item.text);
        if (item.checked) checked << item.text;
    }
    EXPECT_EQ(texts, QStringList({"Metric", "Imperial", "Nautic", "-", "Analog", "Digital", "-", "100 km/h"}));
    EXPECT_EQ(checked, QStringList({"Metric", "Digital"}));
    EXPECT_EQ(speedo.Units(), US_IMPERIAL);
    EXPECT_EQ(Digital(speedo), "62.1");

    speedo.ShowContextMenu(QPoint(10, 10));
    EXPECT_FALSE(speedo.IsDigital());
    EXPECT_EQ(speedo.Units(), US_IMPERIAL);

    // Both answers are used up by now, so this menu closes without a choice and must change
    // nothing.
    speedo.ShowContextMenu(QPoint(10, 10)); // dismissed
    EXPECT_EQ(speedo.Units(), US_IMPERIAL);
    EXPECT_FALSE(speedo.IsDigital());
}

TEST(Speedo, ResetShowsZero)
{
    CSpeedo speedo;
    speedo.SetUnits(US_NAUTIC);
    speedo.SetValue(42);
    speedo.Reset();
    EXPECT_EQ(speedo.Value(), 0.0);
    EXPECT_EQ(Digital(speedo), "0.0");
}

} // namespace
