// Start-up: the command line, and the signals that end the program as "Quit Tervion" does.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <csignal>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>

#include "shell/commandline.h"
#include "shell/signalwatcher.h"
#include "support/faketime.h"

namespace {

// What the kernel says of a running process: a line of /proc/PID/status, or whether one of its
// threads bears a name.
QByteArray StatusField(qint64 pid, const QByteArray& field)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly)) return {};
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith(field + ':')) return line.mid(field.size() + 1).trimmed();
    return {};
}

bool HasSignalHandler(qint64 pid, int number)
{
    bool ok = false;
    const qulonglong mask = StatusField(pid, "SigCgt").toULongLong(&ok, 16);
    return ok && (mask >> (number - 1) & 1) != 0;
}

bool HasThreadNamed(qint64 pid, const QByteArray& name)
{
    const QString tasks = QStringLiteral("/proc/%1/task").arg(pid);
    for (const QString& task : QDir(tasks).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile comm(tasks + QLatin1Char('/') + task + QStringLiteral("/comm"));
        if (comm.open(QIODevice::ReadOnly) && comm.readAll().trimmed() == name) return true;
    }
    return false;
}

// Waits for the program to end by itself; a program that hangs is killed (it is ours) and the
// test fails.
void ExpectCleanExit(QProcess& program, const char* what)
{
    if (!program.waitForFinished(30000)) {
        ADD_FAILURE() << what << ": the program did not end";
        program.kill();
        program.waitForFinished(10000);
        return;
    }
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit) << what << ": ended by a signal";
    EXPECT_EQ(program.exitCode(), 0) << what << ": " << program.readAllStandardError().toStdString();
}

TEST(CommandLine, ReadsItsOptions)
{
    QString error;
    auto line = CCommandLine::Parse(
        {"--settings", "/tmp/a.ini", "--data-dir=/tmp/d", "--scale", "3", "--demo", "--fullscreen"}, error);
    ASSERT_TRUE(line) << error.toStdString();
    EXPECT_EQ(line->settingsFile, "/tmp/a.ini");
    EXPECT_EQ(line->dataDir, "/tmp/d");
    EXPECT_EQ(line->scale, 3);
    EXPECT_TRUE(line->demo);
    EXPECT_TRUE(line->fullScreen);

    auto plain = CCommandLine::Parse({}, error);
    ASSERT_TRUE(plain);
    EXPECT_EQ(plain->scale, 1);
    EXPECT_FALSE(plain->demo);
    EXPECT_FALSE(plain->fullScreen);
}

TEST(CommandLine, RefusesWhatItDoesNotKnow)
{
    const QStringList bad[] = {{"--scale"},      {"--scale", "0"}, {"--scale", "1.5"}, {"--scale", "9"},
                               {"--scale", "x"}, {"--settings"},   {"--data-dir="},    {"--bogus"},
                               {"file.nmea"},    {"--demo=yes"},   {"--fullscreen=1"}};
    for (const QStringList& args : bad) {
        QString error;
        EXPECT_FALSE(CCommandLine::Parse(args, error)) << args.join(' ').toStdString();
        EXPECT_FALSE(error.isEmpty());
    }
}

TEST(CommandLine, TheProgramExitsWithTwoOnBadArguments)
{
    QProcess program;
    program.start(TERVION_PROGRAM, {"--scale", "zero"});
    ASSERT_TRUE(program.waitForFinished(10000));
    EXPECT_EQ(program.exitCode(), 2);
    QString err = QString::fromLocal8Bit(program.readAllStandardError());
    EXPECT_TRUE(err.contains("usage: tervion")) << err.toStdString();
}

TEST(SignalWatcher, TermAndIntArriveAsQtSignals)
{
    CSignalWatcher watcher;
    QList<int> seen;
    QObject::connect(&watcher, &CSignalWatcher::Terminate, [&seen](int n) { seen << n; });
    for (int number : {SIGTERM, SIGINT}) {
        std::raise(number);
        QElapsedTimer clock;
        clock.start();
        while (!seen.contains(number) && clock.elapsed() < 5000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        EXPECT_TRUE(seen.contains(number)) << number;
    }
}

// A replay that never delivers a line (a FIFO nobody writes into, a device of zeros) runs while the
// program is asked to end: it ends as "Quit" does. The demo trip is the one replay the program
// starts by itself, so the program runs from a copy whose trip is such a source.
TEST(SignalWatcher, TermAndIntEndTheProgramDuringAnEndlessReplay)
{
    struct Case {
        const char* source;
        int signal;
        bool fullScreen; // the kiosk's start
    };
    for (const Case c :
         {Case{"/dev/zero", SIGTERM, false}, Case{"fifo", SIGINT, false}, Case{"fifo", SIGTERM, true}}) {
        SCOPED_TRACE(std::string(c.source) + " " + std::to_string(c.signal));
        QTemporaryDir dir;
        const QString program = dir.filePath(QStringLiteral("tervion"));
        ASSERT_TRUE(QFile::copy(QStringLiteral(TERVION_PROGRAM), program));
        ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("demo")));
        const QByteArray trip = QFile::encodeName(dir.filePath(QStringLiteral("demo/trip.nmea")));
        if (std::string(c.source) == "fifo")
            ASSERT_EQ(::mkfifo(trip.constData(), 0600), 0);
        else
            ASSERT_EQ(::symlink(c.source, trip.constData()), 0);

        QProcess tervion;
        QStringList args = {QStringLiteral("--demo")};
        if (c.fullScreen) args << QStringLiteral("--fullscreen");
        tervion.start(program, args);
        ASSERT_TRUE(tervion.waitForStarted(10000));
        const qint64 pid = tervion.processId();
        // The reader thread runs once the replay has started.
        const bool replaying = ProcessEventsUntil([&] { return HasThreadNamed(pid, "reader"); }, 30000);
        EXPECT_TRUE(replaying) << "the replay did not start";
        if (replaying)
            ::kill(static_cast<pid_t>(pid), c.signal);
        else
            tervion.kill();
        ExpectCleanExit(tervion, c.source);
    }
}

// A write past the file-size limit (ulimit -f) fails with EFBIG instead of killing the program:
// the signal the kernel sends with it is ignored, and what can be saved is saved.
TEST(SignalWatcher, AFileSizeLimitDoesNotEndTheProgram)
{
    QTemporaryDir dir;
    const QString settings = dir.filePath(QStringLiteral("Tervion.ini"));
    const QStringList args = {QStringLiteral("--settings"), settings, QStringLiteral("--data-dir"),
                              dir.filePath(QStringLiteral("data"))};
    auto start = [&](QProcess& tervion, rlim_t limit) {
        // Inherited by the program, and the signal left at its default as in a user's shell.
        tervion.setChildProcessModifier([limit] {
            struct rlimit small {};
            ::getrlimit(RLIMIT_FSIZE, &small);
            small.rlim_cur = limit;
            ::setrlimit(RLIMIT_FSIZE, &small);
            ::signal(SIGXFSZ, SIG_DFL);
        });
        tervion.start(QStringLiteral(TERVION_PROGRAM), args);
        ASSERT_TRUE(tervion.waitForStarted(10000));
        ASSERT_TRUE(ProcessEventsUntil([&] { return HasSignalHandler(tervion.processId(), SIGTERM); }, 30000));
    };

    // The signal itself, as the kernel sends it with a write past the limit: the program goes on,
    // and ends with its settings written.
    {
        QProcess tervion;
        start(tervion, rlim_t{1} << 20);
        ::kill(static_cast<pid_t>(tervion.processId()), SIGXFSZ);
        ::kill(static_cast<pid_t>(tervion.processId()), SIGTERM);
        ExpectCleanExit(tervion, "after SIGXFSZ");
    }
    QFile written(settings);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    const QByteArray before = written.readAll();
    written.close();
    EXPECT_TRUE(before.contains("Projection=")) << before.toStdString();

    // A limit below the size of the settings: their write at the end fails, the program is not
    // killed by it, and the settings written before stay whole.
    {
        QProcess tervion;
        start(tervion, 64);
        ::kill(static_cast<pid_t>(tervion.processId()), SIGTERM);
        ASSERT_TRUE(tervion.waitForFinished(30000)) << "the program did not end";
        EXPECT_EQ(tervion.exitStatus(), QProcess::NormalExit) << "killed at the settings write";
    }
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    EXPECT_EQ(written.readAll(), before);
}

} // namespace
