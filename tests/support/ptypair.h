// A socat pseudo-terminal pair standing in for a receiver, for the tests of the serial link.
#pragma once

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QTemporaryDir>
#include <QTest>

#include <cerrno>
#include <fcntl.h>
#include <functional>
#include <string>
#include <unistd.h>

// A socat pty pair: Near() is the port the connection opens, the test talks through the far end.
class CPtyPair {
public:
    // The temporary folder goes last, after the socat process object, because m_dir is the first
    // member declared.
    ~CPtyPair()
    {
        if (m_far >= 0) ::close(m_far);
        if (m_hold >= 0) ::close(m_hold);
        Kill();
    }

    bool Start()
    {
        if (!m_dir.isValid()) return false;
        m_socat.setProgram(QStringLiteral("socat"));
        m_socat.setArguments({QStringLiteral("-d"), QStringLiteral("-d"),
                              QStringLiteral("pty,raw,echo=0,link=") + Near(),
                              QStringLiteral("pty,raw,echo=0,link=") + Far()});
        m_socat.setStandardErrorFile(QProcess::nullDevice());
        m_socat.start();
        if (!m_socat.waitForStarted(5000)) return false;
        QElapsedTimer clock;
        clock.start();
        // A started process has not necessarily made its links yet, so they are polled for, up to
        // 5 s.
        while (!(QFileInfo::exists(Near()) && QFileInfo::exists(Far()))) {
            if (clock.elapsed() > 5000) return false;
            QTest::qWait(10);
        }
        // O_NONBLOCK lets Receive give up at its timeout instead of hanging in read, and O_NOCTTY
        // keeps the pty from becoming the test program's controlling terminal.
        m_far = ::open(QFile::encodeName(Far()).constData(), O_RDWR | O_NOCTTY | O_NONBLOCK);
        // Held so that socat does not quit when the connection closes its end between opens.
        m_hold = ::open(QFile::encodeName(Near()).constData(), O_RDWR | O_NOCTTY | O_NONBLOCK);
        return m_far >= 0 && m_hold >= 0;
    }

    void Kill()
    {
        if (m_socat.state() != QProcess::NotRunning) {
            m_socat.kill(); // its own pid, nothing else
            m_socat.waitForFinished(3000);
        }
    }

    QString Near() const { return m_dir.filePath(QStringLiteral("near")); }
    QString Far() const { return m_dir.filePath(QStringLiteral("far")); }

    // A short write is continued from done. When the pty is full, qWait runs the event loop so
    // that a reader in this same thread can drain it. Any other error drops the rest silently.
    void Send(const std::string& bytes) const
    {
        std::size_t done = 0;
        while (done < bytes.size()) {
            const ssize_t n = ::write(m_far, bytes.data() + done, bytes.size() - done);
            if (n > 0)
                done += static_cast<std::size_t>(n);
            else if (n < 0 && errno != EAGAIN && errno != EINTR)
                return;
            else
                QTest::qWait(1);
        }
    }

    // Can return more than count, since each read takes up to 256 bytes: with count 10 and 40
    // bytes waiting it may return all 40. At the timeout it returns what has come, perhaps
    // nothing.
    std::string Receive(std::size_t count, int timeoutMs) const
    {
        std::string got;
        QElapsedTimer clock;
        clock.start();
        while (got.size() < count && clock.elapsed() < timeoutMs) {
            char buffer[256];
            const ssize_t n = ::read(m_far, buffer, sizeof buffer);
            if (n > 0)
                got.append(buffer, static_cast<std::size_t>(n));
            else
                QTest::qWait(5);
        }
        return got;
    }

private:
    QTemporaryDir m_dir;
    QProcess m_socat;
    int m_far = -1;
    int m_hold = -1;
};

// The condition is tested before the clock, so it is checked at least once even with a timeout of
// 0. qWait keeps events running meanwhile.
inline bool WaitUntil(const std::function<bool()>& done, int timeoutMs)
{
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() > timeoutMs) return false;
        QTest::qWait(5);
    }
    return true;
}

// pty is declared outside the do block so that it lives on in the test body. The skip and the
// assertion return from the enclosing function, so this belongs directly in a test, once per
// scope.
#define REQUIRE_SOCAT()                                                        \
    CPtyPair pty;                                                              \
    do {                                                                       \
        if (QStandardPaths::findExecutable(QStringLiteral("socat")).isEmpty()) \
            GTEST_SKIP() << "socat is not installed";                          \
        ASSERT_TRUE(pty.Start()) << "socat pty pair did not come up";          \
    } while (0)
