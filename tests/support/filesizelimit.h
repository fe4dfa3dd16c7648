// Makes writes past a size fail with EFBIG for as long as the object lives, as a full disk would.
#pragma once

#include <csignal>
#include <sys/resource.h>

class CFileSizeLimit {
public:
    explicit CFileSizeLimit(rlim_t bytes)
    {
        if (getrlimit(RLIMIT_FSIZE, &m_before) != 0) return;
        struct rlimit small = m_before;
        small.rlim_cur = bytes;
        // Without this the process would be killed by SIGXFSZ instead of seeing the error.
        m_oldHandler = std::signal(SIGXFSZ, SIG_IGN);
        m_bOk = setrlimit(RLIMIT_FSIZE, &small) == 0;
    }
    ~CFileSizeLimit()
    {
        if (!m_bOk) return;
        setrlimit(RLIMIT_FSIZE, &m_before);
        std::signal(SIGXFSZ, m_oldHandler);
    }
    CFileSizeLimit(const CFileSizeLimit&) = delete;
    CFileSizeLimit& operator=(const CFileSizeLimit&) = delete;

    bool Ok() const { return m_bOk; }

private:
    struct rlimit m_before {};
    void (*m_oldHandler)(int) = SIG_DFL;
    bool m_bOk = false;
};
