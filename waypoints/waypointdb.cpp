#include "waypoints/waypointdb.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include <algorithm>
#include <cmath>

#include "platform/archive.h"
#include "platform/paths.h"
#include "platform/safefile.h"
#include "platform/savetarget.h"

namespace {

// The fewest bytes one waypoint can take: two empty 8-bit strings, three doubles, two integers.
// A count that needs more than the file holds is refused before anything is built.
constexpr qsizetype kSmallestWaypoint = 1 + 3 * 8 + 1 + 2 * 4;

// A lower limit set by a test; 0 for the default.
qint64 g_nLargestDatabase = 0;

// An archive string of n UTF-16 units: the wide marker, the length prefix, the units.
qint64 EncodedStringSize(qsizetype n)
{
    const qint64 prefix = n < 255 ? 1 : n < 65534 ? 3 : 7;
    return 3 + prefix + 2 * qint64{n};
}

enum class ReadStatus { Ok, CannotOpen, Damaged };

QString UnableToOpen() { return QString::fromLatin1(kUnableToOpenDatabase); }

QString Shown(const QString& path) { return QDir::toNativeSeparators(path); }

QString DamagedText(const QString& path)
{
    return QStringLiteral("The waypoint database is damaged:\n%1").arg(Shown(path));
}

bool ReadWaypoint(CArchiveReader& archive, CWaypoint& waypoint)
{
    double longitude = 0, latitude = 0, radius = 0;
    archive.ReadString(waypoint.m_strName);
    archive.ReadDouble(longitude);
    archive.ReadDouble(latitude);
    archive.ReadDouble(radius);
    archive.ReadString(waypoint.m_strDescription);
    archive.ReadInt32(waypoint.m_nReserved1);
    archive.ReadInt32(waypoint.m_nReserved2);
    if (!archive.Ok()) return false;
    // Not a number the editor could have stored; a map or a distance would go wrong with it.
    if (!std::isfinite(longitude) || !std::isfinite(latitude) || !std::isfinite(radius)) return false;
    waypoint.m_position = CPosition(longitude, latitude, 0.0);
    waypoint.m_dRadius = radius;
    return true;
}

void WriteWaypoint(CArchiveWriter& archive, const CWaypoint& waypoint)
{
    archive.WriteString(waypoint.m_strName);
    archive.WriteDouble(waypoint.m_position.m_dLongitude);
    archive.WriteDouble(waypoint.m_position.m_dLatitude);
    archive.WriteDouble(waypoint.m_dRadius);
    archive.WriteString(waypoint.m_strDescription);
    archive.WriteInt32(waypoint.m_nReserved1);
    archive.WriteInt32(waypoint.m_nReserved2);
}

void WriteList(CArchiveWriter& archive, const CWaypointList& list)
{
    archive.WriteCount(static_cast<std::uint32_t>(list.size()));
    for (const CWaypoint& waypoint : list) WriteWaypoint(archive, waypoint);
}

ReadStatus ReadDatabase(const QString& path, CWaypointList& list, QByteArray& data)
{
    // Larger than any save writes: not read into memory at all, and treated as one that cannot be
    // opened, so it is left alone and never replaced.
    if (!platform::ReadWholeFile(path, LargestDatabase(), data)) return ReadStatus::CannotOpen;
    return DecodeWaypoints(data, list) ? ReadStatus::Ok : ReadStatus::Damaged;
}

// The text of a damaged file after trying to keep a copy of it.
QString DamageReport(const QString& path, const QByteArray& data)
{
    const QString copy = platform::KeepDamagedCopy(path, data);
    if (copy.isEmpty())
        return DamagedText(path) + QStringLiteral("\nNo copy of it could be kept; it is left as it is.");
    return DamagedText(path) + QStringLiteral("\nA copy was kept as\n%1").arg(Shown(copy));
}

} // namespace

qint64 LargestDatabase() { return g_nLargestDatabase > 0 ? g_nLargestDatabase : kLargestDatabase; }

void SetLargestDatabase(qint64 bytes) { g_nLargestDatabase = std::clamp<qint64>(bytes, 0, kLargestDatabase); }

QString LargestDatabaseText()
{
    constexpr qint64 kMiB = qint64{1024} * 1024;
    const qint64 limit = LargestDatabase();
    if (limit % kMiB == 0) return QStringLiteral("%1 MiB").arg(limit / kMiB);
    return QStringLiteral("%1 bytes").arg(limit);
}

qint64 EncodedCountSize(std::size_t n) { return n < 65535 ? 2 : 6; }

qint64 EncodedSize(const CWaypoint& waypoint)
{
    // Name, three doubles, description, two 32-bit integers.
    return EncodedStringSize(waypoint.m_strName.size()) + qint64{24} +
           EncodedStringSize(waypoint.m_strDescription.size()) + qint64{8};
}

qint64 EncodedSize(const CWaypointList& list)
{
    qint64 size = EncodedCountSize(list.size());
    for (const CWaypoint& waypoint : list) size += EncodedSize(waypoint);
    return size;
}

QByteArray EncodeWaypoints(const CWaypointList& list)
{
    QByteArray data;
    CArchiveWriter archive(data);
    WriteList(archive, list);
    return data;
}

bool DecodeWaypoints(const QByteArray& data, CWaypointList& list)
{
    CArchiveReader archive(data);
    std::uint32_t count = 0;
    if (!archive.ReadCount(count)) return false;
    if (static_cast<std::uint64_t>(count) * kSmallestWaypoint > static_cast<std::uint64_t>(archive.Remaining()))
        return false;
    CWaypointList read;
    for (std::uint32_t i = 0; i < count; ++i) {
        CWaypoint waypoint;
        if (!ReadWaypoint(archive, waypoint)) return false;
        // The list keeps file order; the copy drops the reserved fields, as every list element does.
        read.push_back(waypoint);
    }
    list.swap(read);
    return true;
}

bool ReadWaypointFile(const QString& path, CWaypointList& list, QString* error)
{
    QByteArray data;
    switch (ReadDatabase(path, list, data)) {
    case ReadStatus::Ok: return true;
    case ReadStatus::CannotOpen:
        if (error) *error = UnableToOpen();
        return false;
    case ReadStatus::Damaged:
        if (error) *error = DamagedText(path);
        return false;
    }
    return false;
}

bool WriteWaypointFile(const CWaypointList& list, const QString& path, QString* error)
{
    // Checked before a byte is encoded; the count always fits below the size limit.
    if (EncodedSize(list) > LargestDatabase()) {
        if (error)
            *error = QStringLiteral("Unable to save\nWaypoint-Database.\nThe waypoints would take more than %1.")
                         .arg(LargestDatabaseText());
        return false;
    }
    QString why;
    switch (platform::SaveFileBytes(path, EncodeWaypoints(list), &why)) {
    case platform::SaveStatus::Saved: return true;
    case platform::SaveStatus::Refused:
    case platform::SaveStatus::CannotOpen:
        if (error) *error = UnableToOpen();
        return false;
    case platform::SaveStatus::NotWritten:
        if (error) *error = QStringLiteral("Unable to save\nWaypoint-Database.\n%1\n%2").arg(Shown(path), why);
        return false;
    }
    return false;
}

bool SaveWaypoints(const CWaypointList& list, const QString& path, QString* error)
{
    if (QFileInfo::exists(path)) {
        // Whatever is there now is the user's only database: keep it unless it is whole (then the
        // new list replaces it) or safely copied aside.
        CWaypointList old;
        QByteArray data;
        switch (ReadDatabase(path, old, data)) {
        case ReadStatus::Ok: break;
        case ReadStatus::CannotOpen:
            if (error) *error = UnableToOpen();
            return false;
        case ReadStatus::Damaged:
            if (platform::KeepDamagedCopy(path, data).isEmpty()) {
                if (error)
                    *error = DamagedText(path) +
                             QStringLiteral("\nNo copy of it could be kept, so it was not replaced.");
                return false;
            }
            break;
        }
    }
    return WriteWaypointFile(list, path, error);
}

CLoadResult LoadWaypoints(CWaypointList& list, const QString& dataDir, const QString& shipped)
{
    list.clear();
    const QDir dir(dataDir);
    QStringList paths = {dir.filePath(QString::fromLatin1(kWaypointsFileName)),
                         dir.filePath(QString::fromLatin1(kWorldpointsFileName))};
    if (!shipped.isEmpty()) paths << shipped;
    for (const QString& path : paths) {
        if (!QFileInfo::exists(path)) continue;
        QByteArray data;
        switch (ReadDatabase(path, list, data)) {
        case ReadStatus::Ok: return {true, QString(), path};
        // A file that is there but cannot be read is still someone's database: not passed over.
        case ReadStatus::CannotOpen: return {false, UnableToOpen(), QString()};
        case ReadStatus::Damaged:
            return {false, DamageReport(path, data) + QStringLiteral("\nThe waypoint list starts empty."),
                    QString()};
        }
    }
    return {false, UnableToOpen(), QString()};
}

QString ShippedWorldpoints()
{
    return platform::ResourceFile(QStringLiteral("waypoints/") + QLatin1String(kWorldpointsFileName));
}

bool InstallWorldpoints(const QString& dataDir, QString* error)
{
    const QString target = QDir(dataDir).filePath(QString::fromLatin1(kWorldpointsFileName));
    if (QFileInfo::exists(target)) return true;
    const QString source = ShippedWorldpoints();
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly)) {
        if (error) *error = QStringLiteral("The world database is missing:\n%1").arg(Shown(source));
        return false;
    }
    const QByteArray data = in.readAll();
    QDir().mkpath(dataDir);
    QString why;
    if (platform::SaveFileBytes(target, data, &why) != platform::SaveStatus::Saved) {
        if (error) *error = QStringLiteral("Unable to install\n%1\n%2").arg(Shown(target), why);
        return false;
    }
    return true;
}
