#include "instruments/mileage.h"

#include <cmath>

#include "nmea/rmcsentence.h"
#include "platform/canvas.h"

CMileage::CMileage(QWidget* parent) : CDialGauge(QStringLiteral("Mileage"), parent)
{
    // One revolution is always 1000 value units: thousandths of the unit, no auto-ranging.
    SetScale(100, 10, 10);
    m_nMode = US_METRIC;
    m_strUnitLabel = QStringLiteral("km");
    m_bOffersDigital = true;
    m_bDigital = false;
    m_modeItems = {QStringLiteral("Metric"), QStringLiteral("Imperial"), QStringLiteral("Nautic")};
    m_commandItems = {QStringLiteral("Reset Trip"), QStringLiteral("Reset Total")};
}

void CMileage::AddFix(const CRMCSentence& rmc, bool replaying)
{
    if (m_odometer.AddFix(rmc.m_dSpeedKmh, rmc.m_dSecondsOfDay, replaying)) SetValue(m_odometer.Trip());
}

void CMileage::SetModeRaw(UnitSystem system)
{
    CGauge::SetModeRaw(system);
    if (mileage::IsKnownMode(Units())) m_strUnitLabel = QString::fromLatin1(mileage::StoredUnitLabel(Units()));
}

void CMileage::AddInfoItems(QStringList& items)
{
    // Two bare distances in the menu do not say which is which.
    const QString trip = GetValueText();
    const QString total = QString::fromStdString(mileage::DistanceText(m_odometer.Total(), Units()));
    items.append(trip.isEmpty() ? trip : QStringLiteral("Trip: ") + trip);
    items.append(total.isEmpty() ? total : QStringLiteral("Total: ") + total);
}

void CMileage::OnMenuCommand(int index)
{
    if (index == 1) {
        m_odometer.ResetTrip();
    } else if (index == 2) {
        m_odometer.ResetTotal();
    } else {
        return;
    }
    m_dValue = 0.0;
    update();
}

void CMileage::Reset() { m_odometer.ForgetPreviousFix(); }

QString CMileage::GetValueText()
{
    return QString::fromStdString(mileage::DistanceText(m_odometer.Trip(), Units()));
}

void CMileage::SetValue(double tripMetres)
{
    // The dial's own SetValue would range the scale; this one keeps 1000 units per turn.
    CGauge::SetValue(tripMetres * mileage::ValueFactor(Units())); // NOLINT(bugprone-parent-virtual-call)
}

void CMileage::SetUnits(UnitSystem system)
{
    if (system == 0) return;
    const bool changed = system != Units();
    CGauge::SetModeRaw(system);
    if (mileage::IsKnownMode(Units())) {
        m_strUnitLabel = QString::fromLatin1(mileage::UnitLabel(Units()));
        InvalidateStatic();
        // Not the dial's SetValue: the scale stays at 1000 units per turn.
        CGauge::SetValue(m_odometer.Trip() * mileage::ValueFactor(Units())); // NOLINT(bugprone-parent-virtual-call)
    }
    if (m_dValue == 0.0) update();
    if (changed) emit UnitsChanged();
}

void CMileage::SetMode(int mode) { SetUnits(static_cast<UnitSystem>(mode)); }

void CMileage::FormatDigital(QString& out)
{
    // A mode outside 1 to 3 (a damaged setting) has no unit: nothing is shown, as in the menu.
    if (!mileage::IsKnownMode(Units())) {
        out.clear();
        return;
    }
    out = BaseDigitalText(m_odometer.Trip() * mileage::UnitFactor(Units()));
}

void CMileage::DrawNeedle(CCanvas& canvas)
{
    const int r = Radius();
    const int fs = static_cast<int>(std::floor(std::sqrt(static_cast<double>(r)) + 1.5));
    const QFont previous = canvas.SelectFont(CCanvas::GaugeFont(fs, 400));
    canvas.SetTextColor(Qt::black);
    canvas.SetBkColor(Qt::white);
    canvas.SetBkMode(CCanvas::BkMode::Opaque);
    // The text box covers the dial's multiplier in the band below the centre.
    canvas.DrawText(QString::fromStdString(mileage::OdometerText(m_odometer.Trip(), Units())), 0, r,
                    m_clientRect.width(), static_cast<int>(1.6 * r));
    canvas.SelectFont(previous);
    CDialGauge::DrawNeedle(canvas);
}
