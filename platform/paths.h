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

} // namespace platform
