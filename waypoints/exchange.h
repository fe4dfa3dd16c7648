// Waypoint exchange with other programs: GPX files (read and written, GPX 1.0 on output) and LOC
// files (read only; the geocaching sites' "loc" list of "waypoint" elements).
//
// Reading is all or nothing: a file that is not well-formed XML, declares entities or attribute
// defaults, nests too deeply, passes a bound of CXmlGuard (attributes of one element, length of one
// text or tag), has the wrong root element, or would make the database larger than it may be adds
// nothing to the list. External entities are never resolved, and internal ones are never expanded.
#pragma once

#include <QString>
#include <QStringList>

#include <atomic>

#include "waypoints/waypoint.h"

class QIODevice;

enum class WaypointFileType { GPX, LOC };

struct CImportResult {
    int count = 0; // waypoints added at the head of the list
    // What the user must be told in a box with caption "ERROR" and the error icon before the count
    // message, such as "failed to load file!" with the reason and line; empty when all went well.
    QString error;

    // "%d waypoint(s) successfully imported." with the count: shown after every import, after a
    // failure too (with 0).
    QString CountMessage() const;
};

struct CExportResult {
    bool ok = false;
    int count = 0; // waypoints written: the whole list, or 0 when the file could not be written
    // Why the file could not be written (for a box with caption "ERROR"); empty when ok.
    QString error;

    // "%d waypoints successfully exported." with the count: shown only when ok, so that a failed
    // export is never reported as a success.
    QString CountMessage() const;
};

// Reads the waypoints of a GPX file ("/gpx/wpt": "name", "desc", attributes "lat" and "lon") or a
// LOC file ("/loc/waypoint": "name", "type" as the description, "coord" with "lat" and "lon") and
// adds each at the head of the list in file order, so that the file's last waypoint ends up first.
// Radius 1.0, altitude 0. The root may be in the GPX 1.0 or 1.1 namespace or in none. The list is
// a database's: when it would then encode larger than LargestDatabase(), nothing is added.
// With cancel (an import away from the window), the file is opened without waiting (a FIFO without a
// writer reads as empty) and the reading stops, adding nothing, once *cancel is true.
CImportResult ImportWaypoints(const QString& path, WaypointFileType type, CWaypointList& list,
                              const std::atomic<bool>* cancel = nullptr);
// The same from a device open for reading (a file, a buffer), read from where it stands to its
// end; the results and messages are those of the path version once its file is open.
CImportResult ImportWaypoints(QIODevice& source, WaypointFileType type, CWaypointList& list);

// The product address that the exported "creator" names when the settings hold none.
inline constexpr char kExportWebAddress[] = "https://tervion.org/";

// Writes the list, head first, as a GPX 1.0 document in UTF-8, through a temporary file that
// replaces the target only when everything was written, or straight into a FIFO or device
// (/dev/stdout); a folder is refused. databases are the files the list was read from: a target
// that is one of them (the same file, also through a link) is refused, as writing GPX there would
// destroy the list being exported. Radius and altitude are not written.
CExportResult ExportWaypoints(const CWaypointList& list, const QString& path,
                              const QString& webAddress = QString::fromLatin1(kExportWebAddress),
                              const QStringList& databases = {});
