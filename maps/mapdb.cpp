/*
 * Turns the map list into one binary archive and back, and decides which file is read or may be
 * overwritten. Decoding fills a list of its own and hands it over only when every record was read,
 * so a damaged file never leaves half a catalogue behind. LoadMaps tries the user's file first and
 * the world map second; SaveMaps first reads what is already on disk, because that decides whether
 * it may be replaced. The rest finds image files for stored paths and copies shipped maps into the
 * data folder.
 */
#include "maps/mapdb.h"

#include <QDir>
#include <QFileInfo>

#include <cmath>
#include <limits>

#include "platform/archive.h"
#include "platform/paths.h"
#include "platform/safefile.h"
#include "platform/savetarget.h"

namespace {

// The fewest bytes a record can take: a point is two doubles, two integers and an empty 8-bit
// label; a map an empty point count, an empty path, two integers and an empty name. A count that
// needs more than the file holds is refused before anything is built.
constexpr qsizetype kSmallestPoint = 2 * 8 + 2 * 4 + 1;
constexpr qsizetype kSmallestMap = 2 + 1 + 2 * 4 + 1;

// Far beyond any real catalogue. A larger file is not read at all; it is treated as one that
// cannot be opened, so it is left alone and never replaced.
constexpr qint64 kLargestCatalogue = qint64{64} * 1024 * 1024;

// The two failures are kept apart because only Damaged comes with the bytes of the file, which can
// then be copied aside. After CannotOpen nothing is known about the content, so SaveMaps refuses
// to replace it.
enum class ReadStatus { Ok, CannotOpen, Damaged };

QString UnableToOpen() { return QString::fromLatin1(kUnableToOpenMapDatabase); }

QString Shown(const QString& path) { return QDir::toNativeSeparators(path); }

QString DamagedText(const QString& path)
{
    return QStringLiteral("The map database is damaged:\n%1").arg(Shown(path));
}

// Compares in 64 bits, so a huge count cannot wrap round. With 100 bytes left, 4 points of at
// least 25 bytes pass and 5 (125 bytes) do not. Passing is only a lower bound: longer strings can
// still run out of data, which the later reads report.
bool FitsCount(CArchiveReader& archive, std::uint32_t count, qsizetype smallest)
{
    return static_cast<std::uint64_t>(count) * static_cast<std::uint64_t>(smallest) <=
           static_cast<std::uint64_t>(archive.Remaining());
}

// The order of the reads is the file format, longitude before latitude, and must match WriteMap.
// The third value of the position is not stored and becomes 0.0.
bool ReadPoint(CArchiveReader& archive, CPositionPair& pair)
{
    double longitude = 0, latitude = 0;
    std::int32_t x = 0, y = 0;
    archive.ReadDouble(longitude);
    archive.ReadDouble(latitude);
    archive.ReadInt32(x);
    archive.ReadInt32(y);
    archive.ReadString(pair.m_strName);
    if (!archive.Ok()) return false;
    // Not a number the editor could have stored; every conversion of the map would go wrong.
    if (!std::isfinite(longitude) || !std::isfinite(latitude)) return false;
    pair.m_position = CPosition(longitude, latitude, 0.0);
    pair.m_point = QPoint(x, y);
    return true;
}

// On false the map may be partly filled; DecodeMaps then drops it together with the maps read
// before it.
bool ReadMap(CArchiveReader& archive, CMapInfo& map)
{
    std::uint32_t count = 0;
    if (!archive.ReadCount(count) || !FitsCount(archive, count, kSmallestPoint)) return false;
    CPositionPairList points;
    for (std::uint32_t i = 0; i < count; ++i) {
        CPositionPair pair;
        if (!ReadPoint(archive, pair)) return false;
        points.push_back(std::move(pair));
    }
    archive.ReadString(map.m_strPath);
    archive.ReadInt32(map.m_nWidth);
    archive.ReadInt32(map.m_nHeight);
    archive.ReadString(map.m_strName);
    if (!archive.Ok()) return false;
    map.SetReferencePoints(std::move(points));
    return true;
}

// A field added or moved here needs the same change in ReadMap or ReadPoint and in the smallest
// record sizes, and catalogues already saved would no longer match. The entry id is not written:
// it holds only while the program runs.
void WriteMap(CArchiveWriter& archive, const CMapInfo& map)
{
    archive.WriteCount(static_cast<std::uint32_t>(map.ReferencePoints().size()));
    for (const CPositionPair& pair : map.ReferencePoints()) {
        archive.WriteDouble(pair.m_position.m_dLongitude);
        archive.WriteDouble(pair.m_position.m_dLatitude);
        archive.WriteInt32(pair.m_point.x());
        archive.WriteInt32(pair.m_point.y());
        archive.WriteString(pair.m_strName);
    }
    archive.WriteString(map.m_strPath);
    archive.WriteInt32(map.m_nWidth);
    archive.WriteInt32(map.m_nHeight);
    archive.WriteString(map.m_strName);
}

// The bytes go back to the caller too, so that a damaged file can be copied aside exactly as it
// was judged, without a second read.
ReadStatus ReadCatalogue(const QString& path, CMapList& maps, QByteArray& data)
{
    if (!platform::ReadWholeFile(path, kLargestCatalogue, data)) return ReadStatus::CannotOpen;
    return DecodeMaps(data, maps) ? ReadStatus::Ok : ReadStatus::Damaged;
}

// The text of a damaged file after trying to keep a copy of it.
QString DamageReport(const QString& path, const QByteArray& data)
{
    const QString copy = platform::KeepDamagedCopy(path, data);
    if (copy.isEmpty())
        return DamagedText(path) + QStringLiteral("\nNo copy of it could be kept; it is left as it is.");
    return DamagedText(path) + QStringLiteral("\nA copy was kept as\n%1").arg(Shown(copy));
}

// A file that comes with the program, copied into the data folder; what names it in the message.
bool InstallShipped(const QString& source, const QString& target, const char* what, QString* error)
{
    // The source is read whole before the target is touched, so a missing shipped file leaves the
    // data folder as it was.
    QByteArray data;
    if (!platform::ReadWholeFile(source, kLargestCatalogue, data)) {
        if (error) *error = QStringLiteral("The %1 is missing:\n%2").arg(QLatin1String(what), Shown(source));
        return false;
    }
    QString reason;
    if (platform::SaveFileBytes(target, data, &reason) != platform::SaveStatus::Saved) {
        if (error) *error = QStringLiteral("Unable to install\n%1\n%2").arg(Shown(target), reason);
        return false;
    }
    return true;
}

} // namespace

QByteArray EncodeMaps(const CMapList& maps)
{
    QByteArray data;
    CArchiveWriter archive(data);
    archive.WriteCount(static_cast<std::uint32_t>(maps.size()));
    for (const CMapInfo& map : maps) WriteMap(archive, map);
    return data;
}

bool DecodeMaps(const QByteArray& data, CMapList& maps)
{
    CArchiveReader archive(data);
    std::uint32_t count = 0;
    if (!archive.ReadCount(count) || !FitsCount(archive, count, kSmallestMap)) return false;
    CMapList read;
    // The count has passed FitsCount, so the memory asked for stays in proportion to the data: a
    // wild count in a short file never gets here.
    read.reserve(count);
    for (std::uint32_t i = 0; i < count; ++i) {
        CMapInfo map;
        if (!ReadMap(archive, map)) return false;
        read.push_back(std::move(map));
    }
    maps.swap(read);
    return true;
}

// Unlike LoadMaps, this neither keeps a copy of a damaged file nor falls back to another one; on
// failure maps keeps its old content.
bool ReadMapFile(const QString& path, CMapList& maps, QString* error)
{
    QByteArray data;
    switch (ReadCatalogue(path, maps, data)) {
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

CMapLoadResult LoadMaps(CMapList& maps, const QString& dataDir, const QString& shipped)
{
    maps.clear();
    const QDir dir(dataDir);
    const QString user = dir.filePath(QString::fromLatin1(kMapInfoFileName));
    QString world = dir.filePath(QString::fromLatin1(kWorldmapFileName));
    // A world map in the data folder goes before the shipped one. inPlace records that the shipped
    // file is read where it lies, which matters for its image paths below.
    const bool inPlace = !QFileInfo::exists(world) && !shipped.isEmpty();
    if (inPlace) world = shipped;

    // What is wrong with the user's file, told together with what is shown instead.
    QString problem;
    // A missing file is no problem to report: the text stays empty and the world map loads without
    // a message.
    if (QFileInfo::exists(user)) {
        QByteArray data;
        switch (ReadCatalogue(user, maps, data)) {
        // A whole file with no maps in it counts as well: an emptied catalogue stays empty and
        // does not bring the world map back.
        case ReadStatus::Ok: return {true, QString(), user};
        case ReadStatus::CannotOpen: problem = UnableToOpen() + QLatin1Char('\n') + Shown(user); break;
        case ReadStatus::Damaged: problem = DamageReport(user, data); break;
        }
    }

    QByteArray data;
    const ReadStatus status = QFileInfo::exists(world) ? ReadCatalogue(world, maps, data) : ReadStatus::CannotOpen;
    if (status == ReadStatus::Ok) {
        // The images lie beside the shipped file, while the catalogue later resolves paths against
        // the data folder. Made absolute here, "a.png" next to /opt/maps/ becomes /opt/maps/a.png,
        // which ResolveImagePath then returns unchanged.
        if (inPlace)
            for (CMapInfo& map : maps)
                map.m_strPath = ResolveImagePath(map.m_strPath, QFileInfo(world).absolutePath());
        if (problem.isEmpty()) return {true, QString(), world};
        // Success with a text: the maps can be used, yet the user still has to hear about the file
        // that failed.
        return {true, problem + QStringLiteral("\nThe world map is shown instead."), world};
    }
    const QString worldProblem = status == ReadStatus::Damaged ? DamagedText(world) : UnableToOpen();
    if (problem.isEmpty()) return {false, worldProblem, QString()};
    // The world file cannot stand in: say what is wrong with the user's, which is what matters.
    return {false, problem, QString()};
}

bool SaveMaps(const CMapList& maps, const QString& path, QString* error)
{
    auto unableToSave = [&](const QString& reason) {
        if (error) *error = QStringLiteral("Unable to save\nMap-Database.\n%1\n%2").arg(Shown(path), reason);
        return false;
    };
    // The archive stores the count in 32 bits; a larger one would be cut by the cast in
    // EncodeMaps.
    if (maps.size() > std::numeric_limits<std::uint32_t>::max())
        return unableToSave(QStringLiteral("Too many maps."));
    const QFileInfo info(path);
    if (info.exists() && info.isFile()) {
        // Whatever is there now is the user's only catalogue: keep it unless it is whole (then
        // the new one replaces it) or safely copied aside.
        CMapList old;
        QByteArray data;
        // The old maps are decoded only for this verdict and then dropped. CannotOpen also covers
        // a file above the size limit, so such a file is never overwritten.
        switch (ReadCatalogue(path, old, data)) {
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
    QString reason;
    switch (platform::SaveFileBytes(path, EncodeMaps(maps), &reason)) {
    case platform::SaveStatus::Saved: return true;
    case platform::SaveStatus::Refused:
    case platform::SaveStatus::CannotOpen:
        if (error) *error = UnableToOpen() + QLatin1Char('\n') + Shown(path) + QLatin1Char('\n') + reason;
        return false;
    case platform::SaveStatus::NotWritten: return unableToSave(reason);
    }
    return false;
}

QString ResolveImagePath(const QString& stored, const QString& folder)
{
    if (stored.isEmpty()) return stored;
    // Only backslashes and no slash marks a path in the handheld's style. It must be told apart
    // before isAbsolutePath, which outside Windows takes such a path for a relative file name.
    const bool handheld = stored.contains(QLatin1Char('\\')) && !stored.contains(QLatin1Char('/'));
    if (!handheld)
        return QDir::isAbsolutePath(stored) ? stored : QDir::cleanPath(QDir(folder).filePath(stored));

    // The data folder is tested first, since it begins with a backslash as well and the next
    // branch would lose its subfolders. "\My Documents\Tervion\sub\a.png" gives sub/a.png,
    // "\Card\a.png" and "C:\x\a.png" give a.png, and "sub\a.png" keeps its folder.
    QString relative = stored;
    static const QString dataFolder = QStringLiteral("\\My Documents\\Tervion\\");
    if (relative.startsWith(dataFolder, Qt::CaseInsensitive))
        relative = relative.mid(dataFolder.size());
    else if (relative.startsWith(QLatin1Char('\\')) || (relative.size() > 1 && relative[1] == QLatin1Char(':')))
        relative = relative.mid(relative.lastIndexOf(QLatin1Char('\\')) + 1);
    relative.replace(QLatin1Char('\\'), QLatin1Char('/'));
    return QDir::cleanPath(QDir(folder).filePath(relative));
}

QString ShippedWorldmap()
{
    return platform::ResourceFile(QStringLiteral("maps/") + QLatin1String(kWorldmapFileName));
}

QString ShippedWorldImage()
{
    return platform::ResourceFile(QStringLiteral("maps/") + QLatin1String(kWorldImageFileName));
}

// The shipped catalogue is saved under the name of the user's own, with no test for an existing
// file, so it takes the place of the maps there. It goes first; if the image then fails, the
// catalogue is already exchanged.
bool InstallDemoMap(const QString& dataDir, QString* error)
{
    QDir().mkpath(dataDir);
    const std::pair<const char*, QString> files[] = {
        {"demo/Demomap.tdb", QString::fromLatin1(kMapInfoFileName)},
        {"demo/demomap.png", QStringLiteral("demomap.png")},
    };
    for (const auto& [shipped, name] : files) {
        if (!InstallShipped(platform::ResourceFile(QString::fromLatin1(shipped)), QDir(dataDir).filePath(name),
                            "demo map", error))
            return false;
    }
    return true;
}

bool InstallWorldmap(const QString& dataDir, QString* error)
{
    QDir().mkpath(dataDir);
    for (const QString& source : {ShippedWorldmap(), ShippedWorldImage()}) {
        const QString target = QDir(dataDir).filePath(QFileInfo(source).fileName());
        // A file already there is kept, so a second call after a failure copies only what is still
        // missing.
        if (QFileInfo::exists(target)) continue;
        if (!InstallShipped(source, target, "world map", error)) return false;
    }
    return true;
}
