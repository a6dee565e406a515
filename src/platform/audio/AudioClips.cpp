/*
 * Resolves clip names for Load in a fixed order: clips already held, names that failed before,
 * generators, then the WAV file on disk. State lives at two levels. Generators and the samples
 * they made sit in maps shared by the whole process, while loaded clips and failed names belong to
 * the current AudioSystem, so a new system gets new clip objects around the same generated
 * samples.
 */
#include "platform/audio/AudioClips.h"

#include <map>

#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioSystem.h"
#include "platform/audio/GeneratedClip.h"
#include "platform/core/Debug.h"
#include "platform/core/Engine.h"

namespace sq {

namespace {
// Built on first use, so registering from another file's static initialiser works. The transparent
// comparator allows lookups by string_view without building a string.
std::map<std::string, AudioClips::Generator, std::less<>>& Generators()
{
    static std::map<std::string, AudioClips::Generator, std::less<>> generators;
    return generators;
}

// Generated samples by name, shared by every engine of the process.
std::map<std::string, std::shared_ptr<GeneratedClip>, std::less<>>& Made()
{
    static std::map<std::string, std::shared_ptr<GeneratedClip>, std::less<>> made;
    return made;
}

// Returns the existing samples for the name, ignoring `make`, or creates and schedules them on
// first request.
std::shared_ptr<GeneratedClip> MadeBy(std::string_view name, const AudioClips::Generator& make)
{
    auto it = Made().find(name);
    if (it != Made().end()) return it->second;
    auto clip = std::make_shared<GeneratedClip>(make);
    Made().emplace(std::string(name), clip);
    GeneratedClip::Schedule(clip);
    return clip;
}

// A name from a scene file must stay inside assets/audio/.
bool IsAssetName(std::string_view name)
{
    if (name.empty() || name.front() == '/' || name.find('\\') != std::string_view::npos) return false;
    if (name.find('\0') != std::string_view::npos) return false;
    size_t start = 0;
    // `<=` lets a trailing slash yield one last empty part: "sfx/" is refused, while "sfx/hit"
    // passes.
    while (start <= name.size()) {
        size_t end = name.find('/', start);
        if (end == std::string_view::npos) end = name.size();
        const std::string_view part = name.substr(start, end - start);
        if (part.empty() || part == "." || part == "..") return false;
        start = end + 1;
    }
    return true;
}
}  // namespace

AudioClip* AudioClips::Find(std::string_view name)
{
    AudioSystem& audio = AudioSystem::Get();
    auto it = audio.clips_.find(name);
    return it != audio.clips_.end() ? it->second.get() : nullptr;
}

AudioClip* AudioClips::Add(std::unique_ptr<AudioClip> clip)
{
    if (!clip) return nullptr;
    AudioSystem& audio = AudioSystem::Get();
    // A name that failed earlier stops counting as broken once a clip is supplied for it.
    audio.brokenClips_.erase(clip->name);
    auto& slot = audio.clips_[clip->name];
    slot = std::move(clip);
    return slot.get();
}

void AudioClips::RegisterGenerator(std::string name, Generator make)
{
    // Drops samples made by the previous generator, which MadeBy would otherwise keep returning.
    if (auto it = Made().find(name); it != Made().end()) Made().erase(it);
    Generators()[std::move(name)] = std::move(make);
}

void AudioClips::ForgetGenerated()
{
    Made().clear();
}

bool AudioClips::HasGenerator(std::string_view name)
{
    return Generators().find(name) != Generators().end();
}

std::vector<std::string> AudioClips::GeneratorNames()
{
    std::vector<std::string> names;
    for (const auto& [name, make] : Generators()) names.push_back(name);
    return names;
}

AudioClip* AudioClips::Load(std::string_view name)
{
    if (AudioClip* known = Find(name)) return known;
    AudioSystem& audio = AudioSystem::Get();
    if (audio.brokenClips_.contains(name)) return nullptr;
    // An empty generator counts as none, and the name falls through to the file lookup.
    if (auto it = Generators().find(name); it != Generators().end() && it->second)
        return Add(AudioClip::Deferred(std::string(name), MadeBy(name, it->second)));
    if (!IsAssetName(name)) {
        Debug::LogError("AudioClips: '" + std::string(name) + "' is not a clip name");
        audio.brokenClips_.emplace(name);
        return nullptr;
    }
    const std::string path = Engine::current().options().assetsDir + "/audio/" + std::string(name) + ".wav";
    std::unique_ptr<AudioClip> clip = AudioClip::LoadWav(path);
    if (!clip) {
        audio.brokenClips_.emplace(name);
        return nullptr;
    }
    // LoadWav kept only the last path part, but Add files the clip under its name. Without the
    // full "sfx/hit", Find would miss it and the file would be read again.
    clip->name = std::string(name);
    return Add(std::move(clip));
}

}  // namespace sq
