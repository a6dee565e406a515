/*
 * Runs RenderQuality::ForLevel over a table of levels and compares the settings it returns with
 * fixed values, so a changed preset needs its row changed too. Outside levels must give the
 * nearest end: -3 the row of 0, 9 the row of 5.
 */
#include <gtest/gtest.h>

#include "platform/render/RenderQuality.h"

namespace sq {
namespace {

TEST(RenderQualityTest, EachNamedLevelDrawsMoreThanTheOneBelowAndOutsideValuesClamp)
{
    struct Case {
        int level;
        bool shadows;
        int mapSize, taps, samples;
        float drawDistance;
    };
    // Very Low .. Ultra, then a level below and above the list.
    const Case cases[] = {
        {0, false, 512, 1, 0, 100}, {1, true, 1024, 1, 0, 150}, {2, true, 1024, 4, 0, 200},
        {3, true, 2048, 4, 2, 300}, {4, true, 2048, 4, 4, 400}, {5, true, 4096, 4, 4, 500},
        {-3, false, 512, 1, 0, 100}, {9, true, 4096, 4, 4, 500},
    };
    for (const Case& c : cases) {
        // The rows share the checks below, so the trace tells which level failed.
        SCOPED_TRACE(c.level);
        const RenderQuality q = RenderQuality::ForLevel(c.level);
        EXPECT_EQ(q.shadows, c.shadows);
        EXPECT_EQ(q.shadowMapSize, c.mapSize);
        EXPECT_EQ(q.shadowTaps, c.taps);
        EXPECT_EQ(q.antiAliasing, c.samples);
        EXPECT_FLOAT_EQ(q.drawDistance, c.drawDistance);
        EXPECT_FLOAT_EQ(q.resolutionScale, 1.0f);
    }
}

}  // namespace
}  // namespace sq
