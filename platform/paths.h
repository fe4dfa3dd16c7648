// Where the user's data lives, and where the program's own files are.
#pragma once

#include <QString>
#include <QStringList>

namespace platform {

// The data folder: --data-dir DIR, else "Tervion" in the user's documents folder. Made when
// missing (DataDir returns it all the same when that fails; opening a file there then fails).
QString DataDir();
void SetDataDir(const QString& dir);
// A file in the data folder.
QString DataFile(const QString& name);
// A file shipped with the program (relative such as "waypoints/Worldpoints.wdb"), the first of
// ResourcePlaces that exists. When none does, the last place, so that a message can name it.
QString ResourceFile(const QString& relative);
// Where ResourceFile looks, in order: beside the program (the build folder's copy), the installed
// share/tervion found from the program's own folder (bin/../share/tervion, wherever the tree was
// installed or copied to), then the source tree's resources (tests, and copies of the program
// that tests make).
QStringList ResourcePlaces(const QString& relative);

} // namespace platform
