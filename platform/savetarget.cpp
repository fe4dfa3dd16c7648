#include "platform/savetarget.h"

#include <QFile>

#include <sys/stat.h>

namespace platform {

CSaveTarget InspectSaveTarget(const QString& path)
{
    CSaveTarget target;
    struct stat info {};
    if (::stat(QFile::encodeName(path).constData(), &info) != 0) return target; // absent: a new file
    if (S_ISREG(info.st_mode)) return target;
    if (S_ISFIFO(info.st_mode) || S_ISCHR(info.st_mode) || S_ISSOCK(info.st_mode)) {
        target.mode = SaveMode::InPlace;
        return target;
    }
    target.mode = SaveMode::Refuse;
    target.reason = S_ISDIR(info.st_mode) ? QStringLiteral("It is a folder.") : QStringLiteral("It is not a file.");
    return target;
}

} // namespace platform
