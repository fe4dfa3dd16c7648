#include "platform/registrykey.h"

#include <QByteArray>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QMutexLocker>
#include <QSettings>
#include <QStandardPaths>
#include <QStringList>
#include <QVariant>

#include <unistd.h>

#include <cstring>

namespace {

QMutex g_storeMutex;
QString g_storeFile;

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

// Whether text is the whole of a store file as QSettings writes it: a line for each key beside
// the section lines in brackets, and every line ended. Another program may have added keys in
// the meantime; a cut file has fewer lines, or a last one without its end.
bool IsWholeStore(const QByteArray& text, qsizetype keys)
{
    if (!text.isEmpty() && !text.endsWith('\n')) return false;
    qsizetype lines = 0;
    for (const QByteArray& line : text.split('\n'))
        if (!line.isEmpty() && !line.startsWith('[')) ++lines;
    return lines >= keys;
}

// QSettings writes through a temporary file renamed over the old one, but Qt 6.4 renames it even
// when the last write into it fell short (a full disk, a file size limit) and reports success
// over a cut file. So the old file is kept under a second name while it writes, as a hard link
// that needs no room on a full disk, and put back when the new one is not whole.
void SyncStore(QSettings& settings)
{
    const QString path = QFileInfo(settings.fileName()).canonicalFilePath(); // empty: no file yet
    QByteArray kept;
    if (!path.isEmpty()) {
        kept = QFile::encodeName(path + QStringLiteral(".kept-%1").arg(::getpid()));
        ::unlink(kept.constData()); // left behind by a crash
        if (::link(QFile::encodeName(path).constData(), kept.constData()) != 0) kept.clear();
    }
    settings.sync();
    if (kept.isEmpty()) return;

    while (!settings.group().isEmpty()) settings.endGroup();
    QFile file(path);
    const bool whole = file.open(QIODevice::ReadOnly) && IsWholeStore(file.readAll(), settings.allKeys().size());
    file.close();
    if (!whole) ::rename(kept.constData(), QFile::encodeName(path).constData());
    // Also when the rename did nothing: both names were still the same file.
    ::unlink(kept.constData());
}

} // namespace

CRegistryKey::CRegistryKey(const QString& path, bool create)
{
    QString group;
    if (!GroupOf(path, group)) return;
    auto settings = std::make_unique<QSettings>(StoreFile(), QSettings::IniFormat);
    if (settings->status() != QSettings::NoError) return;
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

bool CRegistryKey::WriteBinary(const QString& name, const void* data, qsizetype size)
{
    if (!m_settings || size < 0 || (!data && size > 0) || name.isEmpty()) return false;
    if (!m_settings->isWritable()) return false;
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
    if (!m_settings || name.isEmpty()) return false;
    if (!m_settings->isWritable()) return false;
    // A null string would be stored as an invalid value and read back as missing.
    m_settings->setValue(name, text.isNull() ? QString(QLatin1String("")) : text);
    return true;
}

void CRegistryKey::SetStoreFile(const QString& path)
{
    QMutexLocker lock(&g_storeMutex);
    g_storeFile = path;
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
