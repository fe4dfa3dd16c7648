// The main window's dashboard commands: Reset Gauges, the Units items, night mode and zoom.
#include "instruments/altimeter.h"
#include "instruments/dashboard.h"
#include "instruments/mileage.h"
#include "instruments/speedo.h"
#include "pages/gpsdata.h"
#include "shell/childview.h"
#include "shell/commands.h"
#include "shell/gpssheet.h"
#include "shell/mainframe.h"

void CMainFrame::RegisterDashboardCommands()
{
    auto dashboard = [this]() -> CDashboard& { return m_pChildView->Dashboard(); };
    auto shown = [this](QWidget& page) { return m_pChildView->Sheet().currentWidget() == &page; };
    auto dashboardShown = [=, this] { return shown(m_pChildView->DashboardPage()); };

    m_commands.Add(cmd::ResetGauges,
                   {[=, this] { dashboard().ResetGauges(); }, [this] { return !m_pLink->IsOpen(); }, {}});
    m_commands.Add(cmd::UnitsMetric, {[this] { SetUnits(1); }, {}, [=, this] { return dashboard().IsAllMetric(); }});
    m_commands.Add(cmd::UnitsImperial, {[this] { SetUnits(2); }, {}, [=, this] { return dashboard().IsAllImperial(); }});
    m_commands.Add(cmd::UnitsNautic, {[this] { SetUnits(3); }, {}, [=, this] { return dashboard().IsAllNautic(); }});

    // Night mode while the Dashboard or the List page is shown (the List page follows once it
    // is there); on the Map page the button will choose the map.
    m_commands.Add(cmd::NightOrMap, {[=, this] {
                                         if (shown(m_pChildView->MapPage())) return;
                                         CDashboard& page = dashboard();
                                         const bool night = !page.IsNightMode();
                                         page.SetNightMode(night, true);
                                         m_pChildView->GPSData().SetNightMode(night);
                                     },
                                     [=, this] { return dashboardShown() || shown(m_pChildView->ListPage()); },
                                     {}});
    // Zoom: the dashboard's full-page presentation (the map's zoom comes with the map).
    m_commands.Add(cmd::ZoomIn, {[=, this] {
                                     if (dashboardShown()) dashboard().SetExclusive(true);
                                 },
                                 [=, this] { return dashboardShown() && !dashboard().IsExclusive(); }, {}});
    m_commands.Add(cmd::ZoomOut, {[=, this] {
                                      if (dashboardShown()) dashboard().SetExclusive(false);
                                  },
                                  [=, this] { return dashboardShown() && dashboard().IsExclusive(); }, {}});
}

// The instruments keep their own units; "Nautic" leaves the altimeter in its unit.
void CMainFrame::SetUnits(int units)
{
    CDashboard& page = m_pChildView->Dashboard();
    page.Speedo().SetMode(units);
    if (units != 3) page.Altimeter().SetMode(units);
    page.Mileage().SetMode(units);
    m_pChildView->GPSData().SetUnits(units);
}
