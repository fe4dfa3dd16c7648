// The commands of the pages' presentation: "Reset Gauges", the Units items, night mode and the
// zoom buttons while the dashboard is shown.
#pragma once

#include <functional>

#include "geo/units.h"

class CChildView;
class CCommandRouter;
class CNightStyle;

class CDashboardController {
public:
    // linkOpen tells whether a port or a replay is open ("Reset Gauges" waits for it to close).
    CDashboardController(CChildView& view, std::function<bool()> linkOpen);

    void RegisterCommands(CCommandRouter& router);

    // The instruments keep their own units; "Nautic" leaves the altimeter in its unit.
    void SetUnits(UnitSystem units);

    CNightStyle& Night() { return *m_pNight; }

private:
    CChildView& m_view;
    std::function<bool()> m_linkOpen;
    CNightStyle* m_pNight; // a child of the view
};
