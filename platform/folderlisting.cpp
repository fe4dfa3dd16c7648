/*
 * Reads one folder's matching files into rows sorted by NaturalLess, and shortens byte counts for
 * display.
 */
#include "platform/folderlisting.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>

#include "platform/naturalorder.h"

namespace platform {

std::vector<FileRow> ListFiles(const QString& folder, const QString& pattern)
{
    std::vector<FileRow> rows;
    QDir dir(folder);
    dir.setNameFilters({pattern});
    dir.setFilter(QDir::Files | QDir::NoDotAndDotDot);
    // QDir's own sorting would be wasted, as the rows are sorted below.
    dir.setSorting(QDir::Unsorted);
    const QFileInfoList entries = dir.entryInfoList();
    rows.reserve(static_cast<std::size_t>(entries.size()));
    for (const QFileInfo& entry : entries) {
        // Where a leading dot does not hide a file, QDir still returns it.
        if (entry.fileName().startsWith(QLatin1Char('.'))) continue;
        rows.push_back({entry.fileName(), entry.size(), entry.lastModified()});
    }
    std::sort(rows.begin(), rows.end(),
              [](const FileRow& a, const FileRow& b) { return NaturalLess(a.name, b.name); });
    return rows;
}

QString FileSizeText(std::int64_t bytes)
{
    constexpr std::int64_t kKilo = 1024;
    constexpr std::int64_t kMega = kKilo * kKilo;
    // The limits belong to the smaller unit and division rounds down: 1024 stays "1024", 2047
    // gives "1K", 1048576 gives "1024K" and 1048577 gives "1M".
    if (bytes <= kKilo) return QString::number(bytes);
    if (bytes <= kMega) return QString::number(bytes / kKilo) + QLatin1Char('K');
    return QString::number(bytes / kMega) + QLatin1Char('M');
}

} // namespace platform
