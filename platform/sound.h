// Short sounds by name ("notify.wav", "online.wav"), played without waiting; silence when the
// file or the sound device is missing.
#pragma once

#include <QString>
#include <functional>

namespace platform {

void PlaySoundFile(const QString& name);
// Where a sound is found: sounds/NAME in the places of ResourcePlaces (beside the program, the
// installed share/tervion, the source tree). Empty when none has it.
QString SoundFile(const QString& name);

// Tests: the names go to the handler instead of the sound device.
void SetSoundHandler(std::function<void(const QString& name)> handler);

} // namespace platform
