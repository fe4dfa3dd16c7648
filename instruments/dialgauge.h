// The full-circle dial of the speedometer, the altimeter and the mileage counter: zero at the
// bottom, values clockwise, one revolution = divisions x units per division; larger values wrap
// and a red revolution marker counts the turns. The scale ranges itself by powers of the division
// count; digital mode shows caption, value and unit label instead.
#pragma once

#include <QString>

#include "instruments/gauge.h"

// The auto-ranging arithmetic of the dial, without a window.
struct CDialScale {
    int m_nUnitsPerDivision = 10;                                       // U, at least 1
    int m_nLabelStep = 10;                                              // D
    int m_nDivisions = 10;                                              // N, at least 2
    double m_dAnglePerUnit = (-2.0 * 3.14159265358979323846 / 10) / 10; // (-2 pi / N) / U

    // A damaged scale (U below 1, N below 2) would divide by zero: U is raised to 1, N to 2.
    void Set(int unitsPerDivision, int labelStep, int divisions);
    // Auto-ranging for a new value; true when the scale was (re)set, which dirties the labels.
    // Defined for every double (huge, negative, zero, NaN): never overflows, never loops. U is
    // capped at the largest power of N that fits an int.
    bool Range(double value);
    // Completed revolutions (trunc(v / U / N), clamped to long long; 0 for NaN), and the
    // marker's text: the completed revolutions modulo N, times N (signed like the value).
    long long Revolutions(double value) const;
    int MarkerLabel(double value) const;

    // Screen angles (0 = straight down, negative = clockwise), always finite. The needle's angle
    // is v x k taken modulo one revolution, so that huge values keep their precision; the
    // marker points at the division of its label.
    double NeedleAngle(double value) const;
    double MarkerAngle(double value) const;
    // The multiplier shown under the centre: U / D (0 when D is 0).
    int Multiplier() const;
    // Scale label i (0 .. N - 1) and its angle. Below zero the needle turns counter-clockwise, so
    // the labels do too and read 0, -D, -2D, ...: a needle at -38.7 stands between -30 and -40,
    // not between 60 and 70 of the clockwise scale.
    long long LabelValue(int i, bool negative) const;
    double LabelAngle(int i, bool negative) const;
};

class CDialGauge : public CGauge {
    Q_OBJECT
public:
    explicit CDialGauge(const QString& caption, QWidget* parent = nullptr);

    // Before the window is shown; the labels are rendered again at the next paint.
    void SetScale(int unitsPerDivision, int labelStep, int divisions);
    void SetValue(double value) override; // auto-ranging, then the base
    void DrawStatic(CCanvas& canvas) override;
    void DrawPointer(CCanvas& canvas) override;
    virtual void DrawScale(CCanvas& canvas);
    virtual void DrawNeedle(CCanvas& canvas);

    const CDialScale& Scale() const { return m_scale; }
    // Whether the scale shows the labels of values below zero.
    bool NegativeScale() const { return m_bNegativeScale; }
    QString UnitLabel() const { return m_strUnitLabel; }

    // floor(x + 0.5) as an int, clamped to the int range (0 for NaN): pixel positions.
    static int Nearest(double x);
    // The size of scale labels and marker: trunc(floor(sqrt(r) + 1.5)).
    static int LabelFontSize(int radius);

protected:
    void DrawDigitalFrame(CCanvas& canvas);

    QString m_strUnitLabel; // "km/h", "mph", "knots", "mtr", "feet", "km", "miles", "seamiles"
    CDialScale m_scale;
    bool m_bNegativeScale = false;
};
