// The time source: the real one is wired to precise timers and wakeable waits; the fake one that
// the other tests drive keeps the order and the arithmetic of real time.
#include <gtest/gtest.h>

#include <QTest>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/timesource.h"
#include "support/faketime.h"

using namespace std::chrono_literals;

namespace {

TEST(RealTime, TimersArePreciseAndFireOnTheEventLoop)
{
    int repeats = 0;
    int singles = 0;
    auto repeating = platform::RealTime().CreateTimer([&] { ++repeats; });
    auto single = platform::RealTime().CreateTimer([&] { ++singles; });
    EXPECT_FALSE(repeating->IsActive());
    repeating->Start(5ms, true);
    single->Start(1ms, false);
    for (const platform::ITimer* timer : {repeating.get(), single.get()}) {
        const auto* real = dynamic_cast<const platform::CPreciseTimer*>(timer);
        ASSERT_NE(real, nullptr);
        EXPECT_EQ(real->Timer().timerType(), Qt::PreciseTimer);
    }
    EXPECT_EQ(repeating->Interval(), 5ms);
    EXPECT_TRUE(repeating->IsRepeating());
    EXPECT_FALSE(single->IsRepeating());

    ASSERT_TRUE(QTest::qWaitFor([&] { return repeats >= 3; }, 5000));
    EXPECT_EQ(singles, 1);
    EXPECT_FALSE(single->IsActive());
    repeating->Stop();
    EXPECT_FALSE(repeating->IsActive());
}

TEST(RealTime, AWaitEndsWhenItIsDoneOrAtItsDeadline)
{
    platform::ITimeSource& time = platform::RealTime();
    std::mutex mutex;
    std::condition_variable wake;
    bool done = false;

    std::unique_lock lock(mutex);
    const auto deadline = time.Now() + 2ms;
    EXPECT_FALSE(time.WaitUntil(lock, wake, deadline, [&] { return done; }));
    EXPECT_GE(time.Now(), deadline);

    // Woken by another thread long before a deadline that is far away.
    std::thread other([&] {
        std::lock_guard theirs(mutex);
        done = true;
        wake.notify_all();
    });
    EXPECT_TRUE(time.WaitUntil(lock, wake, time.Now() + 1h, [&] { return done; }));
    EXPECT_TRUE(lock.owns_lock());
    lock.unlock();
    other.join();
}

TEST(FakeTime, TimersFireInTheOrderOfTheirDueTimes)
{
    CFakeTimeSource time;
    const auto start = time.Now();
    std::vector<std::string> fired;
    auto every300 = time.CreateTimer(
        [&] { fired.push_back("300@" + std::to_string((time.Now() - start) / 1ms)); });
    auto once500 = time.CreateTimer([&] { fired.push_back("500@" + std::to_string((time.Now() - start) / 1ms)); });
    std::unique_ptr<platform::ITimer> later;
    auto once600 = time.CreateTimer([&] {
        fired.push_back("600@" + std::to_string((time.Now() - start) / 1ms));
        // Started by a callback and due before the end of the same step: fires in it.
        later = time.CreateTimer([&] { fired.push_back("later@" + std::to_string((time.Now() - start) / 1ms)); });
        later->Start(50ms, false);
    });
    once600->Start(600ms, false);
    every300->Start(300ms, true);
    once500->Start(500ms, false);

    time.Advance(299ms);
    EXPECT_TRUE(fired.empty());
    time.Advance(701ms);
    // At 600 ms the one started first comes first.
    EXPECT_EQ(fired,
              (std::vector<std::string>{"300@300", "500@500", "600@600", "300@600", "later@650", "300@900"}));
    EXPECT_EQ(time.Now() - start, 1000ms);
    EXPECT_FALSE(once500->IsActive());
    EXPECT_TRUE(every300->IsActive());

    // Stopped, restarted: counted from the restart.
    fired.clear();
    every300->Stop();
    time.Advance(1000ms);
    EXPECT_TRUE(fired.empty());
    every300->Start(300ms, true);
    time.Advance(299ms);
    EXPECT_TRUE(fired.empty());
    time.Advance(1ms);
    EXPECT_EQ(fired, std::vector<std::string>{"300@2300"});

    // A timer may outlive its source.
    CFakeTimeSource* gone = new CFakeTimeSource;
    auto orphan = gone->CreateTimer([] {});
    orphan->Start(1ms, false);
    delete gone;
    EXPECT_TRUE(orphan->IsActive());
}

TEST(FakeTime, ASleepingThreadWakesAtItsDeadlineOrWhenDone)
{
    CFakeTimeSource time;
    std::mutex mutex;
    std::condition_variable wake;
    bool stop = false;
    std::vector<bool> results;

    std::thread sleeper([&] {
        std::unique_lock lock(mutex);
        results.push_back(time.WaitUntil(lock, wake, time.Now() + 500ms, [&] { return stop; }));
        // A deadline already reached does not sleep.
        results.push_back(time.WaitUntil(lock, wake, time.Now(), [&] { return stop; }));
        results.push_back(time.WaitUntil(lock, wake, time.Now() + 500ms, [&] { return stop; }));
        EXPECT_TRUE(lock.owns_lock());
    });
    ASSERT_TRUE(time.AwaitSleepers(1));
    EXPECT_EQ(time.NextWake(), 500ms);
    time.Advance(499ms);
    EXPECT_EQ(time.Sleepers(), 1);
    EXPECT_EQ(time.NextWake(), 1ms);
    time.Advance(1ms); // returns with the sleeper awake

    ASSERT_TRUE(time.AwaitSleepers(1));
    {
        std::lock_guard lock(mutex);
        stop = true;
    }
    wake.notify_all();
    sleeper.join();
    EXPECT_EQ(results, (std::vector<bool>{false, false, true}));
    EXPECT_EQ(time.Sleepers(), 0);
    EXPECT_EQ(time.NextWake(), std::nullopt);
}

} // namespace
