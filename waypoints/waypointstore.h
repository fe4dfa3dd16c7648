// The program's waypoints: the list, the navigation target and the database they are saved to.
//
// The target is an element of the list or nothing. Every change that could take an element away
// goes through the store, which clears the target first and then tells its observers, so no
// holder of a waypoint pointer can be left with a dangling one.
#pragma once

#include <QString>
#include <cstdint>
#include <vector>

#include "waypoints/exchange.h"
#include "waypoints/waypoint.h"
#include "waypoints/waypointdb.h"

// Told of every change; the navigation, the map's overlay and open pages redraw from the store.
class IWaypointObserver {
public:
    virtual ~IWaypointObserver() = default;
    // Waypoints were added, removed or replaced. When the target was removed, TargetChanged has
    // been called before this.
    virtual void WaypointsChanged() {}
    // The target is now another waypoint, or none.
    virtual void TargetChanged() {}
};

class CWaypointStore {
public:
    // dataDir holds Waypoints.wdb (written) and Worldpoints.wdb (read while there is no
    // Waypoints.wdb).
    explicit CWaypointStore(QString dataDir);
    CWaypointStore(const CWaypointStore&) = delete;
    CWaypointStore& operator=(const CWaypointStore&) = delete;

    const CWaypointList& List() const { return m_list; }
    const CWaypoint* Target() const { return m_pTarget; }
    const QString& DataDir() const { return m_strDataDir; }
    // The file Save writes.
    QString DatabasePath() const;

    // target must be an element of List() or nullptr; anything else is refused (false) and the
    // target stays as it was. Observers are told only of a real change.
    bool SetTarget(const CWaypoint* target);

    // At start: reads the database, else the shipped capitals where they are installed (see
    // LoadWaypoints). The list is replaced, the target cleared.
    CLoadResult Load();
    // Writes the list to DatabasePath() through the database's safe save; on failure *error holds
    // the text to show (caption "ERROR") and the file is as it was.
    bool Save(QString* error) const;

    // The whole list at once (the waypoint editor's OK): the target is cleared.
    void Replace(CWaypointList list);
    // Adds a file's waypoints at the head of the list; the target stays, as every element does.
    CImportResult Import(const QString& path, WaypointFileType type);
    // Waypoints read elsewhere (an import away from the window) put before the head, in their
    // order; the target stays.
    void AddAtHead(CWaypointList waypoints);
    // Changes with every change of the list, so that work done on a copy can tell whether the
    // list is still the one it copied.
    std::uint64_t Revision() const { return m_nRevision; }

    // Observers must outlive the store or be removed first.
    void AddObserver(IWaypointObserver* observer);
    void RemoveObserver(IWaypointObserver* observer);

private:
    void NotifyTarget();
    void NotifyWaypoints();

    QString m_strDataDir;
    CWaypointList m_list;
    const CWaypoint* m_pTarget = nullptr;
    std::uint64_t m_nRevision = 0;
    std::vector<IWaypointObserver*> m_observers;
};
