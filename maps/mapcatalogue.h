// The program's maps: the catalogue, its current entry, the file it is saved to and the choice of
// a map for the GPS position. Everything the Map page does with maps, short of drawing them.
#pragma once

#include <QString>
#include <cstdint>

#include "geo/position.h"
#include "maps/mapdb.h"
#include "maps/mapinfo.h"

class CMapCatalogue {
public:
    // dataDir holds MapInfo.tdb (written) and Worldmap.tdb (read while MapInfo.tdb cannot be used).
    explicit CMapCatalogue(QString dataDir);
    CMapCatalogue(const CMapCatalogue&) = delete;
    CMapCatalogue& operator=(const CMapCatalogue&) = delete;

    const QString& DataDir() const { return m_strDataDir; }
    // The file Save writes.
    QString DatabasePath() const;

    // At page creation: reads the catalogue, else the shipped world map where it is installed
    // (see LoadMaps). The first entry becomes current (none when it is empty).
    CMapLoadResult Load();
    // Writes the catalogue to DatabasePath() through SaveMaps; on failure *error holds the text to
    // show (caption "ERROR") and the file is as it was.
    bool Save(QString* error) const;

    const CMapList& Maps() const { return m_maps; }
    int Count() const { return static_cast<int>(m_maps.size()); }
    // -1 when no map is current.
    int CurrentIndex() const { return m_nCurrent; }
    const CMapInfo* Current() const
    {
        return m_nCurrent < 0 ? nullptr : &m_maps[static_cast<std::size_t>(m_nCurrent)];
    }
    // index -1 makes none current; an index out of range changes nothing and gives false.
    bool SetCurrent(int index);
    // The image file of an entry, found as ResolveImagePath says for the data folder.
    QString ImagePath(const CMapInfo& map) const;

    // "Add New Map...": appends the entry, which becomes current. Returns its index.
    int Append(CMapInfo map);
    // OK in "Select Map...": maps (the dialog's edited copy) replace the catalogue. With selected
    // an index of maps, that entry becomes current and its image is to be loaded again; otherwise
    // the current entry stays current when it is still among maps, else the first entry (or none)
    // is. True when the view has to load an image (or drop it, when none is current now): a row
    // was chosen, the current entry is another one or none, or its image path was changed.
    bool Replace(CMapList maps, int selected);
    // OK in "Reference Points": refused, with the reason in *fault and nothing changed, when the
    // points cannot calibrate the map (CMapInfo::CalibrationFault); false too for an index out of
    // range (with no fault).
    bool SetReferencePoints(int index, CPositionPairList points, QString* fault);

    // The automatic choice: of the calibrated maps whose image holds the position, the one with
    // the largest absolute scale x (the most detailed); on a tie the one listed first. -1 when no
    // map holds it.
    int ChooseFor(const CPosition& position) const;
    // The map part of a position update (from a GGA with a fix). Nothing happens unless a map is
    // current and calibrated. Leaving the current map while trackPosition is on chooses at once;
    // otherwise, while autoSelect is on, every fifth update chooses, counted from the last choice
    // (the first update after start-up chooses). True when the current map changed: the view then
    // loads its image.
    bool UpdatePosition(const CPosition& position, bool trackPosition, bool autoSelect);
    int AutoSelectCounter() const { return m_nAutoSelectCounter; }

private:
    // The choice for the position, made current; true when that changed the current map.
    bool SelectFor(const CPosition& position);
    void GiveEntryIds();

    QString m_strDataDir;
    CMapList m_maps;
    int m_nCurrent = -1;
    int m_nAutoSelectCounter = 0;
    std::uint64_t m_nNextEntryId = 1;
};
