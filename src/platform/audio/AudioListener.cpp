/*
 * Keeps the listener registered with the AudioSystem exactly between enable and disable; disabling
 * tolerates the system being gone already.
 */
#include "platform/audio/AudioListener.h"

#include "platform/audio/AudioSystem.h"
#include "platform/reflect/TypeInfo.h"

namespace sq {

void AudioListener::Reflect(Reflector& r)
{
    r.Static("volume", &AudioListener::volume);
}

void AudioListener::OnEnable()
{
    AudioSystem::Get().AddListener(*this);
}

void AudioListener::OnDisable()
{
    if (AudioSystem* audio = AudioSystem::Find()) audio->RemoveListener(*this);
}

}  // namespace sq
