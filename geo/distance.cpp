/*
 * Picks a unit and factor for a length held in metres, then prints the scaled value through the
 * printf-style formatter.
 */
#include "geo/distance.h"

#include "base/numtext.h"

void CDistance::Format(std::string& out, UnitSystem system) const
{
    using tervion::Format;
    switch (system) {
    case US_METRIC:
        out = m_dMetres > 10000.0 ? Format("%.5g km", m_dMetres * units::kMetresToKm)
                                  : Format("%.5g m", m_dMetres);
        break;
    case US_IMPERIAL:
        // The switch point stays in metres: 10000 m still prints as "32808 feet".
        out = m_dMetres > 10000.0 ? Format("%.5g miles", m_dMetres * units::kMetresToMiles)
                                  : Format("%.5g feet", m_dMetres * units::kMetresToFeet);
        break;
    case US_NAUTIC: out = Format("%.5g nm", m_dMetres * units::kMetresToNauticalMiles); break;
    default: break;
    }
}
