/*
 * Connects the presentation commands to the pages. RegisterCommands fills the router with
 * callbacks that look up the current tab and the dashboard's state when they are called, so menu
 * marks follow the pages without a copy kept here. The callbacks hold this controller's address,
 * so it and the view must outlive their use.
 */
#include "shell/dashboardcontroller.h"

#include <utility>

#include "instruments/altimeter.h"
#include "instruments/dashboard.h"
#include "instruments/mileage.h"
#include "instruments/speedo.h"
#include "maps/mapview.h"
#include "pages/gpsdata.h"
#include "shell/childview.h"
#include "shell/commandrouter.h"
#include "shell/commands.h"
#include "shell/gpssheet.h"
#include "shell/nightstyle.h"

CDashboardController::CDashboardController(CChildView& view, std::function<bool()> linkOpen)
    : m_view(view), m_linkOpen(std::move(linkOpen)), m_pNight(new CNightStyle(view))
{
    // The dashboard has read the stored night mode by now.
    m_pNight->Apply(view.Dashboard().IsNightMode());
}

void CDashboardController::RegisterCommands(CCommandRouter& router)
{
    // These helpers are copied into the routes below; each copy carries only the controller
    // pointer, so none refers to a local of this method.
    auto dashboard = [this]() -> CDashboard& { return m_view.Dashboard(); };
    auto shown = [this](QWidget& page) { return m_view.Sheet().currentWidget() == &page; };
    auto dashboardShown = [=, this] { return shown(m_view.DashboardPage()); };

    // linkOpen must hold a callable: calling an empty std::function throws.
    router.Add(cmd::ResetGauges, {[=] { dashboard().ResetGauges(); }, [this] { return !m_linkOpen(); }, {}});
    router.Add(cmd::UnitsMetric, {[this] { SetUnits(US_METRIC); }, {}, [=] { return dashboard().IsAllMetric(); }});
    router.Add(cmd::UnitsImperial,
               {[this] { SetUnits(US_IMPERIAL); }, {}, [=] { return dashboard().IsAllImperial(); }});
    router.Add(cmd::UnitsNautic, {[this] { SetUnits(US_NAUTIC); }, {}, [=] { return dashboard().IsAllNautic(); }});

    // Night mode while the Dashboard or the List page is shown; on the Map page the button will
    // choose the map.
    router.Add(cmd::NightOrMap, {[=, this] {
                                     // Execute() has already tested enabling, but RouteOf() hands
                                     // out the route, whose run can be called without that test.
                                     if (shown(m_view.MapPage())) return;
                                     CDashboard& page = dashboard();
                                     // The dashboard's flag is the one that is toggled; the list
                                     // page and the night style are then set to the same value, so
                                     // all three agree.
                                     const bool night = !page.IsNightMode();
                                     page.SetNightMode(night, true);
                                     m_view.GPSData().SetNightMode(night);
                                     m_pNight->Apply(night);
                                 },
                                 [=, this] { return dashboardShown() || shown(m_view.ListPage()); },
                                 // The moon stays pressed while it is on.
                                 [=, this] { return !shown(m_view.MapPage()) && dashboard().IsNightMode(); }});
    // Zoom: the dashboard's full-page presentation (the map's zoom comes with the map).
    router.Add(cmd::ZoomIn, {[=] {
                                 // Tests the page again for the same reason as the night command.
                                 if (dashboardShown()) dashboard().SetExclusive(true);
                             },
                             [=] { return dashboardShown() && !dashboard().IsExclusive(); },
                             {}});
    router.Add(cmd::ZoomOut, {[=] {
                                  if (dashboardShown()) dashboard().SetExclusive(false);
                              },
                              [=] { return dashboardShown() && dashboard().IsExclusive(); },
                              {}});
}

void CDashboardController::SetUnits(UnitSystem units)
{
    CDashboard& page = m_view.Dashboard();
    page.Speedo().SetUnits(units);
    // After Metric and then Nautic, the speedometer and mileage are set to nautical units while
    // the altimeter stays metric.
    if (units != US_NAUTIC) page.Altimeter().SetUnits(units);
    page.Mileage().SetUnits(units);
    // The map and the list page receive every unit system, nautical included.
    m_view.Map().SetUnits(units);
    m_view.GPSData().SetUnits(units);
}
