// Start-up: the command line, and the signals that end the program as "Quit Tervion" does.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <csignal>

#include "shell/commandline.h"
#include "shell/signalwatcher.h"

namespace {

TEST(CommandLine, ReadsItsOptions)
{
    QString error;
    auto line = CCommandLine::Parse({"--settings", "/tmp/a.ini", "--data-dir=/tmp/d", "--scale", "3", "--demo"},
                                    error);
    ASSERT_TRUE(line) << error.toStdString();
    EXPECT_EQ(line->settingsFile, "/tmp/a.ini");
    EXPECT_EQ(line->dataDir, "/tmp/d");
    EXPECT_EQ(line->scale, 3);
    EXPECT_TRUE(line->demo);

    auto plain = CCommandLine::Parse({}, error);
    ASSERT_TRUE(plain);
    EXPECT_EQ(plain->scale, 1);
    EXPECT_FALSE(plain->demo);
}

TEST(CommandLine, RefusesWhatItDoesNotKnow)
{
    const QStringList bad[] = {{"--scale"},      {"--scale", "0"}, {"--scale", "1.5"}, {"--scale", "9"},
                               {"--scale", "x"}, {"--settings"},   {"--data-dir="},    {"--bogus"},
                               {"file.nmea"},    {"--demo=yes"}};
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

} // namespace
