/*
 * Keeps folders in one flat vector, where an index stands for a folder and the parent and
 * subfolders fields link them. Open reads one level and Add appends each folder found, looking
 * into it just far enough to learn whether it has subfolders. Reveal walks down a path, opening as
 * it goes and adding folders the listing left out. Folders are not removed, so an index stays
 * good, but a reference from At lasts only until the next Add.
 */
#include "platform/foldertree.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>

#include <algorithm>

#include "platform/naturalorder.h"

namespace platform {

namespace {

// Files and hidden entries are let through here and dropped by the loops below, so they still
// count in m_nEntriesRead.
constexpr QDir::Filters kEverything = QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System;

bool IsHidden(const QString& name) { return name.startsWith(QLatin1Char('.')); }

// The root already ends in '/', so "/" and "home" give "/home", while "/home" and "ann" give
// "/home/ann".
QString Join(const QString& canonical, const QString& name)
{
    return canonical.endsWith(QLatin1Char('/')) ? canonical + name : canonical + QLatin1Char('/') + name;
}

} // namespace

CFolderTree::CFolderTree(const QString& rootLabel)
{
    Folder root;
    root.name = rootLabel;
    root.path = QStringLiteral("/");
    root.canonical = QStringLiteral("/");
    m_folders.push_back(root);
    m_folders.front().hasSubfolders = HasSubfolders(root.path);
}

int CFolderTree::Add(int parent, const QString& name, bool link, const QString& canonical)
{
    Folder folder;
    folder.name = name;
    folder.path = At(parent).path + name + QLatin1Char('/');
    folder.canonical = canonical;
    folder.parent = parent;
    folder.link = link;
    // A link that leads back up the tree stays closed, so no path goes round in a circle.
    folder.loop = link && IsAboveOrSelf(parent, canonical);
    // Marked as read, a looping link makes Open return at once, so its list stays empty.
    folder.read = folder.loop;
    folder.hasSubfolders = !folder.loop && HasSubfolders(folder.path);
    m_folders.push_back(std::move(folder));
    return Count() - 1;
}

bool CFolderTree::IsAboveOrSelf(int index, const QString& canonical) const
{
    for (int i = index; i >= 0; i = At(i).parent)
        if (At(i).canonical == canonical) return true;
    return false;
}

bool CFolderTree::HasSubfolders(const QString& path)
{
    // Stops at the first subfolder: a folder of 100,000 folders costs one entry here.
    QDirIterator it(path, kEverything);
    while (it.hasNext()) {
        it.next();
        ++m_nEntriesRead;
        if (!IsHidden(it.fileName()) && it.fileInfo().isDir()) return true;
    }
    return false;
}

void CFolderTree::Open(int index)
{
    if (At(index).read) return;
    // Set before reading, so a folder that gives nothing is not tried again.
    m_folders[static_cast<std::size_t>(index)].read = true;

    struct Entry {
        QString name;
        bool link;
        QString canonical;
    };
    std::vector<Entry> entries;
    const QString parentCanonical = At(index).canonical;
    QDirIterator it(At(index).path, kEverything);
    while (it.hasNext()) {
        it.next();
        ++m_nEntriesRead;
        const QString name = it.fileName();
        if (IsHidden(name)) continue;
        const QFileInfo info = it.fileInfo();
        if (!info.isDir()) continue;
        const bool link = info.isSymLink();
        // Only a link has to be resolved through the file system; a plain folder lies directly
        // under its parent's canonical path.
        entries.push_back({name, link, link ? info.canonicalFilePath() : Join(parentCanonical, name)});
    }
    std::sort(entries.begin(), entries.end(),
              [](const Entry& a, const Entry& b) { return NaturalLess(a.name, b.name); });

    // The indices gather in a local list because Add may move m_folders; a reference to the parent
    // held across these calls would dangle.
    std::vector<int> subfolders;
    subfolders.reserve(entries.size());
    for (const Entry& entry : entries)
        subfolders.push_back(Add(index, entry.name, entry.link, entry.canonical));
    Folder& folder = m_folders[static_cast<std::size_t>(index)];
    folder.subfolders = std::move(subfolders);
    folder.hasSubfolders = !folder.subfolders.empty();
}

int CFolderTree::Reveal(const QString& path)
{
    const QStringList parts = QDir::cleanPath(path).split(QLatin1Char('/'), Qt::SkipEmptyParts);
    int index = kRoot;
    for (const QString& part : parts) {
        Open(index);
        const std::vector<int>& subfolders = At(index).subfolders;
        const auto found = std::find_if(subfolders.begin(), subfolders.end(),
                                        [&](int sub) { return At(sub).name == part; });
        if (found != subfolders.end()) {
            index = *found;
            continue;
        }
        // Hidden, or made since the folder was read.
        const QFileInfo info(At(index).path + part);
        // A looping link ends the walk here even when part exists behind it; index is then the
        // deepest folder reached.
        if (At(index).loop || !info.isDir()) break;
        const bool link = info.isSymLink();
        const int added = Add(index, part, link, link ? info.canonicalFilePath() : Join(At(index).canonical, part));
        // Fetched again, since Add may have moved the folder that subfolders refers into.
        std::vector<int>& list = m_folders[static_cast<std::size_t>(index)].subfolders;
        const auto at = std::lower_bound(list.begin(), list.end(), added,
                                         [&](int a, int b) { return NaturalLess(At(a).name, At(b).name); });
        list.insert(at, added);
        m_folders[static_cast<std::size_t>(index)].hasSubfolders = true;
        index = added;
    }
    return index;
}

} // namespace platform
