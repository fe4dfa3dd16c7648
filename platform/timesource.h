// Where the components get the time from: "now" on a steady clock, waits of a thread other than
// the user-interface thread, and timers on the user-interface thread. The program uses RealTime();
// a test gives a component a source it drives by hand, so that periods and time-outs are tested
// without waiting for them.
#pragma once

#include <QTimer>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>

namespace platform {

// Calls its callback after an interval, once or again and again, on the thread that made it.
class ITimer {
public:
    virtual ~ITimer() = default;
    // (Re)starts the timer: the first call comes one interval from now.
    virtual void Start(std::chrono::milliseconds interval, bool repeating) = 0;
    virtual void Stop() = 0;
    virtual bool IsActive() const = 0;
    virtual std::chrono::milliseconds Interval() const = 0;
    virtual bool IsRepeating() const = 0;
};

class ITimeSource {
public:
    using Clock = std::chrono::steady_clock;
    using TimePoint = Clock::time_point;

    virtual ~ITimeSource() = default;

    // Now on a steady clock: never set, never jumps. Any thread.
    virtual TimePoint Now() const = 0;

    // Blocks the calling thread on wake until done() holds or Now() has reached deadline, as
    // std::condition_variable::wait_until does: lock is held on entry and on return, done() is
    // evaluated under it, and whoever makes done() true notifies wake. The lock may be released
    // and taken again in between. Returns done(). Not for the user-interface thread.
    virtual bool WaitUntil(std::unique_lock<std::mutex>& lock, std::condition_variable& wake,
                           TimePoint deadline, const std::function<bool()>& done) = 0;

    // A stopped timer that calls onTimeout on the calling thread's event loop.
    virtual std::unique_ptr<ITimer> CreateTimer(std::function<void()> onTimeout) = 0;
};

// The real timer: a QTimer of type Qt::PreciseTimer, since every period we time is part of the
// behaviour and a coarse timer may fire 5 % early.
class CPreciseTimer : public ITimer {
public:
    explicit CPreciseTimer(std::function<void()> onTimeout);

    void Start(std::chrono::milliseconds interval, bool repeating) override;
    void Stop() override;
    bool IsActive() const override;
    std::chrono::milliseconds Interval() const override;
    bool IsRepeating() const override;

    const QTimer& Timer() const { return m_timer; }

private:
    QTimer m_timer;
};

// std::chrono::steady_clock, condition-variable waits on it, and CPreciseTimer.
class CRealTimeSource : public ITimeSource {
public:
    TimePoint Now() const override;
    bool WaitUntil(std::unique_lock<std::mutex>& lock, std::condition_variable& wake, TimePoint deadline,
                   const std::function<bool()>& done) override;
    std::unique_ptr<ITimer> CreateTimer(std::function<void()> onTimeout) override;
};

// The one real time source, the default of every component that takes one.
ITimeSource& RealTime();

} // namespace platform
