#include "shell/signalwatcher.h"

#include <QSocketNotifier>
#include <csignal>
#include <sys/socket.h>
#include <unistd.h>

namespace {
int g_signalPipe[2] = {-1, -1};

// Only async-signal-safe work here: one byte down the pipe.
void OnSignal(int number)
{
    unsigned char byte = static_cast<unsigned char>(number);
    ssize_t ignored = ::write(g_signalPipe[1], &byte, 1);
    (void)ignored;
}
// Caught rather than ignored: the write still fails with EFBIG, and the programs started from
// here (help viewer, browser) get the default back with exec, as an ignored signal would not.
void OnFileSizeLimit(int) {}
} // namespace

void CSignalWatcher::SurviveFileSizeLimit()
{
    struct sigaction action {};
    action.sa_handler = OnFileSizeLimit;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(SIGXFSZ, &action, nullptr);
}

CSignalWatcher::CSignalWatcher(QObject* parent) : QObject(parent)
{
    if (g_signalPipe[0] < 0 && ::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, g_signalPipe) != 0) return;
    m_pNotifier = new QSocketNotifier(g_signalPipe[0], QSocketNotifier::Read, this);
    connect(m_pNotifier, &QSocketNotifier::activated, this, &CSignalWatcher::OnReadable);
    struct sigaction action {};
    action.sa_handler = OnSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGINT, &action, nullptr);
}

CSignalWatcher::~CSignalWatcher()
{
    signal(SIGTERM, SIG_DFL);
    signal(SIGINT, SIG_DFL);
}

void CSignalWatcher::OnReadable()
{
    unsigned char byte = 0;
    if (::read(g_signalPipe[0], &byte, 1) == 1) emit Terminate(byte);
}
