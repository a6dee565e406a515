/*
 * Sends interleaved stereo float samples to an SDL audio device through SDL's queue. Open tries
 * the requested driver and then the dummy one; each attempt goes through OpenWith, which records
 * what it initialised so that Close undoes just that. Queue then adds blocks until the backlog
 * passes a byte limit set at opening. Built without SDL, opening fails and queueing does nothing.
 */
#include "platform/audio/SdlOutput.h"

#if SQ_AUDIO_HAVE_SDL
#include <SDL.h>
#endif

namespace sq {

SdlOutput::~SdlOutput()
{
    Close();
}

#if SQ_AUDIO_HAVE_SDL

namespace {
// Latency the queue may build up before frames are dropped.
constexpr int kMaxQueuedMilliseconds = 100;
// Silence queued on opening, so the first frames do not underrun.
constexpr int kPrefillMilliseconds = 40;
}  // namespace

bool SdlOutput::Open(int sampleRate, const char* driver, std::string* why)
{
    Close();
    if (OpenWith(sampleRate, driver, why)) return true;
    // Kept because a failed dummy attempt overwrites it. If the dummy opens, the caller gets true
    // along with the reason the first attempt failed.
    std::string first = why ? *why : std::string();
    if (OpenWith(sampleRate, "dummy", why)) {
        if (why) *why = first;
        return true;
    }
    if (why) *why = first + "; dummy driver: " + *why;
    return false;
}

bool SdlOutput::OpenWith(int sampleRate, const char* driver, std::string* why)
{
    if (driver) {
        if (SDL_AudioInit(driver) != 0) {
            if (why) *why = std::string("SDL audio driver '") + driver + "': " + SDL_GetError();
            return false;
        }
        driverInit_ = true;
    } else {
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
            if (why) *why = std::string("SDL audio: ") + SDL_GetError();
            return false;
        }
        subsystemInit_ = true;
    }
    SDL_AudioSpec want{};
    want.freq = sampleRate;
    want.format = AUDIO_F32SYS;
    want.channels = 2;
    want.samples = 1024;
    SDL_AudioSpec have{};
    // No changes allowed: SDL converts to whatever the card wants.
    device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (device_ == 0) {
        if (why) *why = std::string("SDL audio device: ") + SDL_GetError();
        // Comes after SDL_GetError, whose text the shutdown calls may replace. It also undoes the
        // initialisation above, so a further attempt starts afresh.
        Close();
        return false;
    }
    const char* current = SDL_GetCurrentAudioDriver();
    driverName_ = current ? current : "";
    // At 48000 Hz: 48000 * 2 * 4 / 1000 = 384 bytes, for a limit of 38400.
    const uint32_t bytesPerMs = static_cast<uint32_t>(sampleRate) * 2 * sizeof(float) / 1000;
    maxQueuedBytes_ = bytesPerMs * kMaxQueuedMilliseconds;
    const std::vector<float> silence(static_cast<size_t>(sampleRate) * 2 * kPrefillMilliseconds / 1000, 0.0f);
    SDL_QueueAudio(device_, silence.data(), static_cast<uint32_t>(silence.size() * sizeof(float)));
    // SDL opens devices paused, so the silence is queued before playback starts.
    SDL_PauseAudioDevice(device_, 0);
    return true;
}

void SdlOutput::Close()
{
    if (device_ != 0) SDL_CloseAudioDevice(device_);
    device_ = 0;
    if (driverInit_) SDL_AudioQuit();
    if (subsystemInit_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
    // Cleared so that a repeated Close undoes nothing twice.
    driverInit_ = subsystemInit_ = false;
    driverName_.clear();
}

void SdlOutput::Queue(const float* interleaved, int frames)
{
    if (device_ == 0 || frames <= 0) return;
    // Tested before adding, so one block may overshoot the limit; beyond it, whole blocks are
    // dropped.
    if (SDL_GetQueuedAudioSize(device_) > maxQueuedBytes_) return;
    SDL_QueueAudio(device_, interleaved, static_cast<uint32_t>(frames) * 2 * sizeof(float));
}

#else

bool SdlOutput::Open(int, const char*, std::string* why)
{
    if (why) *why = "built without SDL2";
    return false;
}

bool SdlOutput::OpenWith(int, const char*, std::string*)
{
    return false;
}
void SdlOutput::Close() {}
void SdlOutput::Queue(const float*, int) {}

#endif

}  // namespace sq
