// The speedometer: units of its modes, conversion when the unit changes, texts and menu.
#include <gtest/gtest.h>

#include "geo/units.h"
#include "instruments/speedo.h"
#include "support/seams.h"

namespace {

QString Digital(CSpeedo& speedo)
{
    QString text;
    speedo.FormatDigital(text);
    return text;
}

TEST(SpeedUnits, FactorsAndLabelsOfTheModes)
{
    struct Case {
        int mode;
        double per100Kmh;
        const char* label;
    };
    const Case cases[] = {
        {1, 100.0, "km/h"}, {2, 62.13881811967936, "mph"}, {3, 53.99568034557235, "knots"},
        {0, 100.0, ""},     {7, 100.0, ""}, // a damaged mode shows km/h
    };
    for (const Case& c : cases) {
        EXPECT_DOUBLE_EQ(speedunits::FromKmh(c.mode, 100.0), c.per100Kmh) << c.mode;
        EXPECT_NEAR(speedunits::ToKmh(c.mode, speedunits::FromKmh(c.mode, 100.0)), 100.0, 1e-9) << c.mode;
        EXPECT_EQ(speedunits::Label(c.mode), c.label) << c.mode;
    }
    EXPECT_DOUBLE_EQ(speedunits::ToKmh(2, 1.0), 1.6093);
    EXPECT_DOUBLE_EQ(speedunits::ToKmh(3, 1.0), 1.852);
}

TEST(Speedo, StartsDigitalInKilometresPerHour)
{
    CSpeedo speedo;
    EXPECT_EQ(speedo.Caption(), "Speed");
    EXPECT_EQ(speedo.Mode(), 1);
    EXPECT_TRUE(speedo.IsDigital());
    EXPECT_EQ(speedo.UnitLabel(), "km/h");
    EXPECT_EQ(speedo.Scale().m_nUnitsPerDivision, 10);
    EXPECT_EQ(speedo.Scale().m_nLabelStep, 10);
    EXPECT_EQ(speedo.Scale().m_nDivisions, 10);
    EXPECT_EQ(Digital(speedo), "0.0");
    QStringList info;
    speedo.AddInfoItems(info);
    EXPECT_EQ(info, QStringList{"0 km/h"});
}

TEST(Speedo, UnitSwitchConvertsThroughKilometresPerHour)
{
    CSpeedo speedo;
    speedo.SetValue(57);
    EXPECT_EQ(speedo.GetValueText(), "57 km/h");
    EXPECT_EQ(Digital(speedo), "57.0");

    speedo.SetValue(100);
    speedo.SetMode(2);
    EXPECT_EQ(speedo.UnitLabel(), "mph");
    EXPECT_DOUBLE_EQ(speedo.Value(), 100 * units::kKmhToMph);
    EXPECT_EQ(Digital(speedo), "62.1");
    EXPECT_EQ(speedo.GetValueText(), "62.1388 mph");
    EXPECT_TRUE(speedo.IsStaticDirty()); // the unit label is on the static layer

    speedo.SetMode(3); // 62.138... mph back to 100 km/h, then into knots
    EXPECT_EQ(speedo.UnitLabel(), "knots");
    EXPECT_NEAR(speedo.Value(), 100 * units::kKmhToKnots, 1e-9);
    EXPECT_EQ(Digital(speedo), "54.0");
    EXPECT_EQ(speedo.GetValueText(), "53.9957 knots");

    speedo.SetMode(1);
    EXPECT_EQ(speedo.UnitLabel(), "km/h");
    EXPECT_NEAR(speedo.Value(), 100.0, 1e-9);
    EXPECT_EQ(Digital(speedo), "100.0");

    // Fed in km/h whatever the unit.
    speedo.SetMode(2);
    speedo.SetValue(160.93);
    EXPECT_NEAR(speedo.Value(), 100.0, 1e-9);
}

TEST(Speedo, ReselectingTheUnitKeepsTheValue)
{
    for (int mode : {1, 2, 3}) {
        CSpeedo speedo;
        speedo.SetMode(mode);
        speedo.SetValue(87.5);
        const double before = speedo.Value();
        const QString shown = Digital(speedo);
        speedo.SetMode(mode);
        EXPECT_NEAR(speedo.Value(), before, 1e-12 * before) << mode;
        EXPECT_EQ(Digital(speedo), shown) << mode;
    }
}

TEST(Speedo, ModeZeroIsIgnoredAndUnknownModesOnlyStoreTheByte)
{
    CSpeedo speedo;
    speedo.SetMode(2);
    speedo.SetValue(100);
    speedo.SetMode(0);
    EXPECT_EQ(speedo.Mode(), 2);
    EXPECT_EQ(speedo.UnitLabel(), "mph");

    const double before = speedo.Value();
    speedo.SetMode(5);
    EXPECT_EQ(speedo.Mode(), 5);
    EXPECT_EQ(speedo.UnitLabel(), "mph");
    EXPECT_EQ(speedo.Value(), before);
    // From a damaged mode the value counts as km/h.
    speedo.SetValue(80);
    speedo.SetMode(1);
    EXPECT_DOUBLE_EQ(speedo.Value(), 80.0);
}

TEST(Speedo, RawModeFromSettingsSetsTheLabelOnly)
{
    CSpeedo speedo;
    speedo.SetValue(100);
    speedo.SetModeRaw(3);
    EXPECT_EQ(speedo.Mode(), 3);
    EXPECT_EQ(speedo.UnitLabel(), "knots");
    EXPECT_EQ(speedo.Value(), 100.0); // no conversion

    speedo.SetModeRaw(9);
    EXPECT_EQ(speedo.Mode(), 9);
    EXPECT_EQ(speedo.UnitLabel(), "knots");
}

TEST(Speedo, ContextMenuOffersUnitsAndPresentation)
{
    CSpeedo speedo;
    speedo.SetValue(100);
    Seams().popupAnswers = {2, 4}; // "Imperial", then "Analog"
    speedo.ShowContextMenu(QPoint(10, 10));
    ASSERT_EQ(Seams().popups.size(), 1u);
    QStringList texts;
    QStringList checked;
    for (const platform::PopupItem& item : Seams().popups[0]) {
        texts << (item.separator ? QString("-") : item.text);
        if (item.checked) checked << item.text;
    }
    EXPECT_EQ(texts, QStringList({"Metric", "Imperial", "Nautic", "-", "Analog", "Digital", "-", "100 km/h"}));
    EXPECT_EQ(checked, QStringList({"Metric", "Digital"}));
    EXPECT_EQ(speedo.Mode(), 2);
    EXPECT_EQ(Digital(speedo), "62.1");

    speedo.ShowContextMenu(QPoint(10, 10));
    EXPECT_FALSE(speedo.IsDigital());
    EXPECT_EQ(speedo.Mode(), 2);

    speedo.ShowContextMenu(QPoint(10, 10)); // dismissed
    EXPECT_EQ(speedo.Mode(), 2);
    EXPECT_FALSE(speedo.IsDigital());
}

TEST(Speedo, ResetShowsZero)
{
    CSpeedo speedo;
    speedo.SetMode(3);
    speedo.SetValue(42);
    speedo.Reset();
    EXPECT_EQ(speedo.Value(), 0.0);
    EXPECT_EQ(Digital(speedo), "0.0");
}

} // namespace
