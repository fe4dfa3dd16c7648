#include "waypoints/waypointdb.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <cmath>
#include <limits>

#include "platform/archive.h"
#include "platform/paths.h"

namespace {

// The fewest bytes one waypoint can take: two empty 8-bit strings, three doubles, two integers.
// A count that needs more than the file holds is refused before anything is built.
constexpr qsizetype kSmallestWaypoint = 1 + 3 * 8 + 1 + 2 * 4;

// Far beyond any real database (a hundred thousand waypoints take a few megabytes). A larger file
// is not read into memory at all; it is treated as one that cannot be opened, so it is left alone
// and never replaced.
constexpr qint64 kLargestDatabase = qint64{256} * 1024 * 1024;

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

ReadStatus ReadFileBytes(const QString& path, QByteArray& data)
{
    QFile file(path);
    if (!QFileInfo(path).isFile() || !file.open(QIODevice::ReadOnly)) return ReadStatus::CannotOpen;
    if (file.size() > kLargestDatabase) return ReadStatus::CannotOpen;
    data = file.readAll();
    if (file.error() != QFileDevice::NoError) return ReadStatus::CannotOpen;
    return ReadStatus::Ok;
}

ReadStatus ReadDatabase(const QString& path, CWaypointList& list, QByteArray& data)
{
    const ReadStatus status = ReadFileBytes(path, data);
    if (status != ReadStatus::Ok) return status;
    return DecodeWaypoints(data, list) ? ReadStatus::Ok : ReadStatus::Damaged;
}

// Keeps the damaged bytes as "<path>.damaged-YYYYMMDD-HHMMSS" (with "-2", "-3" ... when that name
// is taken), never over an earlier copy. Returns the copy's path, or an empty text when no copy
// could be made. An identical copy made before is reused.
QString CopyAside(const QString& path, const QByteArray& data)
{
    const QFileInfo info(path);
    const QDir dir = info.absoluteDir();
    const QStringList copies = dir.entryList({info.fileName() + QStringLiteral(".damaged-*")},
                                             QDir::Files | QDir::Hidden, QDir::Name);
    for (const QString& name : copies) {
        QFile copy(dir.filePath(name));
        if (copy.size() != data.size() || !copy.open(QIODevice::ReadOnly)) continue;
        if (copy.readAll() == data) return copy.fileName();
    }

    const QString stem = info.absoluteFilePath() + QStringLiteral(".damaged-") +
                         QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    for (int n = 1; n < 1000; ++n) {
        QString name = n == 1 ? stem : stem + QLatin1Char('-') + QString::number(n);
        if (QFileInfo::exists(name)) continue;
        QFile copy(name);
        // NewOnly: even a copy that appeared a moment ago is not overwritten.
        if (!copy.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
            if (QFileInfo::exists(name)) continue;
            return QString();
        }
        const bool written = copy.write(data) == data.size() && copy.flush();
        copy.close();
        if (written && copy.error() == QFileDevice::NoError) return name;
        copy.remove();
        return QString();
    }
    return QString();
}

// The text of a damaged file after trying to keep a copy of it.
QString DamageReport(const QString& path, const QByteArray& data)
{
    const QString copy = CopyAside(path, data);
    if (copy.isEmpty())
        return DamagedText(path) + QStringLiteral("\nNo copy of it could be kept; it is left as it is.");
    return DamagedText(path) + QStringLiteral("\nA copy was kept as\n%1").arg(Shown(copy));
}

} // namespace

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
    if (list.size() > std::numeric_limits<std::uint32_t>::max()) {
        if (error) *error = QStringLiteral("Unable to save\nWaypoint-Database.\nToo many waypoints.");
        return false;
    }
    QSaveFile file(path);
    // Unbuffered: the archive writes its own 4096-byte blocks, and each write then reports a
    // short write on a full disk. Through the file's own buffer a short write at the final flush
    // went unnoticed and the cut file was renamed over the database.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
        if (error) *error = UnableToOpen();
        return false;
    }
    bool written = false;
    {
        CArchiveWriter archive(file);
        WriteList(archive, list);
        written = archive.Flush();
    }
    const QString writeError = file.errorString();
    if (!written || !file.commit()) {
        if (error)
            *error = QStringLiteral("Unable to save\nWaypoint-Database.\n%1\n%2")
                         .arg(Shown(path), written ? file.errorString() : writeError);
        file.cancelWriting();
        return false;
    }
    return true;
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
            if (CopyAside(path, data).isEmpty()) {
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

CLoadResult LoadWaypoints(CWaypointList& list, const QString& dataDir)
{
    list.clear();
    const QDir dir(dataDir);
    for (const char* name : {kWaypointsFileName, kWorldpointsFileName}) {
        const QString path = dir.filePath(QString::fromLatin1(name));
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
    QSaveFile out(target);
    // Unbuffered, so that a short write shows (see WriteWaypointFile).
    if (!out.open(QIODevice::WriteOnly | QIODevice::Unbuffered) || out.write(data) != data.size() || !out.commit()) {
        if (error) *error = QStringLiteral("Unable to install\n%1\n%2").arg(Shown(target), out.errorString());
        out.cancelWriting();
        return false;
    }
    return true;
}
