/*
 * Writes and reads an untagged little-endian byte stream of integers, doubles, counts and
 * length-prefixed strings. The writer's typed methods all end in Put, which appends to the
 * caller's array or to an own buffer that Flush hands to a device. The reader's typed methods all
 * go through Take, which moves one position forward through an array held in memory. Since nothing
 * in the stream names a value's type, values must be read in the order and with the types they
 * were written.
 */
#include "platform/archive.h"

#include <QIODevice>
#include <QSysInfo>
#include <QtEndian>

#include <bit>

namespace {

constexpr qsizetype kBlock = 4096;

// The 16-bit length value FFFE is the wide-string marker, so the handheld writes lengths from
// 65534 up with 32 bits; 16-bit lengths up to FFFE still read after the marker.
constexpr std::uint32_t kWide16Limit = 0xfffe;

} // namespace

CArchiveWriter::CArchiveWriter(QByteArray& buffer) : m_buffer(buffer) {}

// The device must outlive the writer, because the destructor still flushes to it.
CArchiveWriter::CArchiveWriter(QIODevice& device) : m_buffer(m_own), m_device(&device)
{
    m_own.reserve(kBlock);
}

// The result is dropped here; a caller that must know whether the last bytes went out calls Flush
// first.
CArchiveWriter::~CArchiveWriter() { Flush(); }

// The block size is a threshold, not a maximum: a long string is appended whole and leaves in one
// write.
void CArchiveWriter::Put(const char* data, qsizetype size)
{
    m_buffer.append(data, size);
    if (m_device && m_buffer.size() >= kBlock) Flush();
}

void CArchiveWriter::PutUInt16(std::uint16_t value)
{
    char bytes[2];
    qToLittleEndian(value, bytes);
    Put(bytes, 2);
}

void CArchiveWriter::PutUInt32(std::uint32_t value)
{
    char bytes[4];
    qToLittleEndian(value, bytes);
    Put(bytes, 4);
}

// A short write counts as failure. After one, later bytes are discarded instead of written, so the
// device gets no data behind a gap and the buffer cannot grow.
bool CArchiveWriter::Flush()
{
    if (!m_device) return m_ok;
    if (m_ok && !m_own.isEmpty()) {
        if (m_device->write(m_own) != m_own.size()) m_ok = false;
    }
    m_own.clear();
    return m_ok;
}

// FFFF announces a 32-bit count, so 65534 takes two bytes and 65535 takes six: FF FF FF FF 00 00.
void CArchiveWriter::WriteCount(std::uint32_t count)
{
    if (count < 0xffff) {
        PutUInt16(static_cast<std::uint16_t>(count));
    } else {
        PutUInt16(0xffff);
        PutUInt32(count);
    }
}

// The length counts UTF-16 units, not bytes: "AB" becomes FF FE FF 02 41 00 42 00, and 300 units
// start with FF FE FF FF 2C 01.
void CArchiveWriter::WriteString(const QString& text)
{
    const auto length = static_cast<std::uint32_t>(text.size());
    PutByte(0xff);
    PutUInt16(0xfffe);
    if (length < 0xff) {
        PutByte(static_cast<std::uint8_t>(length));
    } else if (length < kWide16Limit) {
        PutByte(0xff);
        PutUInt16(static_cast<std::uint16_t>(length));
    } else {
        PutByte(0xff);
        PutUInt16(0xffff);
        PutUInt32(length);
    }
    if constexpr (QSysInfo::ByteOrder == QSysInfo::LittleEndian) {
        Put(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
    } else {
        for (QChar c : text) PutUInt16(c.unicode());
    }
}

void CArchiveWriter::WriteDouble(double value)
{
    char bytes[8];
    qToLittleEndian(std::bit_cast<std::uint64_t>(value), bytes);
    Put(bytes, 8);
}

void CArchiveWriter::WriteInt32(std::int32_t value) { PutUInt32(static_cast<std::uint32_t>(value)); }

CArchiveReader::CArchiveReader(QByteArray data) : m_data(std::move(data)) {}

// Comparing with what remains avoids adding an unchecked size to the position. A refused request
// leaves the position alone; the returned pointer is into m_data, not a copy.
bool CArchiveReader::Take(qsizetype size, const char*& bytes)
{
    if (!m_ok || size < 0 || size > Remaining()) return Fail();
    bytes = m_data.constData() + m_pos;
    m_pos += size;
    return true;
}

bool CArchiveReader::GetByte(std::uint8_t& value)
{
    const char* bytes = nullptr;
    if (!Take(1, bytes)) return false;
    value = static_cast<std::uint8_t>(bytes[0]);
    return true;
}

bool CArchiveReader::GetUInt16(std::uint16_t& value)
{
    const char* bytes = nullptr;
    if (!Take(2, bytes)) return false;
    value = qFromLittleEndian<std::uint16_t>(bytes);
    return true;
}

bool CArchiveReader::GetUInt32(std::uint32_t& value)
{
    const char* bytes = nullptr;
    if (!Take(4, bytes)) return false;
    value = qFromLittleEndian<std::uint32_t>(bytes);
    return true;
}

bool CArchiveReader::ReadCount(std::uint32_t& count)
{
    std::uint16_t small = 0;
    if (!GetUInt16(small)) return false;
    if (small != 0xffff) {
        count = small;
        return true;
    }
    std::uint32_t large = 0;
    if (!GetUInt32(large)) return false;
    count = large;
    return true;
}

// Also accepts strings without the marker, one Latin-1 byte per character, which WriteString does
// not produce. On failure text keeps its old value.
bool CArchiveReader::ReadString(QString& text)
{
    // The length prefix, with the wide marker FF FE FF possibly in front of it.
    bool wide = false;
    std::uint64_t length = 0;
    std::uint8_t byteLength = 0;
    if (!GetByte(byteLength)) return false;
    if (byteLength < 0xff) {
        length = byteLength;
    } else {
        std::uint16_t wordLength = 0;
        if (!GetUInt16(wordLength)) return false;
        if (wordLength == 0xfffe) {
            wide = true;
            if (!GetByte(byteLength)) return false;
            if (byteLength < 0xff) {
                length = byteLength;
                wordLength = 0;
            } else if (!GetUInt16(wordLength)) {
                return false;
            } else {
                length = wordLength;
            }
        } else {
            length = wordLength;
        }
        // Reached with or without the marker: FFFF means that the real length follows in 32 bits.
        if (wordLength == 0xffff) {
            std::uint32_t longLength = 0;
            if (!GetUInt32(longLength)) return false;
            length = longLength;
        }
    }

    // Refused before anything is allocated when the bytes are not there.
    const std::uint64_t bytesNeeded = wide ? length * 2 : length;
    // The sum is done in 64 bits because a doubled 32-bit length can exceed 32 bits.
    if (bytesNeeded > static_cast<std::uint64_t>(Remaining())) return Fail();
    const char* bytes = nullptr;
    if (!Take(static_cast<qsizetype>(bytesNeeded), bytes)) return false;
    if (!wide) {
        text = QString::fromLatin1(bytes, static_cast<qsizetype>(length));
        return true;
    }
    QString result(static_cast<qsizetype>(length), Qt::Uninitialized);
    char16_t* out = reinterpret_cast<char16_t*>(result.data());
    for (std::uint64_t i = 0; i < length; ++i) out[i] = qFromLittleEndian<char16_t>(bytes + 2 * i);
    text = std::move(result);
    return true;
}

bool CArchiveReader::ReadDouble(double& value)
{
    const char* bytes = nullptr;
    if (!Take(8, bytes)) return false;
    value = std::bit_cast<double>(qFromLittleEndian<std::uint64_t>(bytes));
    return true;
}

bool CArchiveReader::ReadInt32(std::int32_t& value)
{
    std::uint32_t raw = 0;
    if (!GetUInt32(raw)) return false;
    value = static_cast<std::int32_t>(raw);
    return true;
}
