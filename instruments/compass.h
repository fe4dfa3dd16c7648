// The heading-up compass: a fixed bezel with a green lubber line and a card that turns so that
// the course over ground is always at the top. With a navigation target it adds a dart pointing
// at the target relative to the course (green straight ahead, red 90 degrees or more off) and the
// distance to it. The digital presentation shows the course in whole degrees.
#pragma once

#include <QColor>
#include <QPoint>
#include <QString>

#include "geo/units.h"
#include "instruments/gauge.h"

// The compass's arithmetic, without a window. Angles in degrees, clockwise from the top.
namespace compass {

// The whole-degree heading the card turns by: the course truncated, remainder of 360 (so
// -359..359). Not a number or infinite gives 0.
int CardHeading(double course);
// Bearing minus course folded into -180..180 (a folded 180 keeps its sign).
double RelativeBearing(double bearing, double course);
// A dart is shown only for a real target: bearing 0 or more, and both angles finite.
bool HasTarget(double bearing, double course);
// The dart's colour for a relative bearing: the ramp from red (90 degrees or more off) through
// yellow (45) to green (straight ahead).
QColor DartColour(double relativeBearing);
// The distance in the unit of units with that unit: "0.352 km" below 1 (three decimals, so the
// last kilometre counts down in metres), "404.5 km" below 10000, five digits ("12346 km") beyond; "mi" and "nm"
// for the others, "m" for a system outside 1..3 (whose distance is metres).
QString DistanceText(double distance, UnitSystem units);
// "%.0f°".
QString DigitalText(double course);

// The point at screen angle a (radians; 0 straight down, pi straight up, pi/2 to the right) and
// distance s from the centre (r, r).
QPoint CardPoint(int r, double a, double s);
// The point at distance s in the direction deg degrees clockwise from the top.
QPoint DartPoint(int r, double s, double deg);

int NeedleLength(int r);    // rho: the radius inside the major ticks
int NeedleHalfWidth(int r); // q

} // namespace compass

class CCompass : public CGauge {
    Q_OBJECT
public:
    explicit CCompass(QWidget* parent = nullptr);

    // course and bearing in degrees true; distance in the long unit of units (the mileage
    // counter's), shown with it. Bearing and distance are -1 without a target. Repaints only when
    // the course changed.
    void SetHeading(double course, double bearing, double distance, UnitSystem units);
    double Bearing() const { return m_dBearing; }
    QString DistanceString() const { return m_strDistance; }

    QString GetValueText() override;
    void FormatDigital(QString& out) override;
    void DrawDigital(CCanvas& canvas) override;
    // Tick ring, lubber marks and, in digital mode, the caption (on top of the background).
    void DrawFace(CCanvas& canvas) override;
    void DrawPointer(CCanvas& canvas) override;

private:
    void DrawCard(CCanvas& canvas);
    // The intercardinal letters, turning with the card.
    void DrawLabels(CCanvas& canvas);
    // The dart towards the target.
    void DrawTarget(CCanvas& canvas);
    // The distance to the target in its box: inside the card's letters, or below the number.
    void DrawDistance(CCanvas& canvas);

    double m_dBearing = -1.0;
    QString m_strDistance;
};
