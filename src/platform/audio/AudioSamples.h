#pragma once

#include <vector>

namespace sq {

// Sound as a generator makes it, before it becomes a clip: plain numbers
// that any thread may build.
struct AudioSamples {
    std::vector<float> data;  // PCM in [-1, 1], interleaved by channel
    int channels = 1;         // 1 mono, 2 stereo
    int frequency = 0;        // sample frames per second
};

}  // namespace sq
