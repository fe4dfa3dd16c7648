// Where each command goes, and when it is enabled or checked. A command without a route is
// disabled, so an item whose feature is not there yet shows greyed.
#pragma once

#include <QHash>
#include <functional>

class CCommandBar;

class CCommandRouter {
public:
    struct Route {
        std::function<void()> run;
        std::function<bool()> enabled; // empty: always enabled
        std::function<bool()> checked; // empty: no check mark
    };

    void Add(int id, const Route& route) { m_routes.insert(id, route); }
    bool Has(int id) const { return m_routes.contains(id); }
    // The route of a command (empty when it has none), for a feature that takes a button over.
    Route RouteOf(int id) const { return m_routes.value(id); }
    // Runs the command when it has a route and is enabled; returns whether it ran.
    bool Execute(int id) const;
    bool IsEnabled(int id) const;
    bool IsChecked(int id) const;
    // Check marks and enabling of every item of the bar.
    void Update(CCommandBar& bar) const;

private:
    QHash<int, Route> m_routes;
};
