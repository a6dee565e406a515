/*
 * Tests the ground from the height formula up to a populated level. The TerrainShape tests query
 * heights and the sampled grid directly, without an engine. The PropScatter test builds a level
 * from the asset files three times and compares the prop names and positions that come back.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "content/world/PropScatter.h"
#include "content/world/TerrainShape.h"
#include "content/world/WorldTerrain.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Transform.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Physics.h"
#include "platform/physics/RaycastHit.h"
#include "platform/reflect/Resources.h"

namespace sq {
namespace {

// Floor to radius 20, rim out to 30, hills beyond; the stream and hollow are left for the tests to
// set. The 51 samples a side leave 50 gaps over 100 m, one every 2 m.
TerrainShape Arena()
{
    TerrainShape s;
    s.seed = 5;
    s.size = {100, 20, 100};
    s.resolution = 51;
    s.floorDepth = 3;
    s.arenaRadius = 20;
    s.rimWidth = 10;
    s.rimHeight = 4;
    s.hillHeight = 6;
    return s;
}

TEST(TerrainShapeTest, FlatFloorInsideTheArenaAndHillsBeyondTheRim)
{
    const TerrainShape s = Arena();
    for (float r : {0.0f, 10.0f, 19.9f}) {
        EXPECT_EQ(s.HeightAt(r, 0), 0) << r;
        EXPECT_EQ(s.HeightAt(0, -r), 0) << r;
    }
    // Past arena + rim the ground is the rim's 4 m plus 0..6 m of hills.
    for (float a = 0; a < 6.28f; a += 0.3f) {
        const float h = s.HeightAt(35 * std::cos(a), 35 * std::sin(a));
        EXPECT_GE(h, 4.0f);
        EXPECT_LE(h, 10.0f);
    }
}

TEST(TerrainShapeTest, AStreamBedAndAHollowSinkBelowTheFloor)
{
    TerrainShape s = Arena();
    s.streamDepth = 1.5f;
    s.streamOffset = 40;
    // On the stream's line (x = 0: 40 + 5 sin(5 mod 7)) the bed is 1.5 m down.
    const float line = 40 + 5 * std::sin(5.0f);
    EXPECT_NEAR(s.HeightAt(0, line), -1.5f, 1e-4);
    // sin 5 is about -0.96, so the line passes near z = 35.2, outside the rim; 8 m further, at
    // 43.2, the ground must be above the floor again.
    EXPECT_GT(s.HeightAt(0, line + 8), 0);

    // Starts from a fresh shape so the stream settings don't carry over into the hollow's check.
    s = Arena();
    s.hollowRadius = 6;
    s.hollowDepth = 0.25f;
    s.hollowCenter = {10, 0, -8};
    EXPECT_NEAR(s.HeightAt(10, -8), -0.25f, 1e-6);
    EXPECT_EQ(s.HeightAt(-10, 8), 0);  // the far side of the floor is untouched
}

TEST(TerrainShapeTest, TheSameSeedGivesTheSameGroundAndAnotherSeedAnother)
{
    TerrainShape a = Arena(), b = Arena();
    std::vector<float> first, again, other;
    a.Fill(first);
    a.Fill(again);
    b.seed = 6;
    b.Fill(other);
    ASSERT_EQ(first.size(), 51u * 51u);
    EXPECT_EQ(first, again);
    EXPECT_NE(first, other);
    // The centre sample is the floor: 3 m up a 20 m range.
    EXPECT_FLOAT_EQ(first[25 * 51 + 25], 3.0f / 20);
}

std::string AssetsDir()
{
    const char* dir = std::getenv("SQ_ASSETS");
    return dir ? dir : "assets";
}

// Holds copies, so the results can be compared after the engine that produced them is destroyed.
struct Placed {
    std::string name;
    Vector3 at;
};

// One "Forest" level: a spawn point, an animal and a coin, and its ground
// from the world's data file, stepped once.
std::vector<Placed> BuildForestLevel(int seed, std::vector<Vector3>* levelPoints = nullptr)
{
    Engine engine{EngineOptions{AssetsDir(), 0}};
    GameObject& level = GameObject::Create("Level1");
    level.transform().setPosition({80, 0, 400});
    const std::vector<Vector3> points = {{80, 0, 400}, {74, 0, 412}, {83, 0.5f, 405}};
    for (size_t i = 0; i < points.size(); ++i) {
        GameObject& p = GameObject::Create("Point" + std::to_string(i), &level.transform());
        p.transform().setPosition(points[i]);
    }
    if (levelPoints) *levelPoints = points;

    GameObject* prefab = Resources::Load("worlds/ForestGround");
    // ASSERT_NE can't be used in a function that returns a value, so the failure is recorded and
    // an empty list returned, which then fails the caller's size check.
    EXPECT_NE(prefab, nullptr);
    if (!prefab) return {};
    // Both seeds and the position are set before Close, so the components start with them and not
    // with the prefab's values.
    Engine::DeferredLifecycle deferred(engine);
    GameObject& ground = Instantiate(*prefab, &level.transform());
    ground.GetComponent<WorldTerrain>()->seed = seed;
    ground.GetComponent<PropScatter>()->seed = seed;
    ground.transform().setLocalPosition({0, 0, 0});
    deferred.Close();
    engine.Frame(1.0f / 60);

    // The snake walks on the floor at the centre, and on hills at the edge.
    RaycastHit hit;
    // From y = 30 a 60 m ray reaches down to -30, well past the floor.
    EXPECT_TRUE(Physics::Raycast({80, 30, 400}, {0, -1, 0}, hit, 60));
    EXPECT_NEAR(hit.point.y, 0, 0.01);
    EXPECT_TRUE(Physics::Raycast({80 + 50, 30, 400 - 10}, {0, -1, 0}, hit, 60));
    EXPECT_GT(hit.point.y, 2);

    std::vector<Placed> out;
    Transform* props = ground.transform().Find("Props");
    EXPECT_NE(props, nullptr);
    if (!props) return out;
    for (Transform* p : props->children())
        out.push_back({p->gameObject().name, p->position()});
    return out;
}

TEST(PropScatterTest, ASeedPlacesTheSamePropsOnTheGroundClearOfTheLevelsPoints)
{
    std::vector<Vector3> points;
    const std::vector<Placed> first = BuildForestLevel(7, &points);
    const std::vector<Placed> again = BuildForestLevel(7);
    const std::vector<Placed> other = BuildForestLevel(8);
    // Without this, empty lists would pass every comparison below; the next assert keeps again[i]
    // in range.
    ASSERT_GT(first.size(), 60u);
    ASSERT_EQ(first.size(), again.size());
    bool differs = first.size() != other.size();
    for (size_t i = 0; i < first.size(); ++i) {
        EXPECT_EQ(first[i].name, again[i].name);
        EXPECT_EQ(first[i].at, again[i].at);
        // The other seed may place fewer props, hence the bound; a different count already set the
        // flag.
        if (i < other.size() && !(first[i].at == other[i].at)) differs = true;
        if (first[i].name == "Bush") continue;  // bushes block nothing
        for (const Vector3& p : points) {
            // Distance is taken on the ground plane, so height differences can't hide a prop
            // standing too close.
            const float dx = first[i].at.x - p.x, dz = first[i].at.z - p.z;
            EXPECT_GE(std::sqrt(dx * dx + dz * dz), 1.0f) << first[i].name;
        }
    }
    EXPECT_TRUE(differs);
}

}  // namespace
}  // namespace sq
