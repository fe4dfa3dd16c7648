// The settings store: keys of typed values below "Software\Tervion", kept in one INI file.
//
// Callers keep their defaults in their own fields and pass them in; a failed read leaves the
// field as it was. Binary values keep their exact byte size, so a value larger than the caller's
// buffer is refused rather than cut.
#pragma once

#include <QString>
#include <memory>
#include <type_traits>

class QSettings;

// The program's own key; every other key lies below it.
inline constexpr char kTervionKey[] = "Software\\Tervion";

class CRegistryKey {
public:
    // path: "Software\Tervion" or one of its sub-keys ("Software\Tervion\Dashboard"; '/' works too).
    // With create the key is made when missing; without it a missing key makes every read and
    // write fail. A key exists while something is stored in or below it; paths outside
    // Software\Tervion never open. Writes reach the file when the key is destroyed.
    CRegistryKey(const QString& path, bool create);
    virtual ~CRegistryKey();
    CRegistryKey(const CRegistryKey&) = delete;
    CRegistryKey& operator=(const CRegistryKey&) = delete;

    bool IsOpen() const { return m_settings != nullptr; }

    // Reads at most size bytes into buffer; size becomes the stored size. False (buffer untouched)
    // when the value is missing, not binary, larger than size, or the key is not open.
    bool ReadBinary(const QString& name, void* buffer, qsizetype& size);
    bool WriteBinary(const QString& name, const void* data, qsizetype size);
    // The stored string; when there is none (a binary value counts as none), the default is
    // written back and returned.
    QString ReadString(const QString& name, const QString& defaultText);
    bool WriteString(const QString& name, const QString& text);

    // A field of fixed size (int, double, a flag byte): read in place, written as its bytes.
    template <typename T>
    bool Read(const QString& name, T& field)
    {
        static_assert(std::is_trivially_copyable_v<T>);
        qsizetype size = sizeof(T);
        return ReadBinary(name, &field, size);
    }
    template <typename T>
    bool Write(const QString& name, const T& field)
    {
        static_assert(std::is_trivially_copyable_v<T>);
        return WriteBinary(name, &field, sizeof(T));
    }

    // A flag held in a 4-byte integer, as every on/off setting is stored: any value but 0 is on.
    bool ReadFlag(const QString& name, bool& flag)
    {
        int value = 0;
        if (!Read(name, value)) return false;
        flag = value != 0;
        return true;
    }
    bool WriteFlag(const QString& name, bool flag) { return Write(name, static_cast<int>(flag)); }

    // The file behind every key: --settings FILE, else Tervion/Tervion.ini in the user's
    // configuration folder. Setting it forgets WriteFailure().
    static void SetStoreFile(const QString& path);
    static QString StoreFile();

    // Why path cannot hold the settings at all, ready for the user ("It is a folder"), or empty.
    // A FIFO or a device node is never taken: it would be replaced by a file at the first write,
    // or, read first, keep the program waiting for a writer.
    static QString StoreFileProblem(const QString& path);

    // Why a write since the store file was set did not reach it ("No space left on device"), or
    // empty when every one did. The first failure is kept: what it wrote is lost, whatever the
    // writes after it did.
    static QString WriteFailure();

    // At start, before any key is opened: a write that was killed leaves the old settings beside
    // the file as <file>.kept-<pid>. Those of processes that are gone (or whose number now belongs
    // to another program) are removed, and when the file itself is not whole the newest of them
    // is put back in its place first.
    static void RecoverStore();

private:
    bool CanWrite();

    std::unique_ptr<QSettings> m_settings;
    QString m_group;
    bool m_bStoreFailed = false; // the store file could not be opened: writes are lost
};
