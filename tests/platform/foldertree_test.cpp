// What the file selector reads: the natural order of names, a folder's files with their size
// texts, and the folder tree read only where it is opened, with hidden folders left out and links
// that lead back up never opened.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <algorithm>
#include <unistd.h>

#include "platform/folderlisting.h"
#include "platform/foldertree.h"
#include "platform/naturalorder.h"
#include "support/seams.h"

namespace {

using platform::CFolderTree;

void Touch(const QString& path, qint64 size = 0)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
    if (size > 0) {
        ASSERT_TRUE(file.resize(size));
    }
}

QStringList Names(const std::vector<platform::FileRow>& rows)
{
    QStringList names;
    for (const platform::FileRow& row : rows) names << row.name;
    return names;
}

QStringList Subfolders(const CFolderTree& tree, int folder)
{
    QStringList names;
    for (int sub : tree.At(folder).subfolders) names << tree.At(sub).name;
    return names;
}

int Find(const CFolderTree& tree, int folder, const QString& name)
{
    for (int sub : tree.At(folder).subfolders)
        if (tree.At(sub).name == name) return sub;
    return -1;
}

TEST(NaturalOrder, AsAPersonSortsNames)
{
    QStringList names = {"trip10.nmea",
                         "Trip2.nmea",
                         "trip1.nmea",
                         "b",
                         "A",
                         "a",
                         "trip02.nmea",
                         "x9y",
                         "x10",
                         "99999999999999999999999",
                         "100000000000000000000000",
                         "_",
                         "Zoo"};
    std::sort(names.begin(), names.end(), platform::NaturalLess);
    EXPECT_EQ(names, QStringList({"99999999999999999999999", "100000000000000000000000", "_", "A", "a", "b",
                                  "trip1.nmea", "Trip2.nmea", "trip02.nmea", "trip10.nmea", "x9y", "x10", "Zoo"}));
    // A total order: equal only when equal.
    EXPECT_EQ(platform::NaturalCompare("a", "a"), 0);
    EXPECT_NE(platform::NaturalCompare("a1", "a01"), 0);
    EXPECT_EQ(platform::NaturalCompare("a1", "a01"), -platform::NaturalCompare("a01", "a1"));
}

TEST(FolderListing, SizeTexts)
{
    const std::pair<std::int64_t, const char*> cases[] = {
        {0, "0"},
        {1024, "1024"},
        {1025, "1K"},
        {1048575, "1023K"},
        {1048576, "1024K"},
        {1048577, "1M"},
        {1073741824, "1024M"},
        {5LL * 1024 * 1024 * 1024, "5120M"}, // all 64 bits: not 1G, not 1M
    };
    for (const auto& [bytes, text] : cases) EXPECT_EQ(platform::FileSizeText(bytes), QString(text)) << bytes;
}

TEST(FolderListing, OnlyMatchingFilesSortedWithoutFolders)
{
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    Touch(root.filePath("a.nmea"), 1025);
    Touch(root.filePath("B.NMEA"));
    Touch(root.filePath("trip10.nmea"));
    Touch(root.filePath("trip9.nmea"));
    Touch(root.filePath("b.txt"));
    Touch(root.filePath(".hidden.nmea"));
    ASSERT_TRUE(QDir(root.path()).mkdir("folder.nmea"));
    ASSERT_EQ(::symlink("a.nmea", QFile::encodeName(root.filePath("link.nmea")).constData()), 0);

    const std::vector<platform::FileRow> rows = platform::ListFiles(root.path(), "*.nmea");
    EXPECT_EQ(Names(rows), QStringList({"a.nmea", "B.NMEA", "link.nmea", "trip9.nmea", "trip10.nmea"}));
    EXPECT_EQ(rows[0].size, 1025);
    EXPECT_EQ(rows[2].size, 1025); // a link shows what it leads to
    EXPECT_EQ(rows[0].modified, QFileInfo(root.filePath("a.nmea")).lastModified());
    EXPECT_EQ(Names(platform::ListFiles(root.path(), "*")).size(), 6);

    // Gone or never there: no rows, no complaint.
    EXPECT_TRUE(platform::ListFiles(root.filePath("missing"), "*").empty());
}

class FolderTree : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_root.isValid());
        QDir dir(m_root.path());
        for (const char* path : {"data/Logs/2004", "data/Maps", "data/.cache/x", ".config/tervion", "empty"})
            ASSERT_TRUE(dir.mkpath(path));
        Touch(dir.filePath("data/a.nmea"));
        // Back up to the folder it sits in, to the top, and across to a sibling.
        Link("..", "data/Logs/up");
        Link(m_root.path(), "data/top");
        Link("../data/Maps", "empty/maps");
        Link("missing", "data/broken");
    }

    void Link(const QString& target, const QString& where)
    {
        ASSERT_EQ(::symlink(QFile::encodeName(target).constData(),
                            QFile::encodeName(m_root.filePath(where)).constData()),
                  0);
    }

    QString Path(const QString& relative = QString()) const
    {
        return QDir::cleanPath(m_root.path() + "/" + relative) + "/";
    }

    QTemporaryDir m_root;
};

TEST_F(FolderTree, RevealOpensOnlyTheWayDown)
{
    CFolderTree tree("host");
    EXPECT_EQ(tree.At(CFolderTree::kRoot).name, "host");
    EXPECT_EQ(tree.At(CFolderTree::kRoot).path, "/");
    EXPECT_TRUE(tree.At(CFolderTree::kRoot).hasSubfolders);

    const int data = tree.Reveal(Path("data"));
    EXPECT_EQ(tree.At(data).path, Path("data"));
    EXPECT_FALSE(tree.At(data).read); // revealed, not opened
    const int top = tree.At(data).parent;
    EXPECT_EQ(Subfolders(tree, top), QStringList({"data", "empty"})); // no .config
    EXPECT_TRUE(tree.At(data).hasSubfolders);
    EXPECT_FALSE(tree.At(Find(tree, top, "empty")).read);
    EXPECT_TRUE(tree.At(Find(tree, top, "empty")).hasSubfolders); // a link to a folder is one

    tree.Open(data);
    // Sorted, hidden and broken links left out, a link to a folder kept.
    EXPECT_EQ(Subfolders(tree, data), QStringList({"Logs", "Maps", "top"}));
    const int logs = Find(tree, data, "Logs");
    EXPECT_EQ(tree.At(logs).path, Path("data/Logs"));
    EXPECT_FALSE(tree.At(Find(tree, data, "Maps")).hasSubfolders);

    // The deepest folder that exists, and a hidden folder when asked for by name.
    const int deepest = tree.Reveal(Path("data/Logs/2004/nothing/here"));
    EXPECT_EQ(deepest, Find(tree, logs, "2004"));
    const int hidden = tree.Reveal(Path("data/.cache/x"));
    EXPECT_EQ(tree.At(hidden).path, Path("data/.cache/x"));
    EXPECT_EQ(Subfolders(tree, data), QStringList({".cache", "Logs", "Maps", "top"}));
}

TEST_F(FolderTree, LinksBackUpAreNeverOpened)
{
    CFolderTree tree("host");
    const int logs = tree.Reveal(Path("data/Logs"));
    tree.Open(logs);
    const int up = Find(tree, logs, "up");
    ASSERT_GE(up, 0);
    EXPECT_TRUE(tree.At(up).link);
    EXPECT_TRUE(tree.At(up).loop);
    EXPECT_FALSE(tree.At(up).hasSubfolders);
    const int before = tree.Count();
    tree.Open(up);
    EXPECT_EQ(tree.Count(), before);
    EXPECT_TRUE(tree.At(up).subfolders.empty());

    const int top = Find(tree, tree.At(logs).parent, "top");
    EXPECT_TRUE(tree.At(top).loop);

    // A link across is a folder like any other, with paths through the link.
    const int maps = tree.Reveal(Path("empty/maps"));
    EXPECT_TRUE(tree.At(maps).link);
    EXPECT_FALSE(tree.At(maps).loop);
    EXPECT_EQ(tree.At(maps).path, Path("empty/maps"));
    EXPECT_EQ(tree.At(maps).canonical, QFileInfo(Path("data/Maps")).canonicalFilePath());
}

TEST_F(FolderTree, AFolderOfManyFoldersCostsNothingUntilOpened)
{
    // Fewer than a hundred thousand: making them is what takes long, and the point is the same.
    constexpr int kMany = 20000;
    QDir big(m_root.filePath("big"));
    ASSERT_TRUE(QDir(m_root.path()).mkdir("big"));
    for (int i = 0; i < kMany; ++i) ASSERT_TRUE(big.mkdir(QString::number(i)));

    CFolderTree tree("host");
    const int top = tree.Reveal(Path());
    tree.Open(top);
    const std::int64_t before = tree.EntriesRead();
    const int data = tree.Reveal(Path("data"));
    tree.Open(data);
    tree.Open(Find(tree, data, "Logs"));
    const int many = Find(tree, top, "big");
    // Its arrow is known from its first entry; its folders are not read.
    EXPECT_TRUE(tree.At(many).hasSubfolders);
    EXPECT_FALSE(tree.At(many).read);
    EXPECT_LT(tree.EntriesRead() - before, 50);

    const std::int64_t opened = tree.EntriesRead();
    tree.Open(many);
    EXPECT_EQ(tree.At(many).subfolders.size(), static_cast<std::size_t>(kMany));
    EXPECT_GE(tree.EntriesRead() - opened, kMany);
    EXPECT_EQ(tree.At(tree.At(many).subfolders[10]).name, "10");
}

TEST_F(FolderTree, AFolderThatCannotBeReadHasNoSubfolders)
{
    CFolderTree tree("host");
    const int data = tree.Reveal(Path("data"));
    tree.Open(data);
    const int maps = Find(tree, data, "Maps");
    ASSERT_TRUE(QDir(Path("data/Maps")).removeRecursively()); // gone under the tree
    tree.Open(maps);
    EXPECT_TRUE(tree.At(maps).subfolders.empty());
    EXPECT_TRUE(platform::ListFiles(Path("data/Maps"), "*").empty());

    if (::geteuid() == 0) GTEST_SKIP() << "permissions do not bite as root";
    ASSERT_TRUE(QFile::setPermissions(Path("data/Logs"), QFileDevice::Permissions()));
    const int logs = Find(tree, data, "Logs");
    tree.Open(logs);
    EXPECT_TRUE(tree.At(logs).subfolders.empty());
    EXPECT_TRUE(platform::ListFiles(Path("data/Logs"), "*").empty());
    QFile::setPermissions(Path("data/Logs"),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

} // namespace
