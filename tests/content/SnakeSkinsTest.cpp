#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "content/snake/SnakeSkins.h"
#include "platform/core/Texture.h"

namespace sq {
namespace {

struct Look {
    float back[3] = {0, 0, 0};   // mean colour of the spine side
    float belly[3] = {0, 0, 0};  // mean colour of the belly
};

// Mean colours of the columns along the spine (u near 0.75, on top of a
// tube) and the belly (u near 0.25, underneath).
Look Measure(const Texture& t)
{
    Look l;
    int nb = 0, nl = 0;
    for (int y = 0; y < t.height; ++y) {
        for (int x = 0; x < t.width; ++x) {
            const float u = static_cast<float>(x) / t.width;
            const uint8_t* p = &t.pixels[static_cast<size_t>((y * t.width + x) * 4)];
            float* into = nullptr;
            if (u > 0.65f && u < 0.85f) into = l.back, ++nb;
            if (u > 0.2f && u < 0.3f) into = l.belly, ++nl;
            if (into)
                for (int c = 0; c < 3; ++c) into[c] += p[c];
        }
    }
    for (int c = 0; c < 3; ++c) l.back[c] /= static_cast<float>(nb), l.belly[c] /= static_cast<float>(nl);
    return l;
}

float Luma(const float* c)
{
    return 0.299f * c[0] + 0.587f * c[1] + 0.114f * c[2];
}

// Every skin has a belly lighter than its back, and no two skins share a
// look: their back colours lie apart, or their patterns differ.
TEST(SnakeSkinsTest, TwelveSkinsReadApart)
{
    std::vector<Look> looks;
    std::vector<SnakeSkins::Pattern> kinds;
    for (int s = 1; s <= SnakeSkins::kSnakes; ++s) {
        for (int k = 1; k <= SnakeSkins::kSkins; ++k) {
            Texture t;
            SnakeSkins::Paint(SnakeSkins::Of(s, k), t);
            ASSERT_EQ(t.pixels.size(), static_cast<size_t>(t.width * t.height * 4));
            looks.push_back(Measure(t));
            kinds.push_back(SnakeSkins::Of(s, k).kind);
            EXPECT_GT(Luma(looks.back().belly), Luma(looks.back().back)) << SnakeSkins::Name(s, k);
        }
    }
    for (size_t i = 0; i < looks.size(); ++i) {
        for (size_t j = i + 1; j < looks.size(); ++j) {
            float d = 0;
            for (int c = 0; c < 3; ++c) d += std::pow(looks[i].back[c] - looks[j].back[c], 2.0f);
            EXPECT_TRUE(std::sqrt(d) > 40 || kinds[i] != kinds[j]) << i << " and " << j;
        }
    }
    EXPECT_EQ(SnakeSkins::Name(2, 3), "snake2_skin3");
}

}  // namespace
}  // namespace sq
