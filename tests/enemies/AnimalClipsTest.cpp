#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>

#include "platform/animation/AnimationClip.h"
#include "platform/animation/AnimationWorld.h"
#include "platform/core/Engine.h"
#include "platform/core/Quaternion.h"

namespace sq {
namespace {

// The walk's keys, from its table: 0.8 s, legs swing 25 degrees about x at
// the quarter points (front left forward first), the neck and head keep their
// rest tilt (-30 and 30) and nod 2 degrees, the tail sits 20 degrees up and
// wags 12 to each side. Halfway between two keys about one axis lies half
// the angle.
TEST(AnimalClipsTest, TheWalkTurnsEachBoneAsItsTableSays)
{
    const char* dir = std::getenv("SQ_ASSETS");
    Engine engine{EngineOptions{dir ? dir : "assets", 0}};
    std::shared_ptr<const AnimationClip> walk = AnimationWorld::Get().LoadClip("QuadrupedWalk");
    ASSERT_NE(walk, nullptr);
    struct Case {
        const char* path;
        float time;
        Vector3 euler;  // degrees
    };
    const Case cases[] = {
        {"Body/LegFL", 0.2f, {25, 0, 0}},  {"Body/LegFL", 0.6f, {-25, 0, 0}}, {"Body/LegFL", 0.1f, {12.5f, 0, 0}},
        {"Body/LegFR", 0.2f, {-25, 0, 0}}, {"Body/Neck/Head", 0.2f, {28, 0, 0}}, {"Body/Tail", 0, {-20, -12, 0}},
        {"Body/Tail", 0.4f, {-20, 12, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.path) + " at " + std::to_string(c.time));
        const AnimationClip::Bone* bone = nullptr;
        for (const AnimationClip::Bone& b : walk->bones) {
            if (b.path == c.path) bone = &b;
        }
        ASSERT_NE(bone, nullptr);
        const Quaternion got = AnimationClip::SampleRotation(*bone, c.time);
        const Quaternion want = Quaternion::Euler(c.euler);
        const float dot = Quaternion::Dot(got, want);
        EXPECT_GT(std::fabs(dot), 0.99999f) << "apart by " << 2 * std::acos(std::fmin(1.0f, std::fabs(dot))) * 57.3f
                                             << " degrees";
    }
}

}  // namespace
}  // namespace sq
