/*
 * Implements the time interfaces on the steady clock, condition variables and QTimer. A timer is
 * created stopped with its callback connected, and Start then sets its mode and interval.
 */
#include "platform/timesource.h"

namespace platform {

CPreciseTimer::CPreciseTimer(std::function<void()> onTimeout)
{
    m_timer.setTimerType(Qt::PreciseTimer);
    // The connection ends with m_timer, so the callback cannot run after the timer object is
    // destroyed.
    QObject::connect(&m_timer, &QTimer::timeout, std::move(onTimeout));
}

void CPreciseTimer::Start(std::chrono::milliseconds interval, bool repeating)
{
    // The mode is set before the start, so a restart may switch between single and repeating.
    m_timer.setSingleShot(!repeating);
    m_timer.start(interval);
}

void CPreciseTimer::Stop() { m_timer.stop(); }

bool CPreciseTimer::IsActive() const { return m_timer.isActive(); }

std::chrono::milliseconds CPreciseTimer::Interval() const { return m_timer.intervalAsDuration(); }

bool CPreciseTimer::IsRepeating() const { return !m_timer.isSingleShot(); }

CRealTimeSource::TimePoint CRealTimeSource::Now() const { return Clock::now(); }

bool CRealTimeSource::WaitUntil(std::unique_lock<std::mutex>& lock, std::condition_variable& wake,
                                TimePoint deadline, const std::function<bool()>& done)
{
    // The predicate form absorbs spurious wake-ups and returns done() even when the deadline has
    // already passed.
    return wake.wait_until(lock, deadline, done);
}

std::unique_ptr<ITimer> CRealTimeSource::CreateTimer(std::function<void()> onTimeout)
{
    return std::make_unique<CPreciseTimer>(std::move(onTimeout));
}

ITimeSource& RealTime()
{
    static CRealTimeSource real;
    return real;
}

} // namespace platform
