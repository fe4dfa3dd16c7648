// The mileage counter: the trip on a dial whose needle turns once per kilometre, mile or nautical
// mile, with an odometer number below the centre, or as a digital number. The total distance is
// kept across sessions by the page. Replayed fixes add to the trip only.
#pragma once

#include "instruments/dialgauge.h"
#include "instruments/odometer.h"

class CRMCSentence;

class CMileage : public CDialGauge {
    Q_OBJECT
public:
    explicit CMileage(QWidget* parent = nullptr);

    // Every RMC sentence while the receiver reports a fix; replaying while a log is replayed.
    void AddFix(const CRMCSentence& rmc, bool replaying);

    // The stored total, in metres (settings "MileageTotal"); SetTotal stores it only.
    double Total() const { return m_odometer.Total(); }
    void SetTotal(double metres) { m_odometer.SetTotal(metres); }
    double Trip() const { return m_odometer.Trip(); }
    const COdometer& Odometer() const { return m_odometer; }

    // The gauge's mode is the unit system. The needle and the unit label follow a known system;
    // 0 is ignored, a value outside 1..3 only stores the mode. UnitsChanged follows a new one,
    // from the Units menu or the counter's own.
    void SetUnits(UnitSystem system);
    UnitSystem Units() const { return static_cast<UnitSystem>(Mode()); }
    // Loading settings: the mode byte and, for 1 to 3, the unit label "km", "miles" or "nmiles";
    // no redraw. (Hides the base's raw setter, which does not know the label.)
    void SetModeRaw(UnitSystem system);

    // "Trip: 12.35 km" and "Total: 32.35 km" (empty for a mode outside 1..3).
    void AddInfoItems(QStringList& items) override;
    // 1 "Reset Trip", 2 "Reset Total" (which clears the trip as well).
    void OnMenuCommand(int index) override;
    // "Reset Gauges" leaves the distances alone; only the previous fix is forgotten, so the next
    // one starts a new leg.
    void Reset() override;
    QString GetValueText() override;
    // The trip in metres; shown in thousandths of the mode's unit (no auto-ranging).
    void SetValue(double tripMetres) override;
    void FormatDigital(QString& out) override;
    void DrawNeedle(CCanvas& canvas) override;

signals:
    void UnitsChanged();

private:
    // The context menu's choice, by number: SetUnits.
    void SetMode(int mode) override;

    COdometer m_odometer;
};
