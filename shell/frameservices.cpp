/*
 * Hands the intake's sound and stay-awake requests to the platform, converting the sound's name
 * from Latin-1 first.
 */
#include "shell/frameservices.h"

#include <QString>

#include "platform/desktop.h"
#include "platform/sound.h"

void CFrameServices::PlaySound(std::string_view name)
{
    platform::PlaySoundFile(QString::fromLatin1(name.data(), static_cast<qsizetype>(name.size())));
}

void CFrameServices::KeepAwake()
{
    platform::KeepAwake();
}
