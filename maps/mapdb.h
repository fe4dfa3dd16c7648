// The map catalogue files: MapInfo.tdb (the user's, the only one ever written) and Worldmap.tdb
// (read only while MapInfo.tdb cannot be used), both in the data folder.
//
// File format, in the object archive's encoding (platform/archive.h), no header, no class names:
// the count of maps, then per map in catalogue order: the count of its reference points, each
// point (longitude and latitude as doubles, x and y as 32-bit integers, its label), then the image
// path, width and height (32-bit) and the name. The calibration is not stored; it is worked out
// again from the points when a map is read.
//
// A file is read whole or not at all: one that ends early, asks for more than it holds or holds a
// coordinate that is not a finite number is damaged, and nothing of it is used. Bytes after the
// last map are ignored, as the handheld may leave the tail of a longer catalogue behind.
#pragma once

#include <QByteArray>
#include <QString>

#include "maps/mapinfo.h"

inline constexpr char kMapInfoFileName[] = "MapInfo.tdb";
inline constexpr char kWorldmapFileName[] = "Worldmap.tdb";
// The image of the shipped world map, installed beside Worldmap.tdb.
inline constexpr char kWorldImageFileName[] = "earth.jpg";
// Shown with the caption "ERROR" and the stop icon.
inline constexpr char kUnableToOpenMapDatabase[] = "Unable to open\nMap-Database.";

struct CMapLoadResult {
    bool ok = false; // the list holds a catalogue's maps (possibly none)
    QString message; // what the user must be told (caption "ERROR"); empty when nothing
    QString source;  // the file the list came from; empty when nothing was loaded
};

// The bytes of a catalogue, and back (all or nothing; false leaves maps unchanged). Read maps are
// calibrated from their points and have no entry id.
QByteArray EncodeMaps(const CMapList& maps);
bool DecodeMaps(const QByteArray& data, CMapList& maps);

// One file, all or nothing: on failure maps is unchanged and *error says why
// (kUnableToOpenMapDatabase, or that the file is damaged).
bool ReadMapFile(const QString& path, CMapList& maps, QString* error);

// At start: MapInfo.tdb, else Worldmap.tdb (both in dataDir), else the shipped world catalogue at
// shipped when given, read where it is installed (nothing is copied into the user's folder; its
// image paths are made absolute there, so that the image is found and a MapInfo.tdb saved from it
// points at it), else kUnableToOpenMapDatabase with an empty list.
// A MapInfo.tdb that is there but damaged or unreadable is reported and left as it is (a damaged
// one copied aside once, see platform::KeepDamagedCopy), and the world catalogue is read instead
// so that there is still a map; SaveMaps will not replace an unreadable one.
CMapLoadResult LoadMaps(CMapList& maps, const QString& dataDir, const QString& shipped = QString());

// Writes the whole catalogue to path (the data folder's MapInfo.tdb) with platform::SaveFileBytes:
// a regular file is replaced only when every byte is written, a folder is refused. An existing
// regular file at path that is damaged is first copied aside (unless such a copy is already
// there); one that cannot be read, or cannot be copied aside, is not replaced. On failure returns
// false with the text to show (caption "ERROR") in *error; the old file is unchanged.
bool SaveMaps(const CMapList& maps, const QString& path, QString* error);

// Where the image of a stored path is, for a catalogue in folder: an absolute path as it is; a
// relative one inside folder (the shipped world map stores "earth.jpg"). A path written by the
// handheld ("\My Documents\Tervion\Maps\a.jpg") is taken inside folder as it lay inside the
// handheld's data folder ("Maps/a.jpg"), and one elsewhere on the handheld by its file name alone.
QString ResolveImagePath(const QString& stored, const QString& folder);

// The world catalogue shipped with the program ("maps/Worldmap.tdb" beside it, else in the source
// resources), and its image.
QString ShippedWorldmap();
QString ShippedWorldImage();
// Copies the shipped Worldmap.tdb and its image into dataDir where it has none yet. The program no
// longer does (LoadMaps reads the shipped catalogue in place). True when dataDir holds both
// afterwards.
bool InstallWorldmap(const QString& dataDir, QString* error);
// The demo's own map (demo/Demomap.tdb and demo/demomap.png shipped with the program) as the
// catalogue of dataDir, the demo's temporary data folder: the marker then moves over the trip
// from the first fix. Never given the user's folder. True when both are in place.
bool InstallDemoMap(const QString& dataDir, QString* error);
