// The folders of the machine as the file selector's tree shows them, read only where the user
// looks: a folder's subfolders are read when its item is first opened, never by a walk of the
// whole tree (which on Linux meets /proc, network mounts, millions of folders and link loops).
//
// Hidden folders (names starting with '.') are left out. A symbolic link to a folder is a folder
// like any other, except that a link back to the folder it sits in, or to one above it, cannot be
// opened: it has no subfolders here, so no path through the tree goes round in a circle.
#pragma once

#include <QString>

#include <cstdint>
#include <vector>

namespace platform {

class CFolderTree {
public:
    struct Folder {
        QString name;      // as listed; the root's is the label given to the tree
        QString path;      // with a leading and a trailing '/' ("/home/ann/")
        QString canonical; // where it really is, links resolved
        int parent = -1;   // -1 for the root
        bool link = false; // a symbolic link
        bool loop = false; // a link to itself or to a folder above it: never opened
        bool read = false; // its subfolders have been read
        bool hasSubfolders = false;
        std::vector<int> subfolders; // sorted by name as a person expects; valid once read
    };

    static constexpr int kRoot = 0;

    // The root stands for "/", labelled rootLabel.
    explicit CFolderTree(const QString& rootLabel);

    const Folder& At(int index) const { return m_folders[static_cast<std::size_t>(index)]; }
    int Count() const { return static_cast<int>(m_folders.size()); }

    // Reads the subfolders of a folder the first time (and tells, for each, whether it has any);
    // later calls do nothing. A folder that cannot be read has none.
    void Open(int index);

    // The folder at path (absolute), opening every folder above it; a hidden folder on the way is
    // added for this path. The deepest folder that exists when path does not.
    int Reveal(const QString& path);

    // Directory entries read so far, folders and files, for telling what opening cost.
    std::int64_t EntriesRead() const { return m_nEntriesRead; }

private:
    int Add(int parent, const QString& name, bool link, const QString& canonical);
    bool HasSubfolders(const QString& path);
    bool IsAboveOrSelf(int index, const QString& canonical) const;

    std::vector<Folder> m_folders;
    std::int64_t m_nEntriesRead = 0;
};

} // namespace platform
