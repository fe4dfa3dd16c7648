/*
 * Holds the maps in one list with an index of the current one, which is -1 or a valid index after
 * every change; Current() indexes the list on that promise. Load and Replace exchange the whole
 * list and then number the entries that still have id 0, so an entry can be recognised when its
 * index moves. A position goes from UpdatePosition through SelectFor to ChooseFor, and a true
 * result tells the view to load another image.
 */
#include "maps/mapcatalogue.h"

#include <QDir>

#include <cmath>
#include <utility>

CMapCatalogue::CMapCatalogue(QString dataDir) : m_strDataDir(std::move(dataDir)) {}

QString CMapCatalogue::DatabasePath() const
{
    return QDir(m_strDataDir).filePath(QString::fromLatin1(kMapInfoFileName));
}

CMapLoadResult CMapCatalogue::Load()
{
    // A new user finds the world map, read where it is installed, instead of an error; the folder
    // is made all the same, so that the first save has somewhere to go.
    QDir().mkpath(m_strDataDir);
    CMapList loaded;
    CMapLoadResult result = LoadMaps(loaded, m_strDataDir, ShippedWorldmap());
    m_maps = std::move(loaded);
    GiveEntryIds();
    m_nCurrent = m_maps.empty() ? -1 : 0;
    return result;
}

bool CMapCatalogue::Save(QString* error) const { return SaveMaps(m_maps, DatabasePath(), error); }

bool CMapCatalogue::SetCurrent(int index)
{
    if (index < -1 || index >= Count()) return false;
    m_nCurrent = index;
    return true;
}

QString CMapCatalogue::ImagePath(const CMapInfo& map) const
{
    return ResolveImagePath(map.m_strPath, m_strDataDir);
}

int CMapCatalogue::Append(CMapInfo map)
{
    map.m_nEntryId = m_nNextEntryId++;
    m_maps.push_back(std::move(map));
    m_nCurrent = Count() - 1;
    return m_nCurrent;
}

bool CMapCatalogue::Replace(CMapList maps, int selected)
{
    // The pointer leads into the list that is about to be replaced, so id and path are copied now;
    // later it is only compared with null.
    const CMapInfo* before = Current();
    const std::uint64_t id = before ? before->m_nEntryId : 0;
    const QString path = before ? before->m_strPath : QString();

    m_maps = std::move(maps);
    GiveEntryIds();
    if (selected >= 0 && selected < Count()) {
        // A row chosen by hand is loaded afresh, even the current one (it may have been renamed).
        m_nCurrent = selected;
        return true;
    }
    m_nCurrent = m_maps.empty() ? -1 : 0;
    // Id 0 is never given out, so here it means that no map was current. If the entry with id 7
    // moved from index 0 to 2, index 2 becomes current and an unchanged path needs no reload.
    for (int i = 0; id != 0 && i < Count(); ++i)
        if (m_maps[static_cast<std::size_t>(i)].m_nEntryId == id) m_nCurrent = i;
    const CMapInfo* after = Current();
    if (!after) return before != nullptr;
    return !before || after->m_nEntryId != id || after->m_strPath != path;
}

bool CMapCatalogue::SetReferencePoints(int index, CPositionPairList points, QString* fault)
{
    if (index < 0 || index >= Count()) return false;
    const QString why = CMapInfo::CalibrationFault(points);
    if (!why.isEmpty()) {
        if (fault) *fault = why;
        return false;
    }
    m_maps[static_cast<std::size_t>(index)].SetReferencePoints(std::move(points));
    return true;
}

int CMapCatalogue::ChooseFor(const CPosition& position) const
{
    int chosen = -1;
    double best = 0.0;
    for (int i = 0; i < Count(); ++i) {
        const CMapInfo& map = m_maps[static_cast<std::size_t>(i)];
        if (!map.ContainsPosition(position)) continue;
        const double scale = std::fabs(map.ScaleX());
        // Strictly greater only: on a tie the entry nearer the start stays.
        if (chosen < 0 || scale > best) {
            chosen = i;
            best = scale;
        }
    }
    return chosen;
}

bool CMapCatalogue::SelectFor(const CPosition& position)
{
    const int chosen = ChooseFor(position);
    if (chosen < 0 || chosen == m_nCurrent) return false;
    m_nCurrent = chosen;
    return true;
}

bool CMapCatalogue::UpdatePosition(const CPosition& position, bool trackPosition, bool autoSelect)
{
    const CMapInfo* current = Current();
    if (!current || !current->IsCalibrated()) return false;
    // Each tracked update outside the map tries again at once; when no map holds the position, the
    // current one stays.
    if (trackPosition && !current->ContainsPosition(position)) {
        m_nAutoSelectCounter = 1;
        return SelectFor(position);
    }
    if (!autoSelect) return false;
    // The counter starts at 0, which chooses at once; afterwards it passes 1, 2, 3 and 4 without a
    // choice and chooses at 5.
    if (m_nAutoSelectCounter % 5 != 0) {
        ++m_nAutoSelectCounter;
        return false;
    }
    m_nAutoSelectCounter = 1;
    return SelectFor(position);
}

void CMapCatalogue::GiveEntryIds()
{
    for (CMapInfo& map : m_maps)
        if (map.m_nEntryId == 0) map.m_nEntryId = m_nNextEntryId++;
}
