// What a save may do with the file it is told to write, and the save itself.
#pragma once

#include <QByteArray>
#include <QString>

namespace platform {

enum class SaveMode {
    Replace, // absent or a regular file: write a temporary file and rename it over
    InPlace, // a FIFO, a character device, a socket (/dev/stdout, a pipe): writing into it is the point
    Refuse,  // a folder, a block device: neither renamed over nor written into
};

struct CSaveTarget {
    SaveMode mode = SaveMode::Replace;
    QString reason; // for Refuse: why, ready for the user
};

// Follows symbolic links, as the save then writes what the link names. Never opens the file, so a
// FIFO without a reader is not waited for here.
CSaveTarget InspectSaveTarget(const QString& path);

enum class SaveStatus {
    Saved,
    Refused,    // the target is a folder or the like (InspectSaveTarget's reason)
    CannotOpen, // no temporary file could be made, or the special file could not be opened
    NotWritten, // writing or committing failed; a replaced file is as it was
};

// Writes data to path as InspectSaveTarget says: a regular file through a temporary file renamed
// over it only when every byte is written, a FIFO or device straight into it (a FIFO without a
// reader is refused rather than waited for). Unless Saved, *why holds the system's reason
// ("No space left on device"), never a bare "Unknown error".
SaveStatus SaveFileBytes(const QString& path, const QByteArray& data, QString* why);

// True when both paths name the same existing file (device and inode), links followed: an export
// onto the file it reads from would destroy it.
bool SameFile(const QString& a, const QString& b);

} // namespace platform
