// Reading the user's own files (the waypoint and map databases) so that nothing of theirs is lost:
// a file is read whole or not at all, and a damaged one is kept aside before anything replaces it.
// The save itself is SaveFileBytes (platform/savetarget.h).
#pragma once

#include <QByteArray>
#include <QString>

namespace platform {

// The whole of a regular file of at most maxSize bytes. False (data unchanged) when path is not a
// regular file, is larger, or cannot be read; such a file is someone's all the same, so callers
// neither pass over it nor replace it.
bool ReadWholeFile(const QString& path, qint64 maxSize, QByteArray& data);

// Keeps the damaged bytes of path as "<path>.damaged-YYYYMMDD-HHMMSS" (with "-2", "-3" ... when
// that name is taken), never over an earlier copy; an identical copy made before is reused, so a
// file is copied aside once however often it is met. Returns the copy's path, or an empty text
// when no copy could be made.
QString KeepDamagedCopy(const QString& path, const QByteArray& data);

} // namespace platform
