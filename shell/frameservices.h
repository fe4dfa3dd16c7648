// The intake's services, as the main frame provides them.
#pragma once

#include "link/consumers.h"

class CFrameServices : public IIntakeServices {
public:
    void PlaySound(std::string_view name) override;
    void SyncSystemClock() override {}
    void KeepAwake() override;
};
