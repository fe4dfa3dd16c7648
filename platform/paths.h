// Where the user's data lives.
#pragma once

#include <QString>

namespace platform {

// The data folder: --data-dir DIR, else "Tervion" in the user's documents folder. Made when
// missing (DataDir returns it all the same when that fails; opening a file there then fails).
QString DataDir();
void SetDataDir(const QString& dir);
// A file in the data folder.
QString DataFile(const QString& name);
// A file shipped with the program (relative such as "waypoints/Worldpoints.wdb"): beside the
// program when it is there, else in the source tree's resources folder (builds and tests).
QString ResourceFile(const QString& relative);

} // namespace platform
