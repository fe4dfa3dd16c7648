// The handheld's object archive byte format, for the waypoint and map files, so files written
// there read here and back.
//
//   count    16-bit little-endian; 65535 or more as FFFF followed by the 32-bit count
//   string   wide: FF FE FF, a length in characters, the UTF-16LE code units; the length is one
//            byte below 255, else FF and 16 bits below 65534, else FF FFFF and 32 bits.
//            8-bit strings (written by desktop builds) have the same length prefix without the
//            FF FE FF marker and one Latin-1 byte per character; they are read, never written.
//   double   8-byte IEEE, little-endian
//   int32    4 bytes, little-endian
//
// The reader trusts nothing in the data: every read checks that its bytes are there, a length
// is refused before anything is allocated when it asks for more bytes than remain, and the first
// failure sticks, so a truncated or garbage file reads as "failed", never as a crash or gigabytes.
#pragma once

#include <QByteArray>
#include <QString>
#include <cstdint>

class QIODevice;

class CArchiveWriter {
public:
    // Appends to buffer.
    explicit CArchiveWriter(QByteArray& buffer);
    // Writes through to device in blocks of 4096 bytes; Flush() (or the destructor) writes the rest.
    // Open a file Unbuffered: through a file's own buffer a short write (full disk) can go unseen.
    explicit CArchiveWriter(QIODevice& device);
    ~CArchiveWriter();
    CArchiveWriter(const CArchiveWriter&) = delete;
    CArchiveWriter& operator=(const CArchiveWriter&) = delete;

    void WriteCount(std::uint32_t count);
    void WriteString(const QString& text);
    void WriteDouble(double value);
    void WriteInt32(std::int32_t value);

    // Hands what is buffered to the device; false when any write so far failed.
    bool Flush();
    // False once a write to the device failed (sticky).
    bool Ok() const { return m_ok; }

private:
    void Put(const char* data, qsizetype size);
    void PutByte(std::uint8_t value) { Put(reinterpret_cast<const char*>(&value), 1); }
    void PutUInt16(std::uint16_t value);
    void PutUInt32(std::uint32_t value);

    QByteArray m_own;
    QByteArray& m_buffer;
    QIODevice* m_device = nullptr;
    bool m_ok = true;
};

class CArchiveReader {
public:
    explicit CArchiveReader(QByteArray data);

    // Each returns false and leaves its argument unchanged when the read fails or an earlier one
    // failed.
    bool ReadCount(std::uint32_t& count);
    bool ReadString(QString& text);
    bool ReadDouble(double& value);
    bool ReadInt32(std::int32_t& value);

    // False once any read failed (sticky).
    bool Ok() const { return m_ok; }
    qsizetype Remaining() const { return m_data.size() - m_pos; }
    bool AtEnd() const { return m_pos >= m_data.size(); }

private:
    bool Take(qsizetype size, const char*& bytes);
    bool GetByte(std::uint8_t& value);
    bool GetUInt16(std::uint16_t& value);
    bool GetUInt32(std::uint32_t& value);
    bool Fail()
    {
        m_ok = false;
        return false;
    }

    QByteArray m_data;
    qsizetype m_pos = 0;
    bool m_ok = true;
};
