#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace sq {

// The sound card, through SDL2's audio queue. The mixer pushes each frame's
// samples from the main thread; SDL's own thread drains them at the card's
// pace. Without SDL, or without any device, it stays closed and the game is
// simply silent.
class SdlOutput {
public:
    SdlOutput() = default;
    ~SdlOutput();
    SdlOutput(const SdlOutput&) = delete;
    SdlOutput& operator=(const SdlOutput&) = delete;

    // `driver` null: SDL's choice. When that gives no device, SDL's dummy
    // driver is opened instead (it consumes samples at the right pace and
    // plays nothing). False, with the reason in `why`, if even that fails.
    bool Open(int sampleRate, const char* driver, std::string* why);
    void Close();
    bool isOpen() const { return device_ != 0; }
    const std::string& driverName() const { return driverName_; }

    // Interleaved stereo float. Dropped rather than queued once SDL holds
    // more than a few frames, so a stalled card cannot make the sound lag.
    void Queue(const float* interleaved, int frames);

private:
    bool OpenWith(int sampleRate, const char* driver, std::string* why);

    uint32_t device_ = 0;
    bool subsystemInit_ = false;  // SDL_InitSubSystem(AUDIO) is ours to undo
    bool driverInit_ = false;     // SDL_AudioInit(driver) is ours to undo
    uint32_t maxQueuedBytes_ = 0;
    std::string driverName_;
};

}  // namespace sq
