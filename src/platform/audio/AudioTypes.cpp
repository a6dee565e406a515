#include "platform/audio/AudioTypes.h"

#include "platform/audio/AudioClips.h"
#include "platform/audio/AudioListener.h"
#include "platform/audio/AudioSource.h"
#include "platform/reflect/AssetResolvers.h"
#include "platform/reflect/TypeInfo.h"

namespace sq {

void RegisterAudioTypes()
{
    TypeRegistry::Register<AudioSource>();
    TypeRegistry::Register<AudioListener>();
    // Scene files name clips: "clip": "hiss" loads assets/audio/hiss.wav once.
    AssetResolvers::Register("AudioClip",
                             [](std::string_view name) -> Object* { return AudioClips::Load(name); });
}

}  // namespace sq
