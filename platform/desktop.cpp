/*
 * Opens the help page and other URLs through the desktop, and holds off the screen saver over the
 * session bus. CAwakeHold decides when to ask for the hold and when to give it back, moving
 * between idle, asking and held. CAwakeKeeper supplies its clock and bus calls, and runs a timer
 * so that the hold ends even when no more touches come. KeepAwake creates one keeper on first use
 * and passes each accepted call to it.
 */
#include "platform/desktop.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDesktopServices>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QGuiApplication>
#include <QPointer>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <utility>

#include "platform/paths.h"

namespace platform {

namespace {

std::function<bool(const QUrl&)> g_urlHandler;

const char kHelpName[] = "help/Tervion.htm";

} // namespace

QString HelpFile() { return ResourceFile(QLatin1String(kHelpName)); }

bool OpenHelp(const QString& anchor)
{
    const QString file = HelpFile();
    if (!QFileInfo(file).isFile()) return false;
    QUrl url = QUrl::fromLocalFile(file);
    // The anchor is set as a fragment, because a # within a local file path would be encoded as
    // part of the name.
    if (!anchor.isEmpty()) url.setFragment(anchor);
    return OpenUrl(url);
}

bool OpenUrl(const QUrl& url)
{
    // The handler comes before the checks, so it works without a GUI application and also sees
    // invalid URLs.
    if (g_urlHandler) return g_urlHandler(url);
    if (!url.isValid() || !qobject_cast<QGuiApplication*>(QCoreApplication::instance())) return false;
    return QDesktopServices::openUrl(url);
}

void SetUrlHandler(std::function<bool(const QUrl&)> handler) { g_urlHandler = std::move(handler); }

// --- keeping the screen awake -------------------------------------------------------------------

CAwakeHold::CAwakeHold(Desktop desktop, std::function<qint64()> nowMs)
    : m_desktop(std::move(desktop)), m_now(std::move(nowMs))
{
}

void CAwakeHold::Touch()
{
    const qint64 now = m_now();
    // Recorded in every state, so a touch while asking or held also extends the hold.
    m_lastTouch = now;
    if (m_state != State::Idle) return;
    if (m_lastRefusal && now - *m_lastRefusal < kHoldMs) return;
    // Set before the call: Answered ignores an answer in any other state, so an immediate refusal
    // would be lost and the state would stay at Asking.
    m_state = State::Asking;
    // The answer may come at once (no bus at all) or later from the event loop.
    m_desktop.inhibit([this](std::optional<quint32> cookie) { Answered(cookie); });
}

void CAwakeHold::Answered(std::optional<quint32> cookie)
{
    if (m_state != State::Asking) return;
    if (!cookie) {
        m_state = State::Idle;
        m_lastRefusal = m_now();
        return;
    }
    m_cookie = *cookie;
    m_state = State::Held;
    // The fixes may have stopped while the desktop was thinking.
    Check();
}

qint64 CAwakeHold::Check()
{
    switch (m_state) {
    case State::Idle: return -1;
    case State::Asking: return kHoldMs;
    case State::Held: break;
    }
    // With the last touch at 10000 and now 45000, quiet is 35000 and the answer 25000; at exactly
    // 60000 the hold is given back.
    const qint64 quiet = m_now() - m_lastTouch;
    if (quiet < kHoldMs) return kHoldMs - quiet;
    m_state = State::Idle;
    m_desktop.release(m_cookie);
    return -1;
}

namespace {

const char kService[] = "org.freedesktop.ScreenSaver";
const char kObject[] = "/org/freedesktop/ScreenSaver";
// Long enough for a desktop that starts its service on demand; the call never waits on the UI.
const int kCallTimeoutMs = 5000;

// The hold of this process, living on the application object.
class CAwakeKeeper : public QObject {
public:
    // The hold only stores these functions here, so they may refer to the clock and timer before
    // those are ready; the first call comes with Touch.
    explicit CAwakeKeeper(QObject* parent)
        : QObject(parent), m_hold(Desktop(), [this] { return m_clock.elapsed(); })
    {
        m_clock.start();
        m_timer.setSingleShot(true);
        QObject::connect(&m_timer, &QTimer::timeout, this, [this] { Schedule(m_hold.Check()); });
    }

    void Touch()
    {
        m_hold.Touch();
        // A running timer is left alone. If it was set for 60000 and a touch came at 50000, Check
        // finds 10000 quiet on firing and schedules the remaining 50000.
        if (!m_timer.isActive()) Schedule(m_hold.Check());
    }

    bool Held() const { return m_hold.Held(); }

private:
    CAwakeHold::Desktop Desktop()
    {
        CAwakeHold::Desktop desktop;
        desktop.inhibit = [this](std::function<void(std::optional<quint32>)> done) {
            QDBusConnection bus = QDBusConnection::sessionBus();
            if (!bus.isConnected()) {
                done(std::nullopt);
                return;
            }
            QDBusMessage call = QDBusMessage::createMethodCall(QLatin1String(kService), QLatin1String(kObject),
                                                               QLatin1String(kService), QStringLiteral("Inhibit"));
            call << QStringLiteral("Tervion") << QStringLiteral("Receiving GPS fixes");
            auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(call, kCallTimeoutMs), this);
            QObject::connect(watcher, &QDBusPendingCallWatcher::finished, this,
                             [this, watcher, done = std::move(done)] {
                                 QDBusPendingReply<quint32> reply = *watcher;
                                 // Deleted later because this runs inside the watcher's own
                                 // signal. An error reply, a timeout included, counts as a
                                 // refusal.
                                 watcher->deleteLater();
                                 done(reply.isValid() ? std::optional<quint32>(reply.value()) : std::nullopt);
                                 if (!m_timer.isActive()) Schedule(m_hold.Check());
                             });
        };
        desktop.release = [](quint32 cookie) {
            QDBusConnection bus = QDBusConnection::sessionBus();
            if (!bus.isConnected()) return;
            QDBusMessage call = QDBusMessage::createMethodCall(QLatin1String(kService), QLatin1String(kObject),
                                                               QLatin1String(kService),
                                                               QStringLiteral("UnInhibit"));
            call << cookie;
            // Sent without waiting for a reply.
            bus.send(call);
        };
        return desktop;
    }

    void Schedule(qint64 delayMs)
    {
        // A negative delay means nothing is held, so no timer starts. Delays never exceed kHoldMs,
        // which fits an int.
        if (delayMs >= 0) m_timer.start(static_cast<int>(std::max<qint64>(delayMs, 1)));
    }

    QElapsedTimer m_clock;
    CAwakeHold m_hold;
    QTimer m_timer;
};

// Becomes null when the application object deletes the keeper, so a later application gets a new
// one.
QPointer<CAwakeKeeper> g_keeper;

} // namespace

void KeepAwake()
{
    QCoreApplication* app = QCoreApplication::instance();
    // The keeper's timer belongs to the application's thread and its state has no lock, so calls
    // from other threads are ignored.
    if (!app || QThread::currentThread() != app->thread()) return;
    if (!g_keeper) g_keeper = new CAwakeKeeper(app);
    g_keeper->Touch();
}

bool IsKeptAwake() { return g_keeper && g_keeper->Held(); }

} // namespace platform
