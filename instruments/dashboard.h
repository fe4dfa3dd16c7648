// The "Dashboard" page: six round instruments over the page picture with one big well and five
// small ones. Tapping a small instrument swaps it with the big one; tapping the big one shows it
// alone over the whole page and back. Each instrument's mode, presentation and place, and the
// page's night and exclusive modes, are kept in "Software\Tervion\Dashboard".
#pragma once

#include <QRect>
#include <QWidget>
#include <array>

#include "instruments/altimeter.h"
#include "instruments/clock.h"
#include "instruments/compass.h"
#include "instruments/mileage.h"
#include "instruments/satview.h"
#include "instruments/speedo.h"
#include "link/consumers.h"

class CDashboard : public QWidget, public IInstrumentSink {
    Q_OBJECT
public:
    static constexpr int kWidth = 240;
    static constexpr int kHeight = 268;
    // Well rectangles 0 (big) to 5 (small), and 6: the whole instrument area of the full-page
    // presentation.
    static constexpr int kWells = 6;
    static constexpr int kFullPage = 6;
    static QRect WellRect(int index);

    // Reads the stored settings and places the instruments.
    explicit CDashboard(QWidget* parent = nullptr);
    // Stores the settings.
    ~CDashboard() override;

    // "Reset Gauges": every instrument but the mileage counter.
    void ResetGauges();
    // The check marks of the Units items.
    bool IsAllMetric() const;
    bool IsAllImperial() const;
    bool IsAllNautic() const; // the altimeter has no nautic unit and is not asked

    void SetNightMode(bool on, bool redraw);
    bool IsNightMode() const { return m_bNightMode; }
    // The big instrument alone over the whole page (on) or back in its well (off).
    void SetExclusive(bool on);
    bool IsExclusive() const { return m_bExclusive; }

    // The instrument in the big well, and the one at each position (0 to 5).
    CGauge& BigInstrument() const { return *m_pBig; }
    CGauge* InstrumentAt(int position) const;

    CClock& Clock() { return m_clock; }
    CSpeedo& Speedo() { return m_speedo; }
    CAltimeter& Altimeter() { return m_altimeter; }
    CCompass& Compass() { return m_compass; }
    CSatView& SatView() { return m_satView; }
    CMileage& Mileage() { return m_mileage; }

    // What the sentence intake feeds.
    void SetAltitude(double metres) override;
    void SetTimeOfDay(double utcSecondsOfDay) override;
    void SetSpeed(double kmh) override;
    void SetHeading(double course, double bearing, double metres) override;
    void SetSatellites(const CNMEAParser& parser) override;
    void AddFix(const CRMCSentence& rmc, bool replaying) override;
    // Greys the instruments that show the receiver's latest values: speed, course, altitude and
    // time. The satellite view and the mileage counter say their own state.
    void SetLive(bool live) override;

    QSize sizeHint() const override { return {kWidth, kHeight}; }

signals:
    // The full-page presentation was switched (a tap does it too): the zoom buttons follow.
    void ExclusiveChanged(bool on);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    void OnGaugeTapped(CGauge* gauge);
    void ReadSettings();
    void WriteSettings();

    // Members in this order: the page reads and writes their settings in the same order.
    CClock m_clock;
    CSpeedo m_speedo;
    CAltimeter m_altimeter;
    CCompass m_compass;
    CSatView m_satView;
    CMileage m_mileage;
    std::array<CGauge*, kWells> m_all{}; // the six, in the order above

    // The distance to the target as last fed, in metres (-1 without one): a new mileage unit
    // shows on the compass at once, not at the next fix.
    double m_dTargetMetres = -1.0;
    double TargetDistance() const; // in the mileage counter's long unit

    CGauge* m_pBig = nullptr;
    bool m_bExclusive = false;
    bool m_bNightMode = false;
};
