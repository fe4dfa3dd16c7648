// Where a save of waypoints may write: a FIFO, a device and standard output are written into,
// a folder is refused, the database being exported is never overwritten, and a failed write says
// the system's reason.
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <functional>
#include <iostream>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include "exchangefiles.h"
#include "support/filesizelimit.h"
#include "waypoints/waypointdb.h"

using namespace exchangetest;

namespace {

// Lets a test loop over both writers and demand the same behaviour of each. The name goes into the
// traces and into the FIFO's file name.
struct Save {
    const char* what;
    // Saves the list to path; the message on failure.
    std::function<bool(const CWaypointList&, const QString&, QString&)> run;
};

// The export returns its outcome as an object, which is unpacked here into the shared signature,
// while the database writer fills the message through a pointer. The FIFO test compares the name
// "export" to pick the content it expects, so a renamed entry needs that check changed too.
const Save kSaves[] = {{"export",
                        [](const CWaypointList& list, const QString& path, QString& why) {
                            CExportResult result = ExportWaypoints(list, path);
                            why = result.error;
                            return result.ok;
                        }},
                       {"database", [](const CWaypointList& list, const QString& path, QString& why) {
                            return WriteWaypointFile(list, path, &why);
                        }}};

CWaypointList Two() { return {Waypoint("one", 1, 2, "first"), Waypoint("two", -3, -4)}; }

// stat follows symbolic links, so the answer is about what the path leads to. A missing path gives
// false, just as a regular file put in the FIFO's place does.
bool IsFifo(const QString& path)
{
    struct stat info {};
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 && S_ISFIFO(info.st_mode);
}
// False as well when nothing is left at the path, so a device that was removed or replaced by a
// file fails the check.
bool IsCharDevice(const QString& path)
{
    struct stat info {};
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 && S_ISCHR(info.st_mode);
}

class SaveTargets : public ExchangeTest {};

} // namespace

TEST_F(SaveTargets, AFifoIsWrittenIntoWhenSomethingReadsItAndNeverReplaced)
{
    for (const Save& save : kSaves) {
        SCOPED_TRACE(save.what);
        const QString fifo = PathOf(QStringLiteral("pipe-%1").arg(save.what));
        // mkfifo fails on a path that exists, which is why each writer gets a FIFO of its own,
        // pipe-export and pipe-database.
        ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);

        // Nobody reading: refused at once, not waited for.
        QString why;
        // A plain blocking open for writing would wait here for a reader that never comes, and the
        // test would hang instead of failing.
        EXPECT_FALSE(save.run(Two(), fifo, why));
        // The export names the cause, the database writer has one fixed message for a file it
        // cannot open; either text will do.
        EXPECT_TRUE(why.contains("Nothing is reading from it.") || why == "Unable to open\nWaypoint-Database.")
            << why.toStdString();
        EXPECT_TRUE(IsFifo(fifo));

        // A reader of the test's own: the bytes arrive through the FIFO.
        const int reader = ::open(QFile::encodeName(fifo).constData(), O_RDONLY | O_NONBLOCK);
        ASSERT_GE(reader, 0);
        // Reader and writer share this thread, so nothing drains the pipe during the save. The
        // bytes have to fit the pipe's buffer, which two waypoints do; a much longer list would
        // not.
        EXPECT_TRUE(save.run(Two(), fifo, why)) << why.toStdString();
        QByteArray got;
        char buffer[4096];
        // read gives 0 once the buffer is empty and the writer has closed its end. Were that end
        // still open, the non-blocking read would give -1, which ends the loop too.
        for (ssize_t n; (n = ::read(reader, buffer, sizeof buffer)) > 0;) got.append(buffer, n);
        ::close(reader);
        EXPECT_TRUE(IsFifo(fifo));
        // The XML is only probed for its start and one name, while the database must match the
        // encoder's output byte for byte.
        if (QByteArray(save.what) == "export")
            EXPECT_TRUE(got.startsWith("<?xml") && got.contains("<name>one</name>")) << got.toStdString();
        else
            EXPECT_EQ(got, EncodeWaypoints(Two()));
    }
}

TEST_F(SaveTargets, DevicesAreWrittenIntoAndSayWhyTheyFail)
{
    // /dev/full is there for every user; copies made with mknod only where this user may.
    QStringList full = {"/dev/full"}, null;
    const QString fullCopy = PathOf("full"), nullCopy = PathOf("null");
    // Major 1 with minor 7 and 3 are the numbers of full and null on Linux. The copies join the
    // lists only when both nodes could be made; otherwise the loop over null has nothing to run
    // on.
    if (::mknod(QFile::encodeName(fullCopy).constData(), S_IFCHR | 0600, makedev(1, 7)) == 0 &&
        ::mknod(QFile::encodeName(nullCopy).constData(), S_IFCHR | 0600, makedev(1, 3)) == 0) {
        full << fullCopy;
        null << nullCopy;
    } else {
        std::cout << "[ INFO ] no device nodes for this user; only /dev/full is tried\n";
    }
    for (const Save& save : kSaves) {
        SCOPED_TRACE(save.what);
        for (const QString& device : full) {
            QString why;
            EXPECT_FALSE(save.run(Two(), device, why));
            // Only the end is compared, since the text before the system's reason may differ
            // between the writers.
            EXPECT_TRUE(why.endsWith("No space left on device")) << why.toStdString();
            // A save that renames a temporary file over its target would leave a regular file
            // here.
            EXPECT_TRUE(IsCharDevice(device));
        }
        for (const QString& device : null) {
            QString why;
            EXPECT_TRUE(save.run(Two(), device, why)) << why.toStdString();
            EXPECT_TRUE(IsCharDevice(device));
        }
    }
}

TEST_F(SaveTargets, AFolderIsRefused)
{
    const QString folder = PathOf("folder");
    // The inner folder makes the target non-empty, and finding it again at the end shows that the
    // refused saves left the content alone.
    ASSERT_TRUE(QDir().mkpath(folder + "/inside"));
    QString why;
    CExportResult result = ExportWaypoints(Two(), folder);
    EXPECT_FALSE(result.ok);
    EXPECT_EQ(result.error, "failed to save file!\n\n" + folder + ": It is a folder.");
    EXPECT_FALSE(WriteWaypointFile(Two(), folder, &why));
    EXPECT_EQ(why, "Unable to open\nWaypoint-Database.");
    EXPECT_TRUE(QFileInfo(folder + "/inside").isDir());
}

// A short write on a full disk: Qt's own text for it is "Unknown error"; the system's reason is said.
TEST_F(SaveTargets, AFullDiskSaysTheSystemsReason)
{
    // EFBIG is what a write past the file size limit reports; the limit stands in for the full
    // disk. Taking the text from strerror keeps the comparison independent of the language.
    const QString reason = QString::fromLocal8Bit(std::strerror(EFBIG));
    CWaypointList list;
    // Each round moves the nodes of a fresh pair into the list, 200 waypoints in all, enough to
    // outgrow the limit set below.
    for (int i = 0; i < 100; ++i) list.splice(list.end(), Two());
    for (const Save& save : kSaves) {
        SCOPED_TRACE(save.what);
        const QString path = Write("old", "old contents");
        QString why;
        bool saved = false;
        {
            // The limit lives only as long as this block, so it covers the save and not the
            // checks, whose values are declared outside.
            CFileSizeLimit limit(1000); // the document is written in one piece: part of it fits
            ASSERT_TRUE(limit.Ok());
            saved = save.run(list, path, why);
        }
        EXPECT_FALSE(saved);
        EXPECT_TRUE(why.endsWith(reason)) << why.toStdString();
        EXPECT_FALSE(why.contains("Unknown error")) << why.toStdString();
        // The old file must survive whole: a save that truncated it before writing would have lost
        // it by now.
        EXPECT_EQ(ReadAll(path), "old contents");
    }
}

TEST_F(SaveTargets, AnExportOntoTheDatabaseItReadsIsRefused)
{
    const QString database = PathOf("Waypoints.wdb");
    QString why;
    ASSERT_TRUE(WriteWaypointFile(Two(), database, &why)) << why.toStdString();
    const QByteArray before = ReadAll(database);
    ASSERT_TRUE(QFile::link(database, PathOf("link.gpx")));
    // A symbolic link can be resolved to the database's path, but a hard link is an equal name of
    // the same file, so comparing paths alone would not recognise it.
    ASSERT_EQ(::link(QFile::encodeName(database).constData(), QFile::encodeName(PathOf("hard.gpx")).constData()),
              0);
    for (const QString& target : {database, PathOf("link.gpx"), PathOf("hard.gpx"), PathOf("./Waypoints.wdb")}) {
        // The last argument lists the files that must not be overwritten. The message repeats the
        // target as the caller gave it, not the path it resolves to.
        CExportResult result = ExportWaypoints(Two(), target, kExportWebAddress, {database});
        EXPECT_FALSE(result.ok) << target.toStdString();
        EXPECT_EQ(result.error,
                  "failed to save file!\n\n" + target + ": It is the waypoint database being exported.");
    }
    EXPECT_EQ(ReadAll(database), before);
    // A copy of it is another file.
    ASSERT_TRUE(QFile::copy(database, PathOf("copy.wdb")));
    // The bytes are the same but the file is not, so the refusal must go by the file's identity
    // and not by its contents.
    EXPECT_TRUE(ExportWaypoints(Two(), PathOf("copy.wdb"), kExportWebAddress, {database}).ok);
}
