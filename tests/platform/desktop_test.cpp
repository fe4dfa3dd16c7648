// The help page, the browser and the screen-saver hold.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/desktop.h"
#include "support/seams.h"
#include "support/testdata.h"

namespace {

using platform::CAwakeHold;

TEST(Desktop, HelpOpensOurPageAtTheAnchor)
{
    EXPECT_TRUE(platform::OpenHelp("Main_Contents"));
    ASSERT_EQ(Seams().urls.size(), 1u);
    const QUrl url = Seams().urls[0];
    EXPECT_TRUE(url.isLocalFile());
    EXPECT_EQ(url.fragment(), "Main_Contents");
    EXPECT_EQ(url.toLocalFile(), platform::HelpFile());
    EXPECT_TRUE(url.toString().endsWith("/help/Tervion.htm#Main_Contents")) << url.toString().toStdString();

    // The anchor we open at is really there.
    QFile page(platform::HelpFile());
    ASSERT_TRUE(page.open(QIODevice::ReadOnly));
    EXPECT_TRUE(page.readAll().contains("id=\"Main_Contents\""));

    EXPECT_TRUE(platform::OpenHelp(QString()));
    EXPECT_FALSE(Seams().urls.at(1).hasFragment());
}

TEST(Desktop, FailureToOpenIsReported)
{
    Seams().urlAnswer = false;
    EXPECT_FALSE(platform::OpenHelp("Main_Contents"));
    const QUrl address("http://www.tervion.example/");
    EXPECT_FALSE(platform::OpenUrl(address));
    ASSERT_EQ(Seams().urls.size(), 2u);
    EXPECT_EQ(Seams().urls[1], address);
}

TEST(Desktop, HelpFileIsFoundBesideTheProgramOrInTheSources)
{
    const QString file = platform::HelpFile();
    EXPECT_TRUE(QFileInfo(file).isFile()) << file.toStdString();
    const QString source = QString::fromStdString((testdata::SourceDir() / "resources/help/Tervion.htm").string());
    EXPECT_TRUE(file == QCoreApplication::applicationDirPath() + "/help/Tervion.htm" || file == source)
        << file.toStdString();
}

// A desktop and a clock worked by hand.
struct FakeDesktop {
    qint64 now = 0;
    std::vector<std::string> calls;
    // When set, every request is answered at once with it; otherwise the answer waits in pending.
    std::optional<std::optional<quint32>> immediate;
    std::function<void(std::optional<quint32>)> pending;

    CAwakeHold Hold()
    {
        CAwakeHold::Desktop desktop;
        desktop.inhibit = [this](std::function<void(std::optional<quint32>)> done) {
            calls.push_back("inhibit");
            if (immediate)
                done(*immediate);
            else
                pending = std::move(done);
        };
        desktop.release = [this](quint32 cookie) { calls.push_back("release " + std::to_string(cookie)); };
        return CAwakeHold(desktop, [this] { return now; });
    }
};

constexpr qint64 kSecond = 1000;

TEST(AwakeHold, AskedOnceHeldWhileFixesComeAndGivenBackAfterAQuietMinute)
{
    FakeDesktop desktop;
    desktop.immediate = std::optional<quint32>(7);
    CAwakeHold hold = desktop.Hold();
    EXPECT_EQ(hold.Check(), -1);

    for (desktop.now = 0; desktop.now < 60 * kSecond; desktop.now += kSecond) hold.Touch();
    EXPECT_TRUE(hold.Held());
    EXPECT_EQ(desktop.calls, std::vector<std::string>{"inhibit"});

    // Last fix at 59 s: kept until 119 s.
    desktop.now = 100 * kSecond;
    EXPECT_EQ(hold.Check(), 19 * kSecond);
    desktop.now = 119 * kSecond - 1;
    EXPECT_EQ(hold.Check(), 1);
    EXPECT_TRUE(hold.Held());
    desktop.now = 119 * kSecond;
    EXPECT_EQ(hold.Check(), -1);
    EXPECT_FALSE(hold.Held());
    EXPECT_EQ(hold.Check(), -1);

    // Fixes again: a new hold.
    desktop.now = 200 * kSecond;
    hold.Touch();
    EXPECT_EQ(desktop.calls, (std::vector<std::string>{"inhibit", "release 7", "inhibit"}));
}

TEST(AwakeHold, RefusedRequestIsRepeatedAtMostOncePerMinute)
{
    FakeDesktop desktop;
    desktop.immediate = std::optional<quint32>(); // no bus, no service
    CAwakeHold hold = desktop.Hold();
    for (desktop.now = 0; desktop.now <= 60 * kSecond; desktop.now += kSecond) hold.Touch();
    EXPECT_EQ(desktop.calls, (std::vector<std::string>{"inhibit", "inhibit"})); // at 0 s and 60 s
    EXPECT_FALSE(hold.Held());
    EXPECT_EQ(hold.Check(), -1);
}

TEST(AwakeHold, SlowAnswerIsNotAskedTwiceAndIsGivenBackWhenTheFixesStoppedMeanwhile)
{
    FakeDesktop desktop;
    CAwakeHold hold = desktop.Hold();
    hold.Touch();
    desktop.now = 10 * kSecond;
    hold.Touch();
    EXPECT_EQ(desktop.calls, std::vector<std::string>{"inhibit"});
    EXPECT_GT(hold.Check(), 0); // still waiting: look again later
    EXPECT_FALSE(hold.Held());

    desktop.now = 70 * kSecond; // the last fix was a minute ago
    desktop.pending(3u);
    EXPECT_FALSE(hold.Held());
    EXPECT_EQ(desktop.calls, (std::vector<std::string>{"inhibit", "release 3"}));

    // An answer in time is kept.
    hold.Touch();
    desktop.now = 75 * kSecond;
    desktop.pending(4u);
    EXPECT_TRUE(hold.Held());
    EXPECT_EQ(hold.Check(), 55 * kSecond);
}

TEST(AwakeHold, KeepAwakeWithoutASessionBusDoesNothingHarmful)
{
    // The test main points the session bus at a socket nobody listens on.
    for (int i = 0; i < 3; ++i) {
        platform::KeepAwake();
        QCoreApplication::processEvents();
    }
    // Refused, not waiting for ever: nothing is held, and the calls returned.
    EXPECT_FALSE(platform::IsKeptAwake());
}

} // namespace
