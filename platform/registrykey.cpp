#include "platform/registrykey.h"

#include <QByteArray>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QMutexLocker>
#include <QSettings>
#include <QStandardPaths>
#include <QStringList>
#include <QVariant>

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <vector>

#include "platform/savetarget.h"

namespace {

QMutex g_storeMutex;
QString g_storeFile;
QString g_writeFailure; // the first since the store file was set

// "Software\Tervion\Dashboard" -> "Dashboard"; "Software\Tervion" -> "" (the General section).
// Nothing outside our own branch lives in this store, so any other path gives no key.
bool GroupOf(const QString& path, QString& group)
{
    QString normal = path;
    normal.replace(QLatin1Char('/'), QLatin1Char('\\'));
    const QStringList parts = normal.split(QLatin1Char('\\'), Qt::SkipEmptyParts);
    // Key names are case-blind, as they were on the handheld.
    if (parts.size() < 2 || parts[0].compare(QLatin1String("Software"), Qt::CaseInsensitive) != 0 ||
        parts[1].compare(QLatin1String("Tervion"), Qt::CaseInsensitive) != 0)
        return false;
    group = parts.mid(2).join(QLatin1Char('/'));
    return true;
}

// The lines of a store file that hold a key: all but the empty ones and the section lines.
qsizetype KeyLines(const QByteArray& text)
{
    qsizetype lines = 0;
    for (const QByteArray& line : text.split('\n'))
        if (!line.isEmpty() && !line.startsWith('[')) ++lines;
    return lines;
}

// Whether text is the whole of a store file as QSettings writes it: a line for each key beside
// the section lines in brackets, and every line ended. Another program may have added keys in
// the meantime; a cut file has fewer lines, or a last one without its end.
bool IsWholeStore(const QByteArray& text, qsizetype keys)
{
    if (!text.isEmpty() && !text.endsWith('\n')) return false;
    return KeyLines(text) >= keys;
}

QString ErrorText(int error) { return QString::fromLocal8Bit(std::strerror(error)); }

// Why a write of the store at path failed, found by trying again: the kind of file it is, then a
// file of our own beside it, opened and written with as much as the settings could need. The
// system's own word where there is one ("No space left on device"), never a guess.
QString WhyNotWritten(const QString& path, int errorSeen)
{
    QString problem = CRegistryKey::StoreFileProblem(path);
    if (!problem.isEmpty()) return problem;
    const QByteArray probe = QFile::encodeName(path + QStringLiteral(".probe-%1").arg(::getpid()));
    const int fd = ::open(probe.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) return ErrorText(errno);
    ::unlink(probe.constData()); // nothing left behind, whatever the writes do
    const qint64 size = std::max<qint64>(qint64(64) << 10, 2 * QFileInfo(path).size());
    const QByteArray block(4096, '\n');
    int error = 0;
    for (qint64 written = 0; written < size && !error;) {
        const ssize_t n = ::write(fd, block.constData(), static_cast<size_t>(block.size()));
        if (n > 0)
            written += n;
        else if (n < 0 && errno != EINTR)
            error = errno;
    }
    ::close(fd);
    if (error) return ErrorText(error);
    if (errorSeen) return ErrorText(errorSeen);
    return QStringLiteral("It could not be written whole");
}

void NoteWriteFailure(const QString& path, int errorSeen)
{
    {
        QMutexLocker lock(&g_storeMutex);
        if (!g_writeFailure.isEmpty()) return;
    }
    const QString why = WhyNotWritten(path, errorSeen);
    QMutexLocker lock(&g_storeMutex);
    if (g_writeFailure.isEmpty()) g_writeFailure = why;
}

QString ProgramOf(pid_t pid)
{
    QString target = QFile::symLinkTarget(QStringLiteral("/proc/%1/exe").arg(pid));
    // A program replaced while it runs (an update) still counts as itself.
    if (target.endsWith(QLatin1String(" (deleted)"))) target.chop(10);
    return QFileInfo(target).fileName();
}

// Whether the process named in a kept copy's name may still be writing the store: alive, not us
// (we have written nothing yet) and running this program, not another that got its number since.
bool WriterAlive(qint64 number)
{
    if (number <= 0 || number > INT_MAX) return false;
    const auto pid = static_cast<pid_t>(number);
    if (pid == ::getpid()) return false;
    if (::kill(pid, 0) != 0 && errno == ESRCH) return false;
    const QString program = ProgramOf(pid);
    return !program.isEmpty() && program == ProgramOf(::getpid());
}

QByteArray ReadAll(const QString& path, bool* ok = nullptr)
{
    QFile file(path);
    const bool opened = file.open(QIODevice::ReadOnly);
    if (ok) *ok = opened;
    return opened ? file.readAll() : QByteArray();
}

// QSettings writes through a temporary file renamed over the old one, but Qt 6.4 renames it even
// when the last write into it fell short (a full disk, a file size limit) and reports success
// over a cut file. So the old file is kept under a second name while it writes, as a hard link
// that needs no room on a full disk, and put back when the new one is not whole.
// A failure is noted for WriteFailure(): the settings of this write are lost.
void SyncStore(QSettings& settings)
{
    const QString path = QFileInfo(settings.fileName()).canonicalFilePath(); // empty: no file yet
    QByteArray kept;
    if (!path.isEmpty()) {
        kept = QFile::encodeName(path + QStringLiteral(".kept-%1").arg(::getpid()));
        ::unlink(kept.constData()); // left behind by a crash
        if (::link(QFile::encodeName(path).constData(), kept.constData()) != 0) kept.clear();
    }
    errno = 0;
    settings.sync();
    const int errorSeen = errno; // only a hint: it may come from a call that was allowed to fail
    // A FormatError only says that a line of the old file meant nothing (a hand edit).
    bool failed = settings.status() == QSettings::AccessError;

    while (!settings.group().isEmpty()) settings.endGroup();
    const qsizetype keys = settings.allKeys().size();
    bool exists = false;
    const QByteArray text = ReadAll(path.isEmpty() ? settings.fileName() : path, &exists);
    // With nothing to store there was nothing to write.
    if (exists ? !IsWholeStore(text, keys) : keys > 0) failed = true;
    if (!kept.isEmpty()) {
        if (failed) ::rename(kept.constData(), QFile::encodeName(path).constData());
        // Also when the rename did nothing: both names were still the same file.
        ::unlink(kept.constData());
    }
    if (failed) NoteWriteFailure(settings.fileName(), errorSeen);
}

} // namespace

CRegistryKey::CRegistryKey(const QString& path, bool create)
{
    QString group;
    if (!GroupOf(path, group)) return;
    const QString file = StoreFile();
    // Looked at before QSettings reads it: reading a FIFO would wait for a writer.
    if (!StoreFileProblem(file).isEmpty()) {
        m_bStoreFailed = true;
        return;
    }
    auto settings = std::make_unique<QSettings>(file, QSettings::IniFormat);
    if (settings->status() != QSettings::NoError) {
        m_bStoreFailed = true;
        return;
    }
    if (!group.isEmpty()) settings->beginGroup(group);
    // The file holds no empty sections, so a key exists exactly when something is stored below it.
    if (!create && settings->childKeys().isEmpty() && settings->childGroups().isEmpty()) return;
    m_settings = std::move(settings);
    m_group = group;
}

CRegistryKey::~CRegistryKey()
{
    // Through a temporary file renamed over the old one, so a crash or a full disk never leaves
    // half a settings file.
    if (m_settings) SyncStore(*m_settings);
}

bool CRegistryKey::ReadBinary(const QString& name, void* buffer, qsizetype& size)
{
    if (!m_settings || !buffer || size < 0 || name.isEmpty()) return false;
    const QVariant value = m_settings->value(name);
    if (value.typeId() != QMetaType::QByteArray) return false;
    const QByteArray bytes = value.toByteArray();
    if (bytes.size() > size) return false;
    if (!bytes.isEmpty()) std::memcpy(buffer, bytes.constData(), static_cast<size_t>(bytes.size()));
    size = bytes.size();
    return true;
}

bool CRegistryKey::CanWrite()
{
    if (m_settings && m_settings->isWritable()) return true;
    // A key that does not exist is no failure of the store; a store that cannot be written is.
    if (m_settings || m_bStoreFailed) NoteWriteFailure(StoreFile(), 0);
    return false;
}

bool CRegistryKey::WriteBinary(const QString& name, const void* data, qsizetype size)
{
    if (size < 0 || (!data && size > 0) || name.isEmpty()) return false;
    if (!CanWrite()) return false;
    m_settings->setValue(name, QByteArray(static_cast<const char*>(data), size));
    return true;
}

QString CRegistryKey::ReadString(const QString& name, const QString& defaultText)
{
    if (m_settings && !name.isEmpty()) {
        const QVariant value = m_settings->value(name);
        if (value.typeId() == QMetaType::QString) return value.toString();
    }
    // Missing (or not a string): the default becomes the stored value, so the next read finds it.
    WriteString(name, defaultText);
    return defaultText;
}

bool CRegistryKey::WriteString(const QString& name, const QString& text)
{
    if (name.isEmpty()) return false;
    if (!CanWrite()) return false;
    // A null string would be stored as an invalid value and read back as missing.
    m_settings->setValue(name, text.isNull() ? QString(QLatin1String("")) : text);
    return true;
}

void CRegistryKey::SetStoreFile(const QString& path)
{
    QMutexLocker lock(&g_storeMutex);
    g_storeFile = path;
    g_writeFailure.clear();
}

QString CRegistryKey::StoreFile()
{
    {
        QMutexLocker lock(&g_storeMutex);
        if (!g_storeFile.isEmpty()) return g_storeFile;
    }
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           QLatin1String("/Tervion/Tervion.ini");
}

QString CRegistryKey::StoreFileProblem(const QString& path)
{
    const platform::CSaveTarget target = platform::InspectSaveTarget(path);
    if (target.mode == platform::SaveMode::Replace) return QString();
    if (target.mode == platform::SaveMode::InPlace) return QStringLiteral("It is not a regular file");
    QString reason = target.reason;
    if (reason.endsWith(QLatin1Char('.'))) reason.chop(1);
    return reason;
}

QString CRegistryKey::WriteFailure()
{
    QMutexLocker lock(&g_storeMutex);
    return g_writeFailure;
}

void CRegistryKey::RecoverStore()
{
    const QFileInfo store(StoreFile());
    // Kept copies are made beside the file a link leads to.
    const QString path = store.exists() ? store.canonicalFilePath() : store.absoluteFilePath();
    const QFileInfo target(path);
    const QString prefix = target.fileName() + QStringLiteral(".kept-");

    struct Kept {
        QString path;
        QDateTime written;
    };
    std::vector<Kept> stale;
    const QFileInfoList entries = target.dir().entryInfoList(QDir::Files | QDir::Hidden);
    for (const QFileInfo& entry : entries) {
        const QString name = entry.fileName();
        if (!name.startsWith(prefix)) continue;
        const QString digits = name.mid(prefix.size());
        bool number = !digits.isEmpty();
        for (QChar c : digits) number = number && c >= QLatin1Char('0') && c <= QLatin1Char('9');
        if (!number || WriterAlive(digits.toLongLong())) continue;
        stale.push_back({entry.absoluteFilePath(), entry.lastModified()});
    }
    // The newest copy is the settings as they were just before the interrupted write.
    std::sort(stale.begin(), stale.end(), [](const Kept& a, const Kept& b) { return a.written > b.written; });

    const QByteArray file = QFile::encodeName(path);
    struct stat fileInfo {};
    bool exists = false;
    QByteArray current = ReadAll(path, &exists);
    for (const Kept& kept : stale) {
        const QByteArray name = QFile::encodeName(kept.path);
        struct stat keptInfo {};
        const bool same = ::stat(file.constData(), &fileInfo) == 0 && ::stat(name.constData(), &keptInfo) == 0 &&
                          fileInfo.st_dev == keptInfo.st_dev && fileInfo.st_ino == keptInfo.st_ino;
        if (!same) {
            // The store never loses keys, so a whole file has at least those of an older copy.
            const QByteArray old = ReadAll(kept.path);
            if (!(exists && IsWholeStore(current, KeyLines(old))) && IsWholeStore(old, 0) &&
                ::rename(name.constData(), file.constData()) == 0) {
                current = old;
                exists = true;
                continue;
            }
        }
        ::unlink(name.constData());
    }
}
