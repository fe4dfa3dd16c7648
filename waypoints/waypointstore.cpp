/*
 * Owns the waypoint list and a target pointer into it, and tells observers when either changes. A
 * change to the list is finished and the revision raised before WaypointsChanged goes out, so an
 * observer that reads the store sees the new state. Load goes through Replace, which drops the
 * target, while Import and AddAtHead only add.
 */
#include "waypoints/waypointstore.h"

#include <QDir>
#include <algorithm>
#include <utility>

CWaypointStore::CWaypointStore(QString dataDir) : m_strDataDir(std::move(dataDir)) {}

QString CWaypointStore::DatabasePath() const
{
    return QDir(m_strDataDir).filePath(QString::fromLatin1(kWaypointsFileName));
}

bool CWaypointStore::SetTarget(const CWaypoint* target)
{
    if (target) {
        // Compares addresses, not contents: a copy of an element is refused even if all its fields
        // match.
        const bool member = std::any_of(m_list.begin(), m_list.end(),
                                        [target](const CWaypoint& w) { return &w == target; });
        if (!member) return false;
    }
    if (target == m_pTarget) return true;
    m_pTarget = target;
    NotifyTarget();
    return true;
}

CLoadResult CWaypointStore::Load()
{
    // A new user finds the world's capitals, read where they are installed, instead of an error;
    // the folder is made all the same, so that the first save has somewhere to go.
    QDir().mkpath(m_strDataDir);
    // LoadWaypoints clears the list it is given, so it gets a separate one; clearing m_list would
    // destroy the element m_pTarget points at. After a failed load the list ends up empty.
    CWaypointList loaded;
    CLoadResult result = LoadWaypoints(loaded, m_strDataDir, ShippedWorldpoints());
    Replace(std::move(loaded));
    return result;
}

bool CWaypointStore::Save(QString* error) const { return SaveWaypoints(m_list, DatabasePath(), error); }

void CWaypointStore::Replace(CWaypointList list)
{
    // Must come before the assignment below, which destroys the old elements. Observers told here
    // still see the old list.
    if (m_pTarget) {
        m_pTarget = nullptr;
        NotifyTarget();
    }
    m_list = std::move(list);
    ++m_nRevision;
    NotifyWaypoints();
}

CImportResult CWaypointStore::Import(const QString& path, WaypointFileType type)
{
    CImportResult result = ImportWaypoints(path, type, m_list);
    if (result.count != 0) {
        ++m_nRevision;
        NotifyWaypoints();
    }
    return result;
}

void CWaypointStore::AddAtHead(CWaypointList waypoints)
{
    if (waypoints.empty()) return;
    // Splicing relinks the nodes without copying, so pointers to elements stay valid: X, Y added
    // to A, B gives X, Y, A, B.
    m_list.splice(m_list.begin(), waypoints);
    ++m_nRevision;
    NotifyWaypoints();
}

void CWaypointStore::AddObserver(IWaypointObserver* observer)
{
    if (observer && std::find(m_observers.begin(), m_observers.end(), observer) == m_observers.end())
        m_observers.push_back(observer);
}

void CWaypointStore::RemoveObserver(IWaypointObserver* observer)
{
    m_observers.erase(std::remove(m_observers.begin(), m_observers.end(), observer), m_observers.end());
}

void CWaypointStore::NotifyTarget()
{
    // A copy: an observer may remove itself while it is told.
    const std::vector<IWaypointObserver*> observers = m_observers;
    for (IWaypointObserver* o : observers) o->TargetChanged();
}

void CWaypointStore::NotifyWaypoints()
{
    const std::vector<IWaypointObserver*> observers = m_observers;
    for (IWaypointObserver* o : observers) o->WaypointsChanged();
}
