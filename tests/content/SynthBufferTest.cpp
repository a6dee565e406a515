#include <gtest/gtest.h>

#include <vector>

#include "content/sound/Synth.h"
#include "platform/audio/ClipWorkers.h"

namespace sq {
namespace {

using synth::Buffer;

// A voice of constant value v over `count` samples from `first`.
void Constant(Buffer& b, int64_t first, int64_t count, float v)
{
    b.AddVoice(first, count, [count, v](float* out) {
        for (int64_t i = 0; i < count; ++i) out[i] = v;
    });
}

// A voice of 1, 2, 3, ... from `first`.
void Ramp(Buffer& b, int64_t first, int64_t count)
{
    b.AddVoice(first, count, [count](float* out) {
        for (int64_t i = 0; i < count; ++i) out[i] = static_cast<float>(i + 1);
    });
}

// Voices sum in the order they were added, on any number of threads:
// (1 + -1) + 1e-8 is 1e-8, while 1e-8 added first would be lost to rounding.
TEST(SynthBufferTest, VoicesSumInTheOrderAdded)
{
    const int workers = ClipWorkers::threadCount();
    for (int threads : {0, 3}) {
        SCOPED_TRACE(threads);
        ClipWorkers::SetThreadCount(threads);
        Buffer b(4.0f / synth::kRate);
        ASSERT_EQ(b.size(), 4);
        Constant(b, 1, 1, 1.0f);
        Constant(b, 1, 1, -1.0f);
        Constant(b, 1, 1, 1e-8f);
        b.Add(2, 0.5f);  // a plain add comes after the voices before it
        Constant(b, 2, 1, 0.25f);
        EXPECT_EQ(b.samples(), (std::vector<float>{0, 1e-8f, 0.75f, 0}));
    }
    ClipWorkers::SetThreadCount(workers);
}

// A looping buffer wraps a voice round its end; any other drops what falls outside.
TEST(SynthBufferTest, LoopsWrapAndOthersClip)
{
    Buffer loop(4.0f / synth::kRate, true);
    Ramp(loop, -1, 6);  // 1 at the last sample, then 2..5 from the start, 6 at sample 0 again
    EXPECT_EQ(loop.samples(), (std::vector<float>{2 + 6, 3, 4, 1 + 5}));

    Buffer clipped(4.0f / synth::kRate);
    Ramp(clipped, -1, 3);
    Ramp(clipped, 3, 3);
    EXPECT_EQ(clipped.samples(), (std::vector<float>{2, 3, 0, 1}));
}

}  // namespace
}  // namespace sq
