// A length in metres and its text in a unit system.
#pragma once

#include <string>

#include "geo/units.h"

class CDistance {
public:
    explicit CDistance(double metres) : m_dMetres(metres) {}
    virtual ~CDistance() = default;

    double Metres() const { return m_dMetres; }

    // Short unit up to and including 10000 m, long unit above ("523.4 m", "12.346 km",
    // "32808 feet", "6.2142 miles"); nautic is always nautical miles. Five significant digits.
    // A unit system other than 1..3 leaves out unchanged.
    void Format(std::string& out, UnitSystem system) const;

private:
    double m_dMetres;
};
