// The waypoint database: the files Waypoints.wdb (the user's, the only one ever written) and
// Worldpoints.wdb (read only while there is no Waypoints.wdb), both in the data folder.
//
// File format, in the object archive's encoding (platform/archive.h), no header: the count, then
// per waypoint from the head of the list: name, longitude, latitude, radius (seconds of arc),
// description, reserved 1, reserved 2. No altitude is stored; it is 0 after loading.
//
// A file is read whole or not at all: one that ends early, asks for more than it holds or holds
// a number that is not finite is damaged, and nothing of it is used. Bytes after the last
// waypoint are ignored: the handheld rewrote the database in place without truncating it, so a
// file it wrote after deleting waypoints still carries the tail of the longer list before.
#pragma once

#include <QByteArray>
#include <QString>

#include <cstddef>

#include "waypoints/waypoint.h"

inline constexpr char kWaypointsFileName[] = "Waypoints.wdb";
inline constexpr char kWorldpointsFileName[] = "Worldpoints.wdb";
// Shown with the caption "ERROR" and the error icon.
inline constexpr char kUnableToOpenDatabase[] = "Unable to open\nWaypoint-Database.";

struct CLoadResult {
    bool ok = false; // the list holds a database's waypoints
    QString message; // what the user must be told (caption "ERROR", error icon); empty when nothing
    QString source;  // the file the list came from; empty when nothing was loaded
};

// At start: Waypoints.wdb, else Worldpoints.wdb (both in dataDir), else the shipped capitals at
// shipped when given, read where they are installed (nothing is copied into the user's folder;
// the user's own Waypoints.wdb is written at the first save), else kUnableToOpenDatabase. The
// list is cleared first and stays empty unless a file reads completely.
// A damaged file is left as it is, copied aside once as "<file>.damaged-YYYYMMDD-HHMMSS" (an
// earlier copy is never overwritten) and reported; a damaged or unreadable Waypoints.wdb is not
// replaced by Worldpoints.wdb, so the user does not take the world list for their own. The user's
// next save then writes a fresh Waypoints.wdb, the damaged one being safe beside it.
CLoadResult LoadWaypoints(CWaypointList& list, const QString& dataDir, const QString& shipped = QString());

// Writes the whole list to path (the data folder's Waypoints.wdb) through a temporary file
// renamed over the old one, so a crash or a full disk leaves the old database whole. An existing
// file at path that is damaged is first copied aside (unless such a copy is already there); one
// that cannot be read, or cannot be copied aside, is not replaced. On failure returns false with
// the text to show (caption "ERROR") in *error; the old file is unchanged.
bool SaveWaypoints(const CWaypointList& list, const QString& path, QString* error);

// One file, all or nothing: on success list holds the file's waypoints in file order (altitude
// 0; reserved fields 0, since list elements are copies); on failure list is unchanged and *error
// says why (kUnableToOpenDatabase, or that the file is damaged).
bool ReadWaypointFile(const QString& path, CWaypointList& list, QString* error);
// One file, written atomically (temporary file renamed over path), or straight into a FIFO or
// device; a folder is refused, and so is a list larger than LargestDatabase(). Reserved fields are
// written as they are in the list (0 for every list element, see CWaypoint).
bool WriteWaypointFile(const CWaypointList& list, const QString& path, QString* error);

// The largest database written or read: far beyond any real one (a hundred thousand waypoints take
// a few megabytes), and the same for both sides, so that nothing is saved that could not be opened
// again. A larger file is not read at all; a list that would encode larger is not written, and an
// import that would make it larger is refused as a whole.
inline constexpr qint64 kLargestDatabase = qint64{256} * 1024 * 1024;
// The limit in force: kLargestDatabase, unless a test lowered it.
qint64 LargestDatabase();
// For tests only, so that the limit can be reached without writing 256 MiB: bytes is clamped to
// kLargestDatabase (the limit is never raised); 0 gives the default back.
void SetLargestDatabase(qint64 bytes);
// "256 MiB" (or the lowered limit in bytes), for messages.
QString LargestDatabaseText();

// What EncodeWaypoints would write, counted without encoding: the count that heads a list of n,
// one waypoint, and a whole list.
qint64 EncodedCountSize(std::size_t n);
qint64 EncodedSize(const CWaypoint& waypoint);
qint64 EncodedSize(const CWaypointList& list);

// The bytes of a database, and back (all or nothing; false leaves list unchanged).
QByteArray EncodeWaypoints(const CWaypointList& list);
bool DecodeWaypoints(const QByteArray& data, CWaypointList& list);

// The capitals database shipped with the program ("waypoints/Worldpoints.wdb" beside it, else in
// the source resources).
QString ShippedWorldpoints();
// Copies the shipped Worldpoints.wdb into dataDir when that has none yet. The program no longer
// does (LoadWaypoints reads the shipped file in place); kept for a user who wants a copy to edit.
// True when dataDir has a Worldpoints.wdb afterwards.
bool InstallWorldpoints(const QString& dataDir, QString* error);
