// A time source that a test drives by hand, for the components that take a platform::ITimeSource.
//
//     CFakeTimeSource time;
//     CDataLogView view(nullptr, time);
//     time.Advance(3999ms);               // fires every timer due on the way, in order
//     ...
//     connection.SetTimeSource(time);      // the reader thread waits on it too
//     ASSERT_TRUE(time.AwaitSleepers(1));  // the reader sleeps before the next GGA...
//     EXPECT_EQ(time.NextWake(), 500ms);   // ...for exactly the replay delay
//     time.Advance(500ms);                 // returns once the reader is awake
//
// Timers belong to the test's thread and fire only inside Advance. Other threads see the time
// move at once, and a thread that polls the clock instead of waiting on it is caught up with by
// AwaitPolls.
#pragma once

#include <gtest/gtest.h>

#include <QCoreApplication>

#include <QDeadlineTimer>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "platform/timesource.h"

// Processes the test thread's events until done() holds; false when timeoutMs passed first.
// Wakes every millisecond, so a reader handing over one line at a time is not slowed down.
inline bool ProcessEventsUntil(const std::function<bool()>& done, int timeoutMs = 10000)
{
    const QDeadlineTimer deadline(timeoutMs);
    for (;;) {
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        if (done()) return true;
        if (deadline.hasExpired()) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

class CFakeTimeSource : public platform::ITimeSource {
public:
    CFakeTimeSource() : m_shared(std::make_shared<CShared>()) {}
    CFakeTimeSource(const CFakeTimeSource&) = delete;
    CFakeTimeSource& operator=(const CFakeTimeSource&) = delete;

    TimePoint Now() const override
    {
        const TimePoint now = m_shared->Now();
        // Counted after the read, so that the count tells which reads saw an Advance.
        if (std::this_thread::get_id() != m_shared->owner) ++m_shared->foreignReads;
        return now;
    }

    bool WaitUntil(std::unique_lock<std::mutex>& lock, std::condition_variable& wake, TimePoint deadline,
                   const std::function<bool()>& done) override
    {
        if (done()) return true;
        if (m_shared->Now() >= deadline) return false;
        // Registered without the caller's lock held: Advance takes the two locks the other way.
        CSleeper me{lock.mutex(), &wake, deadline};
        lock.unlock();
        {
            std::lock_guard guard(m_shared->mutex);
            m_shared->sleepers.push_back(&me);
        }
        lock.lock();
        // Advance stores the time before it takes this lock to notify: no wake-up is lost.
        while (!done() && m_shared->Now() < deadline) wake.wait(lock);
        lock.unlock();
        {
            std::lock_guard guard(m_shared->mutex);
            std::erase(m_shared->sleepers, &me);
        }
        m_shared->changed.notify_all();
        lock.lock();
        return done();
    }

    std::unique_ptr<platform::ITimer> CreateTimer(std::function<void()> onTimeout) override
    {
        return std::make_unique<CFakeTimer>(m_shared, std::move(onTimeout));
    }

    // Moves the clock on by step. Every timer due on the way fires, in the order of its due time
    // (started first, first among equals), with Now() at its due time; a repeating timer is due
    // again one interval after its last due time, and a timer that a callback starts fires too
    // when it falls due before the end. Then threads waiting in WaitUntil see the new time, and
    // Advance returns once each of them whose deadline has come has left its wait.
    void Advance(std::chrono::nanoseconds step)
    {
        EXPECT_EQ(std::this_thread::get_id(), m_shared->owner) << "Advance from another thread";
        const TimePoint end = m_shared->Now() + step;
        for (;;) {
            CFakeTimer* due = nullptr;
            for (CFakeTimer* timer : m_shared->timers)
                if (timer->active && timer->due <= end &&
                    (!due || timer->due < due->due || (timer->due == due->due && timer->sequence < due->sequence)))
                    due = timer;
            if (!due) break;
            m_shared->Set(due->due);
            if (due->repeating) {
                due->due += due->interval;
                due->sequence = m_shared->nextSequence++;
            } else {
                due->active = false;
            }
            // Copied: the callback may stop, restart or destroy its own timer.
            const std::function<void()> callback = due->onTimeout;
            callback();
        }
        std::unique_lock lock(m_shared->mutex);
        m_shared->Set(end);
        for (CSleeper* sleeper : m_shared->sleepers) {
            std::lock_guard theirs(*sleeper->mutex);
            sleeper->wake->notify_all();
        }
        const bool woke = m_shared->changed.wait_for(lock, std::chrono::seconds(10), [&] {
            return std::none_of(m_shared->sleepers.begin(), m_shared->sleepers.end(),
                                [&](const CSleeper* sleeper) { return sleeper->deadline <= end; });
        });
        EXPECT_TRUE(woke) << "a thread whose deadline came did not wake";
    }

    // Threads blocked in WaitUntil now.
    int Sleepers() const
    {
        std::lock_guard guard(m_shared->mutex);
        return static_cast<int>(m_shared->sleepers.size());
    }

    // How long until the first of them is due; nullopt when none sleeps.
    std::optional<std::chrono::nanoseconds> NextWake() const
    {
        std::lock_guard guard(m_shared->mutex);
        std::optional<std::chrono::nanoseconds> next;
        for (const CSleeper* sleeper : m_shared->sleepers) {
            const auto left = sleeper->deadline - m_shared->Now();
            if (!next || left < *next) next = left;
        }
        return next;
    }

    // Processes events until count threads sleep in WaitUntil.
    [[nodiscard]] bool AwaitSleepers(int count, int timeoutMs = 10000) const
    {
        return ProcessEventsUntil([&] { return Sleepers() >= count; }, timeoutMs);
    }

    // For a thread that polls the clock between other waits (the serial reader): processes
    // events until other threads have read the clock three more times. The first read may have
    // been under way before this call, the second sees the time as it is now, and the third
    // shows that the thread has finished what the second made it do: a line it handed over has
    // been delivered here meanwhile.
    [[nodiscard]] bool AwaitPolls(int timeoutMs = 10000) const
    {
        const std::uint64_t from = m_shared->foreignReads;
        return ProcessEventsUntil([&] { return m_shared->foreignReads >= from + 3; }, timeoutMs);
    }

private:
    struct CSleeper {
        std::mutex* mutex;
        std::condition_variable* wake;
        TimePoint deadline;
    };
    class CFakeTimer;

    // Shared with the timers, so that a timer may outlive the source it came from.
    struct CShared {
        // Starts well away from the clock's epoch, like a steady clock of a machine that runs.
        std::atomic<std::int64_t> now{std::chrono::nanoseconds(std::chrono::hours(1)).count()};
        std::atomic<std::uint64_t> foreignReads{0};
        const std::thread::id owner = std::this_thread::get_id();
        std::mutex mutex; // the sleepers
        std::condition_variable changed;
        std::vector<CSleeper*> sleepers;
        // Timers: the owner's thread only.
        std::vector<CFakeTimer*> timers;
        std::uint64_t nextSequence = 0;

        TimePoint Now() const { return TimePoint(std::chrono::nanoseconds(now.load())); }
        void Set(TimePoint t) { now = std::chrono::nanoseconds(t.time_since_epoch()).count(); }
    };

    class CFakeTimer : public platform::ITimer {
    public:
        CFakeTimer(std::shared_ptr<CShared> shared, std::function<void()> callback)
            : onTimeout(std::move(callback)), m_shared(std::move(shared))
        {
            m_shared->timers.push_back(this);
        }
        ~CFakeTimer() override { std::erase(m_shared->timers, this); }

        void Start(std::chrono::milliseconds length, bool repeat) override
        {
            if (repeat && length <= std::chrono::milliseconds::zero()) {
                ADD_FAILURE() << "a repeating timer without an interval would fire for ever";
                return;
            }
            interval = length;
            repeating = repeat;
            active = true;
            due = m_shared->Now() + length;
            sequence = m_shared->nextSequence++;
        }
        void Stop() override { active = false; }
        bool IsActive() const override { return active; }
        std::chrono::milliseconds Interval() const override { return interval; }
        bool IsRepeating() const override { return repeating; }

        std::function<void()> onTimeout;
        std::chrono::milliseconds interval{0};
        bool repeating = false;
        bool active = false;
        TimePoint due;
        std::uint64_t sequence = 0;

    private:
        std::shared_ptr<CShared> m_shared;
    };

    std::shared_ptr<CShared> m_shared;
};

// Ends the test program when the code it guards has not returned within limit. With the fake
// clock standing still, a call that ought to return at once but waits for the time to pass
// would otherwise hang the suite instead of failing.
class CHangGuard {
public:
    explicit CHangGuard(const char* what, std::chrono::seconds limit = std::chrono::seconds(10))
        : m_watch([this, what, limit] {
              std::unique_lock lock(m_mutex);
              if (!m_done.wait_for(lock, limit, [this] { return m_bReturned; })) {
                  std::fprintf(stderr, "%s did not return within %lld s\n", what,
                               static_cast<long long>(limit.count()));
                  std::abort();
              }
          })
    {
    }
    ~CHangGuard()
    {
        {
            std::lock_guard lock(m_mutex);
            m_bReturned = true;
        }
        m_done.notify_all();
        m_watch.join();
    }
    CHangGuard(const CHangGuard&) = delete;
    CHangGuard& operator=(const CHangGuard&) = delete;

private:
    std::mutex m_mutex;
    std::condition_variable m_done;
    bool m_bReturned = false;
    std::thread m_watch; // last: starts once the rest is there
};
