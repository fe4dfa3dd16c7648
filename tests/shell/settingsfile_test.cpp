// The settings file of the program as a whole: what it refuses to start with, what it mends at the
// start, and how it says that the settings could not be saved on the way out.
#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <memory>

#include "platform/registrykey.h"
#include "shell/commands.h"
#include "shell/mainframe.h"
#include "support/seams.h"

namespace {

// Waits (a bounded time, on a condition and never a clock) until ready says yes.
bool WaitFor(const std::function<bool()>& ready)
{
    QElapsedTimer clock;
    clock.start();
    while (!ready()) {
        if (clock.elapsed() > 20000) return false;
        QThread::msleep(20);
    }
    return true;
}

bool IsNode(const QString& path, mode_t kind)
{
    struct stat info {};
    return ::lstat(QFile::encodeName(path).constData(), &info) == 0 && (info.st_mode & S_IFMT) == kind;
}

void Write(const QString& path, const QByteArray& text)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(text);
}

TEST(SettingsFile, TheProgramRefusesAFifoOrADeviceAndLeavesItAsItIs)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString fifo = dir.filePath("fifo.ini");
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    // A copy of /dev/null where device nodes may be made, never the system's own.
    const QString device = dir.filePath("null.ini");
    const bool haveDevice = ::mknod(QFile::encodeName(device).constData(), S_IFCHR | 0666, makedev(1, 3)) == 0;

    struct Case {
        QString node;
        mode_t kind;
    };
    std::vector<Case> cases = {{fifo, S_IFIFO}};
    if (haveDevice)
        cases.push_back({device, S_IFCHR});
    else
        std::printf("no device node could be made here: that case was left out\n");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.node.toStdString());
        QProcess program;
        program.start(TERVION_PROGRAM, {"--settings", c.node, "--data-dir", dir.filePath("data")});
        // Reading a FIFO nobody writes would wait for ever.
        const bool finished = program.waitForFinished(20000);
        if (!finished) {
            program.kill();
            program.waitForFinished();
        }
        EXPECT_TRUE(finished);
        EXPECT_EQ(program.exitCode(), 2);
        const QString err = QString::fromLocal8Bit(program.readAllStandardError());
        EXPECT_TRUE(err.contains("cannot keep the settings in " + c.node + ": It is not a regular file"))
            << err.toStdString();
        EXPECT_TRUE(IsNode(c.node, c.kind));
    }
}

// Ends a started program as a logout would, once ready says it is up.
int EndWithSigterm(QProcess& program, const std::function<bool()>& ready, QString& err)
{
    const bool up = WaitFor([&] { return ready() || program.state() == QProcess::NotRunning; });
    if (up && program.state() == QProcess::Running) program.terminate();
    if (!program.waitForFinished(20000)) {
        program.kill();
        program.waitForFinished();
        ADD_FAILURE() << "the program did not end";
    }
    err = QString::fromLocal8Bit(program.readAllStandardError());
    return program.exitCode();
}

TEST(SettingsFile, AtStartAKilledWritesCopyIsRemovedOrPutBack)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString store = dir.filePath("Tervion.ini");
    // The old settings kept by a write that was killed after it had cut the file.
    const QString kept = store + ".kept-2147483646";
    Write(kept, "[General]\nWebAddress=https://kept.example/\n[Dashboard]\nNightMode=@ByteArray(\\x1\\0\\0\\0)\n");
    Write(store, "[General]\nWebAdd");

    QProcess program;
    program.start(TERVION_PROGRAM, {"--settings", store, "--data-dir", dir.filePath("data")});
    ASSERT_TRUE(program.waitForStarted(10000));
    QString err;
    const int exitCode = EndWithSigterm(
        program, [&] { return !QFileInfo::exists(kept); }, err);
    EXPECT_EQ(exitCode, 0) << err.toStdString();
    EXPECT_FALSE(QFileInfo::exists(kept));
    QFile file(store);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray text = file.readAll();
    EXPECT_TRUE(text.contains("WebAddress=https://kept.example/")) << text.toStdString();
    EXPECT_TRUE(text.contains("[Dashboard]")) << text.toStdString();
}

TEST(SettingsFile, AFullDiskAtExitIsSaidOnStandardError)
{
    // A disk of its own, full: a small memory file system in a mount namespace of the program's
    // own, where the system lets us make one.
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString disk = dir.filePath("disk");
    ASSERT_TRUE(QDir().mkpath(disk));
    const QString script = QStringLiteral(
        "mount -t tmpfs -o size=64k tervion \"$1\" 2>/dev/null || exit 77\n"
        "printf '[General]\\nWebAddress=https://tervion.example/\\n' > \"$1/Tervion.ini\" || exit 77\n"
        // Its going tells the test that the program is up.
        "ln \"$1/Tervion.ini\" \"$1/Tervion.ini.kept-2147483646\" || exit 77\n"
        "cat /dev/zero > \"$1/fill\" 2>/dev/null\n"
        "exec \"$0\" --settings \"$1/Tervion.ini\" --data-dir \"$2\"\n");
    QProcess probe;
    probe.start("unshare", {"-rm", "true"});
    if (!probe.waitForFinished(10000) || probe.exitStatus() != QProcess::NormalExit || probe.exitCode() != 0)
        GTEST_SKIP() << "no namespace of our own may be made here";
    QProcess program;
    program.start("unshare", {"-rm", "sh", "-c", script, TERVION_PROGRAM, disk, dir.filePath("data")});
    ASSERT_TRUE(program.waitForStarted(10000));
    // Seen through the program's own view of the files.
    const QString seen = QStringLiteral("/proc/%1/root").arg(program.processId()) + disk;
    QString err;
    const int exitCode = EndWithSigterm(
        program,
        [&] {
            return QFileInfo::exists(seen + "/fill") && !QFileInfo::exists(seen + "/Tervion.ini.kept-2147483646");
        },
        err);
    if (exitCode == 77) GTEST_SKIP() << "no file system of our own may be mounted here";
    EXPECT_EQ(exitCode, 1);
    EXPECT_TRUE(err.contains("tervion: the settings could not be saved in " + disk +
                             "/Tervion.ini: " + QString::fromLocal8Bit(std::strerror(ENOSPC))))
        << err.toStdString();
    EXPECT_FALSE(err.contains("Unknown error")) << err.toStdString();
}

TEST(SettingsFile, QuittingFromTheMenuSaysWhenTheSettingsCannotBeSaved)
{
    const QString store = CRegistryKey::StoreFile();
    struct Case {
        const char* what;
        bool folder; // the settings file has become a folder
        bool menu;   // "Quit Tervion", else the end a signal asks for
        QStringList boxes;
    };
    const Case cases[] = {
        {"menu, settings saved", false, true, {}},
        {"menu, settings lost", true, true, {"Unable to save the settings.\n" + store + "\nIt is a folder"}},
        // Nobody may be there to answer a box.
        {"signal, settings lost", true, false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CRegistryKey::SetStoreFile(store);
        QDir().rmdir(store);
        QFile::remove(store);
        Seams().Reset();
        Seams().Install();
        auto frame = std::make_unique<CMainFrame>();
        frame->show();
        if (c.folder) {
            QFile::remove(store);
            ASSERT_TRUE(QDir().mkpath(store));
        }
        if (c.menu)
            EXPECT_TRUE(frame->RunCommand(cmd::Quit));
        else
            frame->Quit();
        EXPECT_FALSE(frame->isVisible());
        EXPECT_EQ(Seams().MessageTexts(), c.boxes);
        frame.reset();
        EXPECT_EQ(CRegistryKey::WriteFailure(), c.folder ? "It is a folder" : "");
    }
}

} // namespace
