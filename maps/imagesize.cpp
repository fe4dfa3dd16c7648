#include "maps/imagesize.h"

#include <QFile>
#include <QtEndian>

#include <cstdint>
#include <cstdlib>
#include <limits>

namespace {

const QString kCutShort = QStringLiteral("Its header is cut short.");

bool Fail(QString* reason, const QString& why)
{
    if (reason) *reason = why;
    return false;
}

bool Give(std::int64_t width, std::int64_t height, QSize& size, QString* reason)
{
    constexpr std::int64_t kLargest = std::numeric_limits<std::int32_t>::max();
    if (width <= 0 || height <= 0 || width > kLargest || height > kLargest)
        return Fail(reason, QStringLiteral("Its header gives no usable size."));
    size = QSize(static_cast<int>(width), static_cast<int>(height));
    return true;
}

std::uint16_t Be16(const char* p) { return qFromBigEndian<std::uint16_t>(p); }
std::uint32_t Be32(const char* p) { return qFromBigEndian<std::uint32_t>(p); }
std::uint16_t Le16(const char* p) { return qFromLittleEndian<std::uint16_t>(p); }
std::int32_t Le32(const char* p) { return qFromLittleEndian<std::int32_t>(p); }

// Walks the segments up to the first frame header, which holds the size. Segments are skipped by
// their lengths, so a large metadata block in front costs no reading.
bool JpegSize(QFile& file, QSize& size, QString* reason)
{
    qint64 pos = 2;
    // Every step moves on by at least two bytes, so this ends at the end of the file.
    while (true) {
        char marker[2];
        if (!file.seek(pos) || file.read(marker, 2) != 2) return Fail(reason, kCutShort);
        if (static_cast<std::uint8_t>(marker[0]) != 0xff)
            return Fail(reason, QStringLiteral("It is not a JPEG image this program reads."));
        const auto type = static_cast<std::uint8_t>(marker[1]);
        if (type == 0xff) { // a fill byte before the marker
            pos += 1;
            continue;
        }
        // Markers without a length: restart intervals, the temporary marker, a second start.
        if ((type >= 0xd0 && type <= 0xd8) || type == 0x01) {
            pos += 2;
            continue;
        }
        if (type == 0xd9 || type == 0xda) return Fail(reason, QStringLiteral("Its header gives no size."));
        char length[2];
        if (file.read(length, 2) != 2) return Fail(reason, kCutShort);
        const std::uint16_t segment = Be16(length);
        if (segment < 2) return Fail(reason, QStringLiteral("It is not a JPEG image this program reads."));
        const bool frame = type >= 0xc0 && type <= 0xcf && type != 0xc4 && type != 0xc8 && type != 0xcc;
        if (frame) {
            char header[5]; // precision, height, width
            if (segment < 7 || file.read(header, 5) != 5) return Fail(reason, kCutShort);
            return Give(Be16(header + 3), Be16(header + 1), size, reason);
        }
        pos += 2 + segment;
    }
}

} // namespace

bool ReadImageSize(const QString& path, QSize& size, QString* reason)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return Fail(reason, file.errorString());
    const QByteArray head = file.read(32);
    const char* p = head.constData();
    const qsizetype n = head.size();

    if (n >= 8 && head.startsWith("\x89PNG\r\n\x1a\n")) {
        // The first chunk is the header: its length, "IHDR", width and height, big-endian.
        if (n < 24) return Fail(reason, kCutShort);
        if (head.mid(12, 4) != "IHDR")
            return Fail(reason, QStringLiteral("It is not a PNG image this program reads."));
        return Give(Be32(p + 16), Be32(p + 20), size, reason);
    }
    if (n >= 6 && (head.startsWith("GIF87a") || head.startsWith("GIF89a"))) {
        // The logical screen, little-endian.
        if (n < 10) return Fail(reason, kCutShort);
        return Give(Le16(p + 6), Le16(p + 8), size, reason);
    }
    if (n >= 2 && head.startsWith("BM")) {
        if (n < 18) return Fail(reason, kCutShort);
        const std::int32_t header = Le32(p + 14);
        if (header == 12) { // the old core header: 16-bit width and height
            if (n < 22) return Fail(reason, kCutShort);
            return Give(Le16(p + 18), Le16(p + 20), size, reason);
        }
        if (header < 40 && header != 16 && header != 64)
            return Fail(reason, QStringLiteral("It is not a BMP image this program reads."));
        if (n < 26) return Fail(reason, kCutShort);
        // A negative height marks rows stored top-down.
        return Give(Le32(p + 18), std::llabs(static_cast<long long>(Le32(p + 22))), size, reason);
    }
    if (n >= 3 && static_cast<std::uint8_t>(p[0]) == 0xff && static_cast<std::uint8_t>(p[1]) == 0xd8 &&
        static_cast<std::uint8_t>(p[2]) == 0xff)
        return JpegSize(file, size, reason);
    if (file.error() != QFileDevice::NoError) return Fail(reason, file.errorString());
    return Fail(reason, QStringLiteral("It is not a PNG, JPEG, GIF or BMP image."));
}
