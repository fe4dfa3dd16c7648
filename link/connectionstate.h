// The connection state shared by the user-interface thread and the reader thread.
#pragma once

#include <atomic>

struct CConnectionState {
    std::atomic<bool> m_bOpen{false};      // a port or a replay file is open
    std::atomic<bool> m_bReplaying{false}; // the open handle is a replay file
    std::atomic<int> m_nReplayDelay{500};  // milliseconds slept before each GGA of a replay
};
