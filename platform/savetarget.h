// What a save may do with the file it is told to write.
#pragma once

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

} // namespace platform
