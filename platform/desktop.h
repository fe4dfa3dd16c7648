// Handing things to the desktop: the help page, the web browser, keeping the screen awake.
#pragma once

#include <QString>
#include <QUrl>
#include <QtGlobal>
#include <functional>
#include <optional>

namespace platform {

// Opens our help page Tervion.htm at the anchor ("Main_Contents"). False when it cannot.
bool OpenHelp(const QString& anchor);
// Opens an address in the user's browser. False when no browser takes it.
bool OpenUrl(const QUrl& url);
// The help page on disk, help/Tervion.htm found as ResourceFile finds it (beside the program, in
// the installed share/tervion, in the source tree). When none exists, the last place looked at,
// so that a message can name it.
QString HelpFile();

// Asks the desktop to hold off the screen saver for a while; call it on every fix. Does nothing
// where the desktop offers no such service.
void KeepAwake();
// Whether the desktop holds off the screen saver for this process now.
bool IsKeptAwake();

// Tests: URLs go to the handler instead of the desktop; its answer is returned.
void SetUrlHandler(std::function<bool(const QUrl&)> handler);

// The rule behind KeepAwake, apart from the session bus and the clock so that it can be driven
// by hand: the hold is asked for once, kept while calls come, and given back after kHoldMs
// without one. When the desktop refuses (no bus, no service) it is asked again at most once per
// kHoldMs.
class CAwakeHold {
public:
    static constexpr qint64 kHoldMs = qint64{60} * 1000;

    struct Desktop {
        // Asks for the hold; done gets the desktop's cookie, or nothing when it refused. It may be
        // called later, from the event loop.
        std::function<void(std::function<void(std::optional<quint32> cookie)> done)> inhibit;
        std::function<void(quint32 cookie)> release;
    };

    CAwakeHold(Desktop desktop, std::function<qint64()> nowMs);

    // A fix came.
    void Touch();
    // Gives the hold back when it is due; returns the milliseconds until it should be asked
    // again, or -1 when nothing is held.
    qint64 Check();
    bool Held() const { return m_state == State::Held; }

private:
    enum class State { Idle, Asking, Held };
    void Answered(std::optional<quint32> cookie);

    Desktop m_desktop;
    std::function<qint64()> m_now;
    State m_state = State::Idle;
    quint32 m_cookie = 0;
    qint64 m_lastTouch = 0;
    std::optional<qint64> m_lastRefusal;
};

} // namespace platform
