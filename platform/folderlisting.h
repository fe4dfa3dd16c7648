// The files of one folder that match a pattern, as the file selector lists them: name, size and
// modification time, sorted by name as a person expects. Folders are not among them; nor are
// hidden files (names starting with '.'), which on this system are configuration, not documents.
#pragma once

#include <QDateTime>
#include <QString>

#include <cstdint>
#include <vector>

namespace platform {

struct FileRow {
    QString name;
    std::int64_t size = 0;
    QDateTime modified; // local time; invalid when the system gave none
};

// pattern: one wildcard pattern ("*.nmea", "*"), matched without regard to case as the handheld's
// file system did. A folder that cannot be read gives no rows.
std::vector<FileRow> ListFiles(const QString& folder, const QString& pattern);

// Size column: up to 1024 bytes the number itself, up to 1048576 whole kilobytes and "K", above
// that whole megabytes and "M" (a 5 GB log shows 5120M).
QString FileSizeText(std::int64_t bytes);

} // namespace platform
