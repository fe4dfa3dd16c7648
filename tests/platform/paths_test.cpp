// The data folder and the wait cursor.
#include <gtest/gtest.h>

#include <QCursor>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <optional>

#include "platform/paths.h"
#include "platform/waitcursor.h"

namespace {

// The folder is made when it is used, not just when it is set, so callers can open a file in it
// without checking first.
TEST(Paths, DataDirIsMadeWhenMissing)
{
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    // None of the three levels exists yet, so the missing parents have to be made as well. The
    // slash added below must not come back in DataDir.
    const QString dir = root.filePath("deep/er/Tervion");
    platform::SetDataDir(dir + "/");
    EXPECT_EQ(platform::DataDir(), dir);
    EXPECT_TRUE(QFileInfo(dir).isDir());
    EXPECT_EQ(platform::DataFile("Waypoints.wdb"), dir + "/Waypoints.wdb");

    // Removed while running: made again on the next use.
    ASSERT_TRUE(QDir(dir).removeRecursively());
    EXPECT_EQ(platform::DataFile("MapInfo.tdb"), dir + "/MapInfo.tdb");
    EXPECT_TRUE(QFileInfo(dir).isDir());

    // A folder that cannot be made is still named; opening a file there then fails.
    QFile blocker(root.filePath("blocker"));
    // A plain file in the place of a parent folder makes creation fail whatever the user's
    // permissions are.
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    platform::SetDataDir(root.filePath("blocker/Tervion"));
    EXPECT_EQ(platform::DataDir(), root.filePath("blocker/Tervion"));
}

TEST(Paths, DefaultDataDirIsTervionInTheDocuments)
{
    // The test main points the documents folder into a temporary one.
    platform::SetDataDir(QString());
    const QString expected = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation) + "/Tervion";
    EXPECT_EQ(platform::DataDir(), expected);
    EXPECT_TRUE(QFileInfo(expected).isDir());
    // Confirms that the redirection works, so the folder made above is not the one in the real
    // home.
    EXPECT_NE(expected, QDir::homePath() + "/Documents/Tervion");
}

// Gives nullopt when no override is set, which keeps that case apart from an override with an
// ordinary shape.
std::optional<Qt::CursorShape> Override()
{
    const QCursor* cursor = QGuiApplication::overrideCursor();
    if (!cursor) return std::nullopt;
    return cursor->shape();
}

TEST(WaitCursor, NestsAndRestoresWhatWasThere)
{
    ASSERT_EQ(Override(), std::nullopt);
    {
        CWaitCursor outer;
        EXPECT_EQ(Override(), Qt::WaitCursor);
        {
            CWaitCursor inner;
            EXPECT_EQ(Override(), Qt::WaitCursor);
        }
        // The end of the inner scope undoes only its own override; the outer one still holds.
        EXPECT_EQ(Override(), Qt::WaitCursor);
    }
    EXPECT_EQ(Override(), std::nullopt);

    // An override set by other code must come back afterwards, not be cleared along with the wait
    // cursor.
    QGuiApplication::setOverrideCursor(QCursor(Qt::CrossCursor));
    {
        CWaitCursor busy;
        EXPECT_EQ(Override(), Qt::WaitCursor);
    }
    EXPECT_EQ(Override(), Qt::CrossCursor);
    // Balances the setOverrideCursor call above; the override belongs to the whole application and
    // would otherwise outlast this test.
    QGuiApplication::restoreOverrideCursor();
    EXPECT_EQ(Override(), std::nullopt);
}

} // namespace
