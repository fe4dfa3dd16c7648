#include "waypoints/exchange.h"

#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include <memory>
#include <vector>

#include "base/numtext.h"
#include "platform/savetarget.h"
#include "waypoints/importsource.h"
#include "waypoints/waypointdb.h"
#include "waypoints/xmlguard.h"

namespace {

// Real GPX and LOC files nest a handful of levels (extensions a few more). The reader itself is
// iterative, but a bound keeps a hostile file from piling up a tag stack of millions.
constexpr int kMaxDepth = 256;
// The reader is fed this much at a time, each piece checked by the guard first.
constexpr qint64 kChunk = qint64{64} * 1024;

const QString kGpx10Namespace = QStringLiteral("http://www.topografix.com/GPX/1/0");
const QString kGpx10Schema = QStringLiteral("http://www.topografix.com/GPX/1/0/gpx.xsd");
const QString kSchemaInstance = QStringLiteral("http://www.w3.org/2001/XMLSchema-instance");

QString LoadFailed(const QString& why) { return QStringLiteral("failed to load file!\n\n") + why; }

QString AtLine(const QXmlStreamReader& reader, const QString& why)
{
    return QStringLiteral("Line %1: %2").arg(reader.lineNumber()).arg(why);
}

// The "%lf" scan of an attribute; a missing attribute or one that holds no number gives 0.
double Coordinate(const QXmlStreamAttributes& attributes, QLatin1StringView name)
{
    double value = 0.0;
    QByteArray text = attributes.value(name).toUtf8();
    tervion::ScanDouble(std::string_view(text.constData(), static_cast<std::size_t>(text.size())), value);
    return value;
}

// Qt's reader refuses a UTF-8 file with a broken byte sequence, but its UTF-16 and UTF-32 decoders
// hand a lone surrogate on as if it were a character. XML has no such character, a name holding
// one shows as garbage, and the export cannot write it back: a file whose waypoint names or
// descriptions hold one is refused as a broken UTF-8 file is.
bool CorrectlyEncoded(QStringView text)
{
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t c = text[i].unicode();
        if (QChar::isHighSurrogate(c) && i + 1 < n && QChar::isLowSurrogate(text[i + 1].unicode())) {
            ++i;
            continue;
        }
        if (QChar::isSurrogate(c)) return false;
    }
    return true;
}

enum class ReadStatus { Ok, NotLoaded, WrongRoot, TooLarge };

// The database the found waypoints go into: its size without them, and the limit.
struct CRoom {
    std::size_t count = 0; // waypoints there already
    qint64 body = 0;       // their bytes, without the count
    qint64 limit = 0;

    bool Holds(std::size_t more, qint64 moreBody) const
    {
        return EncodedCountSize(count + more) + body + moreBody <= limit;
    }
};

// Collects the file's waypoints in document order; never touches the caller's list, so that a
// file that fails half-way adds nothing.
ReadStatus ReadWaypoints(QIODevice& device, WaypointFileType type, const CRoom& room,
                         std::vector<CWaypoint>& found, QString& why)
{
    const bool gpx = type == WaypointFileType::GPX;
    const QLatin1StringView rootName(gpx ? "gpx" : "loc");
    const QLatin1StringView itemName(gpx ? "wpt" : "waypoint");
    const QLatin1StringView nameName("name");
    const QLatin1StringView descName(gpx ? "desc" : "type");
    const QLatin1StringView coordName("coord");

    // Fed piece by piece, so that the guard sees every byte before the reader does.
    QXmlStreamReader reader;
    CXmlGuard guard;
    QByteArray chunk(kChunk, Qt::Uninitialized);
    bool sourceDone = false;
    qint64 foundBody = 0;
    int depth = 0;
    QString ns; // the root's namespace: only children in the same one are read

    // The waypoint being read: the first "name", the first description element and (LOC) the
    // first "coord" count; their text is all the text inside them, as a DOM's text would be.
    bool inItem = false;
    CWaypoint current;
    bool haveName = false, haveDesc = false, haveCoord = false;
    enum class Field { None, Name, Desc } field = Field::None;
    QString text;

    for (;;) {
        const QXmlStreamReader::TokenType token = reader.readNext();
        if (token == QXmlStreamReader::Invalid &&
            reader.error() == QXmlStreamReader::PrematureEndOfDocumentError && !sourceDone) {
            const qint64 got = device.read(chunk.data(), kChunk);
            if (got < 0) {
                why = device.errorString();
                return ReadStatus::NotLoaded;
            }
            if (got == 0) {
                sourceDone = true; // the reader now tells a document cut short
                continue;
            }
            if (!guard.Scan(chunk.constData(), got)) {
                why = guard.Why();
                return ReadStatus::NotLoaded;
            }
            reader.addData(QByteArray(chunk.constData(), got));
            continue;
        }
        if (token == QXmlStreamReader::Invalid || token == QXmlStreamReader::EndDocument) break;
        switch (token) {
        case QXmlStreamReader::DTD:
            // Internal entities would be expanded on every reference (the "billion laughs");
            // external ones must never be fetched. Declared attribute defaults would be added to
            // every element, past the guard's count. No waypoint file needs any of them.
            if (!reader.entityDeclarations().isEmpty() || reader.text().contains(QLatin1StringView("<!ENTITY"))) {
                why = AtLine(reader, QStringLiteral("The file declares entities; such files are not read."));
                return ReadStatus::NotLoaded;
            }
            if (reader.text().contains(QLatin1StringView("<!ATTLIST"))) {
                why = AtLine(reader, QStringLiteral("The file declares attribute lists; such files are not read."));
                return ReadStatus::NotLoaded;
            }
            break;
        case QXmlStreamReader::StartElement:
            if (++depth > kMaxDepth) {
                why = AtLine(reader,
                             QStringLiteral("Elements are nested more than %1 levels deep.").arg(kMaxDepth));
                return ReadStatus::NotLoaded;
            }
            if (depth == 1) {
                if (reader.name() != rootName) {
                    why = QStringLiteral("This is not a %1 file: its root element is <%2>, not <%3>.")
                              .arg(gpx ? QStringLiteral("GPX") : QStringLiteral("LOC"),
                                   reader.name().toString(), QString(rootName));
                    return ReadStatus::WrongRoot;
                }
                ns = reader.namespaceUri().toString();
            } else if (depth == 2) {
                if (reader.name() == itemName && reader.namespaceUri() == ns) {
                    inItem = true;
                    current = CWaypoint();
                    haveName = haveDesc = haveCoord = false;
                    if (gpx) {
                        current.m_position.m_dLatitude = Coordinate(reader.attributes(), QLatin1StringView("lat"));
                        current.m_position.m_dLongitude = Coordinate(reader.attributes(), QLatin1StringView("lon"));
                    }
                }
            } else if (depth == 3 && inItem && reader.namespaceUri() == ns) {
                if (reader.name() == nameName && !haveName) {
                    haveName = true;
                    field = Field::Name;
                    text.clear();
                } else if (reader.name() == descName && !haveDesc) {
                    haveDesc = true;
                    field = Field::Desc;
                    text.clear();
                } else if (!gpx && reader.name() == coordName && !haveCoord) {
                    haveCoord = true;
                    current.m_position.m_dLatitude = Coordinate(reader.attributes(), QLatin1StringView("lat"));
                    current.m_position.m_dLongitude = Coordinate(reader.attributes(), QLatin1StringView("lon"));
                }
            }
            break;
        case QXmlStreamReader::Characters: // CDATA sections included
            if (field != Field::None) {
                // Pieces between child elements are bounded one by one; so is their sum.
                if (text.size() + reader.text().size() > CXmlGuard::kMaxPiece) {
                    why = AtLine(reader, QStringLiteral("A name or description is longer than %1 characters.")
                                             .arg(CXmlGuard::kMaxPiece));
                    return ReadStatus::NotLoaded;
                }
                text += reader.text();
            }
            break;
        case QXmlStreamReader::EndElement:
            if (depth == 3 && field != Field::None) {
                if (!CorrectlyEncoded(text)) {
                    why = AtLine(reader, QStringLiteral("Encountered incorrectly encoded content."));
                    return ReadStatus::NotLoaded;
                }
                (field == Field::Name ? current.m_strName : current.m_strDescription) = text;
                field = Field::None;
            } else if (depth == 2 && inItem) {
                // A LOC waypoint without a position is no waypoint.
                if (gpx || haveCoord) {
                    // Stopped as soon as the database would pass its limit, so that a file of
                    // millions of waypoints costs neither the memory nor the time.
                    foundBody += EncodedSize(current);
                    if (!room.Holds(found.size() + 1, foundBody)) {
                        why = QStringLiteral("With this file the waypoint database would be larger than %1; "
                                             "nothing was imported.")
                                  .arg(LargestDatabaseText());
                        return ReadStatus::TooLarge;
                    }
                    found.push_back(current);
                }
                inItem = false;
            }
            --depth;
            break;
        default: // comments, processing instructions, unresolved entity references: nothing to read
            break;
        }
    }
    if (reader.hasError()) {
        why = AtLine(reader, reader.errorString());
        return ReadStatus::NotLoaded;
    }
    return ReadStatus::Ok;
}

// Characters that XML 1.0 cannot carry (control characters, lone surrogates, U+FFFE/U+FFFF) are
// left out, so that every name and description gives a well-formed document.
QString XmlText(const QString& text)
{
    QString out;
    out.reserve(text.size());
    const QChar* s = text.constData();
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t c = s[i].unicode();
        if (QChar::isHighSurrogate(c)) {
            if (i + 1 < n && QChar::isLowSurrogate(s[i + 1].unicode())) {
                out += s[i];
                out += s[++i];
            }
            continue;
        }
        if (QChar::isLowSurrogate(c)) continue;
        if (c < 0x20 && c != u'\t' && c != u'\n' && c != u'\r') continue;
        if (c == 0xFFFE || c == 0xFFFF) continue;
        out += s[i];
    }
    return out;
}

// A text element whose carriage returns survive: written raw, a reader would turn them into line
// feeds, so they go out as character references.
void WriteTextElement(QXmlStreamWriter& writer, const QString& name, const QString& text)
{
    writer.writeStartElement(name);
    const QStringList pieces = XmlText(text).split(u'\r');
    for (qsizetype i = 0; i < pieces.size(); ++i) {
        if (i > 0) writer.writeEntityReference(QStringLiteral("#13"));
        writer.writeCharacters(pieces[i]);
    }
    writer.writeEndElement();
}

QString Degrees(double value) { return QString::fromStdString(tervion::Format("%lf", value)); }

CExportResult ExportFailed(const QString& path, const QString& why)
{
    CExportResult result;
    result.error = QStringLiteral("failed to save file!\n\n%1: %2").arg(path, why);
    return result;
}

} // namespace

QString CImportResult::CountMessage() const
{
    return QStringLiteral("%1 waypoint(s) successfully imported.").arg(count);
}

QString CExportResult::CountMessage() const
{
    return QStringLiteral("%1 waypoints successfully exported.").arg(count);
}

CImportResult ImportWaypoints(const QString& path, WaypointFileType type, CWaypointList& list,
                              const std::atomic<bool>* cancel)
{
    std::unique_ptr<QIODevice> file;
    if (cancel)
        file = std::make_unique<CImportSource>(path, *cancel);
    else
        file = std::make_unique<QFile>(path);
    if (!file->open(QIODevice::ReadOnly)) {
        CImportResult result;
        result.error = LoadFailed(QStringLiteral("%1: %2").arg(path, file->errorString()));
        return result;
    }
    return ImportWaypoints(*file, type, list);
}

CImportResult ImportWaypoints(QIODevice& source, WaypointFileType type, CWaypointList& list)
{
    CImportResult result;
    std::vector<CWaypoint> found;
    QString why;
    CRoom room;
    room.count = list.size();
    room.body = EncodedSize(list) - EncodedCountSize(list.size());
    room.limit = LargestDatabase();
    switch (ReadWaypoints(source, type, room, found, why)) {
    case ReadStatus::NotLoaded: result.error = LoadFailed(why); return result;
    case ReadStatus::TooLarge:
    case ReadStatus::WrongRoot:
        result.error = QStringLiteral("import attempt failed!\n\n") + why;
        return result;
    case ReadStatus::Ok: break;
    }
    // Each goes to the head in file order: the file's last waypoint ends up first.
    for (const CWaypoint& waypoint : found) list.push_front(waypoint);
    result.count = static_cast<int>(found.size());
    return result;
}

CExportResult ExportWaypoints(const CWaypointList& list, const QString& path, const QString& webAddress,
                              const QStringList& databases)
{
    // By name too: a database not written yet (the data folder's Worldpoints.wdb while the shipped
    // capitals are read in place) would otherwise be taken over by the GPX.
    for (const QString& database : databases)
        if (platform::SameFile(path, database) ||
            QFileInfo(path).absoluteFilePath() == QFileInfo(database).absoluteFilePath())
            return ExportFailed(path, QStringLiteral("It is the waypoint database being exported."));
    const platform::CSaveTarget target = platform::InspectSaveTarget(path);
    if (target.mode == platform::SaveMode::Refuse) return ExportFailed(path, target.reason);

    QByteArray document;
    QXmlStreamWriter writer(&document);
    // The declaration must be the very first bytes: indentation only after it.
    writer.writeProcessingInstruction(QStringLiteral("xml"), QStringLiteral("version='1.0' encoding='UTF-8'"));
    writer.setAutoFormatting(true);
    writer.writeStartElement(QStringLiteral("gpx"));
    // Namespace declarations as plain attributes, so that they stand in this order.
    writer.writeAttribute(QStringLiteral("version"), QStringLiteral("1.0"));
    writer.writeAttribute(QStringLiteral("creator"), XmlText(QStringLiteral("Tervion 1.x - ") + webAddress));
    writer.writeAttribute(QStringLiteral("xmlns:xsi"), kSchemaInstance);
    writer.writeAttribute(QStringLiteral("xmlns"), kGpx10Namespace);
    writer.writeAttribute(QStringLiteral("xsi:schemaLocation"), kGpx10Namespace + u' ' + kGpx10Schema);
    for (const CWaypoint& waypoint : list) {
        writer.writeStartElement(QStringLiteral("wpt"));
        writer.writeAttribute(QStringLiteral("lat"), Degrees(waypoint.m_position.m_dLatitude));
        writer.writeAttribute(QStringLiteral("lon"), Degrees(waypoint.m_position.m_dLongitude));
        WriteTextElement(writer, QStringLiteral("name"), waypoint.m_strName);
        if (!waypoint.m_strDescription.isEmpty())
            WriteTextElement(writer, QStringLiteral("desc"), waypoint.m_strDescription);
        writer.writeEndElement();
    }
    writer.writeEndElement();
    writer.writeEndDocument();

    if (writer.hasError()) return ExportFailed(path, QStringLiteral("The document could not be made."));
    QString why;
    if (platform::SaveFileBytes(path, document, &why) != platform::SaveStatus::Saved)
        return ExportFailed(path, why);

    CExportResult result;
    result.ok = true;
    result.count = static_cast<int>(list.size());
    return result;
}
