// Image sizes read from the headers alone, checked against what Qt's own readers decode.
#include <gtest/gtest.h>

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QImageWriter>
#include <QtEndian>

#include "maps/imagesize.h"
#include "maps/mapdb.h"
#include "platform/paths.h"

namespace {

// Paints one plain colour and lets Qt encode it in memory, so the tests need no image files of
// their own. A format that cannot be written is reported here, but the test goes on with whatever
// bytes came out. The progressive flag is set only for the JPEG case that asks for it.
QByteArray Encoded(const QSize& size, const char* format, bool progressive = false)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::darkGreen);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    writer.setProgressiveScanWrite(progressive);
    EXPECT_TRUE(writer.write(image)) << writer.errorString().toStdString();
    return bytes;
}

// Writes the bytes under the data folder and returns the path. Calls with the same name reuse one
// file: truncating drops the tail of a longer predecessor, and the file is closed on return, so a
// reader opening the path sees all the bytes.
QString Put(const QString& name, const QByteArray& bytes)
{
    QString path = platform::DataFile(name);
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
    return path;
}

// A metadata block in front of the frame header, as cameras write it.
QByteArray WithLargeMetadata(const QByteArray& jpeg)
{
    // The length is stored high byte first and counts its own two bytes but not the marker: 60000
    // is written as ea 60 and followed by 59998 zeros. Placed after the two-byte start marker, the
    // segment moves the frame header back by 60002 bytes.
    QByteArray segment("\xff\xe1", 2);
    const quint16 length = 60000;
    segment.append(static_cast<char>(length >> 8)).append(static_cast<char>(length & 0xff));
    segment.append(QByteArray(length - 2, '\x00'));
    return jpeg.left(2) + segment + jpeg.mid(2);
}

// Gives the same bytes on any host: 12 becomes 0c 00 00 00 and -9 becomes f7 ff ff ff.
QByteArray Le32(qint32 value)
{
    QByteArray bytes(4, '\0');
    qToLittleEndian(value, bytes.data());
    return bytes;
}

} // namespace

TEST(ImageSize, HeadersGiveWhatTheDecodersGive)
{
    const struct {
        const char* what;
        QByteArray bytes;
    } cases[] = {
        {"PNG", Encoded({640, 480}, "png")},
        {"PNG, one pixel", Encoded({1, 1}, "png")},
        {"JPEG", Encoded({300, 170}, "jpeg")},
        {"progressive JPEG", Encoded({257, 3}, "jpeg", true)},
        {"JPEG behind a large metadata block", WithLargeMetadata(Encoded({90, 1200}, "jpeg"))},
        {"BMP", Encoded({33, 17}, "bmp")},
        // The old core header with 16-bit sizes, and rows stored top-down (a negative height).
        {"BMP core header", QByteArray("BM") + QByteArray(12, '\0') + Le32(12) + QByteArray("\x07\x00\x05\x00", 4) +
                                QByteArray("\x01\x00\x18\x00", 4) + QByteArray(7 * 5 * 3 + 5 * 3, '\x40')},
        {"BMP stored top-down",
         [] {
             // The height sits at offset 22, after the 14-byte file header, the 4-byte header size
             // and the 4-byte width.
             QByteArray bmp = Encoded({12, 9}, "bmp");
             // The rows, flipped, read the same size; the header says so with -9.
             bmp.replace(22, 4, Le32(-9));
             return bmp;
         }()},
        {"GIF", QByteArray::fromHex("474946383961"
                                    "0a00"
                                    "0700"
                                    "800000"
                                    "000000ffffff"
                                    "2c00000000"
                                    "0a000700"
                                    "00"
                                    "0216"
                                    "8c8fa9cbed0fa39cb4da8bb3debcfb0f86e248960100"
                                    "3b")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The name has no suffix, so it tells neither reader the format.
        const QString path = Put(QStringLiteral("image"), c.bytes);
        QImageReader reader(path);
        const QImage decoded = reader.read();
        // Without a decoded image there would be no size to compare with, so a failed decode ends
        // the test here.
        ASSERT_FALSE(decoded.isNull()) << reader.errorString().toStdString();
        QSize size;
        QString reason;
        ASSERT_TRUE(ReadImageSize(path, size, &reason)) << reason.toStdString();
        EXPECT_EQ(size, decoded.size());
    }
}

TEST(ImageSize, CutHeadersAndOtherFilesAreRefusedWithAReason)
{
    // Cut anywhere, a file gives its right size or none, never a wrong one; cut before its size
    // it gives none.
    const struct {
        const char* what;
        QByteArray bytes;
        // PNG: 8 signature, 4 length, 4 type and two 4-byte sizes make 24. BMP: 14 + 4 + 4 + 4 =
        // 26. GIF: 6 + 2 + 2 = 10. A JPEG's frame header has no fixed place, so 0 sets no lower
        // bound for it.
        qsizetype sizeEnds; // the first length that holds the size
    } images[] = {
        {"PNG", Encoded({640, 480}, "png"), 24},
        {"BMP", Encoded({33, 17}, "bmp"), 26},
        {"GIF",
         QByteArray::fromHex("474946383761"
                             "0a00"
                             "0700"
                             "00"),
         10},
        {"JPEG", Encoded({300, 170}, "jpeg"), 0},
    };
    for (const auto& image : images) {
        SCOPED_TRACE(image.what);
        QSize whole;
        QString reason;
        ASSERT_TRUE(ReadImageSize(Put(QStringLiteral("whole"), image.bytes), whole, &reason));
        // Starts at the empty file and stops one byte short of the whole one; the cap of 700
        // limits how many files a long image causes to be written.
        for (qsizetype n = 0; n < std::min<qsizetype>(image.bytes.size(), 700); ++n) {
            // No image has this size, so finding it unchanged below shows that a refused file
            // leaves the caller's value alone.
            QSize size(-5, -5);
            // Text left from the previous length would otherwise pass for a reason given now.
            reason.clear();
            const bool read = ReadImageSize(Put(QStringLiteral("cut"), image.bytes.left(n)), size, &reason);
            if (read) {
                EXPECT_EQ(size, whole) << n;
                EXPECT_GE(n, image.sizeEnds) << n;
            } else {
                EXPECT_FALSE(reason.isEmpty()) << n;
                EXPECT_EQ(size, QSize(-5, -5)) << n;
            }
        }
    }

    // The reasons are compared word for word, so rewording one means changing it here too. The
    // first PNG has width 0 and height 10; the second has width 80000000 hex, 2147483648, one more
    // than an int holds. The JPEG ends right after its start marker.
    const struct {
        const char* what;
        QByteArray bytes;
        const char* reason;
    } others[] = {
        {"text", "just some text", "It is not a PNG, JPEG, GIF or BMP image."},
        {"empty", "", "It is not a PNG, JPEG, GIF or BMP image."},
        {"a PNG of no pixels", QByteArray::fromHex("89504e470d0a1a0a0000000d49484452000000000000000a"),
         "Its header gives no usable size."},
        {"a PNG wider than any pixel coordinate",
         QByteArray::fromHex("89504e470d0a1a0a0000000d494844528000000000000001"),
         "Its header gives no usable size."},
        {"a JPEG without a frame header", QByteArray::fromHex("ffd8ffd9"), "Its header gives no size."},
    };
    for (const auto& c : others) {
        QSize size;
        QString reason;
        EXPECT_FALSE(ReadImageSize(Put(QStringLiteral("other"), c.bytes), size, &reason)) << c.what;
        EXPECT_EQ(reason.toStdString(), c.reason) << c.what;
    }
    QSize size;
    QString reason;
    // For a file that cannot be opened, only the presence of a reason is checked, not its wording.
    EXPECT_FALSE(ReadImageSize(platform::DataFile(QStringLiteral("missing.png")), size, &reason));
    EXPECT_FALSE(reason.isEmpty());
}

// Ties the test to the shipped file itself: replacing it with one of other dimensions fails here
// until the expected size is changed as well.
TEST(ImageSize, TheShippedWorldImage)
{
    QSize size;
    QString reason;
    ASSERT_TRUE(ReadImageSize(ShippedWorldImage(), size, &reason)) << reason.toStdString();
    EXPECT_EQ(size, QSize(2048, 1024));
}
