// The intake's services, as the main frame provides them.
#pragma once

#include <functional>

#include "link/consumers.h"

class CFrameServices : public IIntakeServices {
public:
    explicit CFrameServices(std::function<void()> syncClock) : m_syncClock(std::move(syncClock)) {}
    void PlaySound(std::string_view name) override;
    void SyncSystemClock() override { m_syncClock(); }
    void KeepAwake() override;

private:
    std::function<void()> m_syncClock;
};
