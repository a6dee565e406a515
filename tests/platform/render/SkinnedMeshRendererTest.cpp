#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/core/Debug.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Transform.h"
#include "platform/render/Mesh.h"
#include "platform/render/RenderSystem.h"
#include "platform/render/RenderWorld.h"
#include "platform/render/SkinnedMeshRenderer.h"

#include "TestView.h"

namespace sq {
namespace {

void ExpectNear(const Vector3& actual, const Vector3& expected, const char* what)
{
    EXPECT_NEAR(actual.x, expected.x, 1e-4f) << what;
    EXPECT_NEAR(actual.y, expected.y, 1e-4f) << what;
    EXPECT_NEAR(actual.z, expected.z, 1e-4f) << what;
}

// Destroys an object during the frame's updates, before the renderer reads the world.
class DestroyInUpdate : public Component {
public:
    GameObject* target = nullptr;
    void Update() override
    {
        if (target) DestroyImmediate(*target);
        target = nullptr;
    }
};

// A two-bone arm on a rig at (0, 0, 10), seen from the origin down +z. The
// upper bone stands 1 m above the rig; the lower one 2 m in front of it,
// turned 90 degrees about y. Each bone carries one triangle, given in the
// rig's space at that pose:
//   upper: (0, 1, 0) (1, 1, 0) (0, 2, 0), on the bone (0, 0, 0) (1, 0, 0) (0, 1, 0);
//   lower: (0, 1, 2) (0, 1, 3) (0, 2, 2), on the bone (0, 0, 0) (-1, 0, 0) (0, 1, 0)
//   (+z turned -90 degrees about y is -x).
// Bind poses: upper T(0, -1, 0); lower R(y, -90) T(0, -1, -2).
class SkinnedMeshRendererTest : public ::testing::Test {
protected:
    SkinnedMeshRendererTest()
    {
        OpenTestView();

        rig = &GameObject::Create("Rig");
        rig->transform().setPosition({0, 0, 10});
        upper = &GameObject::Create("Upper");
        upper->transform().SetParent(&rig->transform(), false);
        upper->transform().setLocalPosition({0, 1, 0});
        lower = &GameObject::Create("Lower");
        lower->transform().SetParent(&upper->transform(), false);
        lower->transform().setLocalPosition({0, 0, 2});
        lower->transform().setLocalRotation(Quaternion::Euler(0, 90, 0));

        mesh.vertices = {{0, 1, 0}, {1, 1, 0}, {0, 2, 0}, {0, 1, 2}, {0, 1, 3}, {0, 2, 2}};
        mesh.triangles = {0, 2, 1, 3, 5, 4};
        mesh.boneIndices = {0, 0, 0, 1, 1, 1};
        mesh.bindposes = {Matrix4::TRS({0, -1, 0}, Quaternion::identity(), Vector3::one()),
                          Matrix4::TRS({0, 0, 0}, Quaternion::Euler(0, -90, 0), Vector3::one()) *
                              Matrix4::TRS({0, -1, -2}, Quaternion::identity(), Vector3::one())};
        mesh.RecalculateNormals();
        mesh.MarkChanged();

        skin = &rig->AddComponent<SkinnedMeshRenderer>();
        skin->sharedMesh = &mesh;
        skin->bones = {Ref<Transform>(upper->transform()), Ref<Transform>(lower->transform())};
    }

    void Frame() { engine.Frame(1.0f / 60); }
    const RenderEntity* Entity() const { return RenderSystem::Get().world().Get(skin->handle()); }
    const Matrix4* Palette() const { return RenderSystem::Get().world().palette(*Entity()); }

    Engine engine;
    Mesh mesh;
    GameObject *rig = nullptr, *upper = nullptr, *lower = nullptr;
    SkinnedMeshRenderer* skin = nullptr;
};

TEST_F(SkinnedMeshRendererTest, ThePaletteAndBoundsFollowTheBones)
{
    // The mesh's own boxes, on each bone.
    ASSERT_EQ(mesh.boneBounds().size(), 2u);
    ExpectNear(mesh.boneBounds()[1].min, {-1, 0, 0}, "lower bone's box, min");
    ExpectNear(mesh.boneBounds()[1].max, {0, 1, 0}, "lower bone's box, max");

    Frame();
    ASSERT_NE(Entity(), nullptr);
    ASSERT_EQ(Entity()->paletteCount, 2u);
    // At the pose the mesh was built in, each bone's matrix is the rig's own: T(0, 0, 10).
    for (int b = 0; b < 2; ++b) {
        const Matrix4 m = Palette()[b];
        ExpectNear(m.translation(), {0, 0, 10}, "bone matrix at rest, translation");
        ExpectNear(m.MultiplyVector({1, 0, 0}), {1, 0, 0}, "bone matrix at rest, x axis");
        ExpectNear(m.MultiplyVector({0, 0, 1}), {0, 0, 1}, "bone matrix at rest, z axis");
    }
    // Both triangles where they stand: x 0..1, y 1..2, z 10..13.
    ExpectNear(Entity()->worldBounds.min, {0, 1, 10}, "bounds min at rest");
    ExpectNear(Entity()->worldBounds.max, {1, 2, 13}, "bounds max at rest");
    EXPECT_EQ(RenderSystem::Get().drawList().size(), 1u) << "one draw for both bones";

    // The upper bone turns 90 degrees about y: the lower one, 2 m along the
    // upper's +z, now stands 2 m along +x at (2, 1, 10), turned 180 degrees;
    // its triangle's far corner (on the bone -x) goes to (2, 1, 10) + (1, 0, 0).
    upper->transform().setLocalRotation(Quaternion::Euler(0, 90, 0));
    Frame();
    ExpectNear(Palette()[1].MultiplyPoint({0, 1, 3}), {3, 1, 10}, "lower triangle's far corner after the turn");
    ExpectNear(Palette()[1].MultiplyPoint({0, 1, 2}), {2, 1, 10}, "lower triangle's first corner after the turn");
    // The upper triangle turns in place: (1, 1, 0) goes to (0, 1, -1) in the rig, (0, 1, 9) in the world.
    ExpectNear(Palette()[0].MultiplyPoint({1, 1, 0}), {0, 1, 9}, "upper triangle's corner after the turn");
    // Bounds: upper x 0, y 1..2, z 9..10; lower x 2..3, y 1..2, z 10.
    ExpectNear(Entity()->worldBounds.min, {0, 1, 9}, "bounds min after the turn");
    ExpectNear(Entity()->worldBounds.max, {3, 2, 10}, "bounds max after the turn");
}

// A bone set free (as a ragdoll's bone is moved by its body, in world space)
// takes its part along, however far it goes, and the culling box follows it
// there: a limb thrown out of the view stops drawing only when all of it is out.
TEST_F(SkinnedMeshRendererTest, ABoneMovedInTheWorldCarriesItsPartAndTheBoundsAlong)
{
    Frame();
    lower->transform().setPosition({0, 1, 40});
    lower->transform().setRotation(Quaternion::identity());
    Frame();
    // On the bone (-1, 0, 0), unturned: 1 m to the left of (0, 1, 40).
    ExpectNear(Palette()[1].MultiplyPoint({0, 1, 3}), {-1, 1, 40}, "lower triangle's far corner");
    ExpectNear(Entity()->worldBounds.max, {1, 2, 40}, "bounds reach the thrown bone");

    // Both bones far behind the camera: nothing drawn.
    upper->transform().setPosition({0, 1, -30});
    lower->transform().setPosition({0, 1, -40});
    Frame();
    EXPECT_TRUE(RenderSystem::Get().drawList().empty());
    // The lower bone alone comes back into view: the rig draws again.
    lower->transform().setPosition({0, 1, 20});
    Frame();
    EXPECT_EQ(RenderSystem::Get().drawList().size(), 1u);
}

// Out of view (100 m behind the camera, beyond the shadow casters' sphere:
// 30 m around (0, 0, 15) on quality 1) the renderer keeps the box it had, x
// 0..1, y 1..2, z 0..3 in the rig's space, and moves it with the rig, but its
// palette waits at the last place it was read (the rig's (0, 0, -100)) unless
// told to update off screen. Walking back in, it is placed and drawn that frame.
TEST_F(SkinnedMeshRendererTest, OutOfViewTheBoxFollowsTheRendererAndThePaletteWaits)
{
    struct Case {
        bool updateWhenOffscreen;
        Vector3 paletteOutside;  // bone 0's translation while the rig stands at (50, 0, -100)
    };
    const Case cases[] = {{false, {0, 0, -100}}, {true, {50, 0, -100}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.updateWhenOffscreen ? "updating off screen" : "culled");
        skin->updateWhenOffscreen = c.updateWhenOffscreen;
        rig->transform().setPosition({0, 0, 10});
        Frame();
        EXPECT_TRUE(skin->isVisible());
        rig->transform().setPosition({0, 0, -100});
        Frame();
        EXPECT_FALSE(skin->isVisible());
        EXPECT_TRUE(RenderSystem::Get().drawList().empty());

        rig->transform().setPosition({50, 0, -100});
        Frame();
        EXPECT_FALSE(skin->isVisible());
        ExpectNear(Entity()->worldBounds.min, {50, 1, -100}, "carried box, min");
        ExpectNear(Entity()->worldBounds.max, {51, 2, -97}, "carried box, max");
        ExpectNear(Palette()[0].translation(), c.paletteOutside, "bone matrix out of view");

        rig->transform().setPosition({0, 0, 10});
        Frame();
        EXPECT_TRUE(skin->isVisible());
        EXPECT_EQ(RenderSystem::Get().drawList().size(), 1u);
        ExpectNear(Palette()[0].translation(), {0, 0, 10}, "bone matrix back in view");
        ExpectNear(Entity()->worldBounds.max, {1, 2, 13}, "placed from the bones again");
    }
}

// Behind the camera at (0, 0, -10) the rig is outside the frustum, but its box
// (centre (0.5, 1.5, -8.5), 1.66 m out to a corner) lies 23.5 m from the
// shadow casters' centre (0, 0, 15), within their 30 m: it casts a shadow into
// the view and is kept up; one that casts none is culled. With no camera at
// all, nothing is.
TEST_F(SkinnedMeshRendererTest, AShadowIntoTheViewCountsAsSeenAndWithoutACameraAllIs)
{
    struct Case {
        bool castShadows;
        bool seen;
    };
    for (const Case c : {Case{true, true}, Case{false, false}}) {
        SCOPED_TRACE(c.castShadows ? "casting shadows" : "casting none");
        skin->castShadows = c.castShadows;
        rig->transform().setPosition({0, 0, -10});
        Frame();
        rig->transform().setPosition({0, 0, -11});
        Frame();
        EXPECT_EQ(skin->isVisible(), c.seen);
        EXPECT_TRUE(RenderSystem::Get().drawList().empty()) << "behind the camera";
        ExpectNear(Palette()[0].translation(), c.seen ? Vector3{0, 0, -11} : Vector3{0, 0, -10}, "bone matrix");
    }

    DestroyImmediate(*GameObject::Find("Main Camera"));
    rig->transform().setPosition({50, 0, -100});
    Frame();
    Frame();
    EXPECT_TRUE(skin->isVisible());
    ExpectNear(Palette()[0].translation(), {50, 0, -100}, "bone matrix with no camera");
}

TEST_F(SkinnedMeshRendererTest, ABoneDestroyedMidFrameHidesItsPartAndTheRestDraws)
{
    Frame();
    auto& killer = GameObject::Create("Killer").AddComponent<DestroyInUpdate>();
    killer.target = lower;
    Frame();
    ASSERT_NE(Entity(), nullptr);
    // The gone bone's vertices collapse to one point: its triangle has no area.
    const Matrix4 gone = Palette()[1];
    ExpectNear(gone.MultiplyPoint({0, 1, 3}), gone.MultiplyPoint({0, 2, 2}), "the gone bone's corners meet");
    // The bounds are the upper triangle's alone.
    ExpectNear(Entity()->worldBounds.min, {0, 1, 10}, "bounds min without the lower bone");
    ExpectNear(Entity()->worldBounds.max, {1, 2, 10}, "bounds max without the lower bone");
    EXPECT_EQ(RenderSystem::Get().drawList().size(), 1u);
}

// The bones are read through what was found last while nothing is destroyed:
// a list pointed at other bones between frames is still followed.
TEST_F(SkinnedMeshRendererTest, BonesPointedElsewhereAreFollowedNextFrame)
{
    Frame();
    GameObject& other = GameObject::Create("Other");
    other.transform().setPosition({5, 0, 10});
    skin->bones[1] = Ref<Transform>(other.transform());
    Frame();
    // The lower triangle now hangs on "Other", unturned at (5, 0, 10): its bind
    // pose R(y, -90) T(0, -1, -2) takes the corner (0, 1, 3) to (-1, 0, 0) on
    // the bone, so it stands at (4, 0, 10).
    ExpectNear(Palette()[1].MultiplyPoint({0, 1, 3}), {4, 0, 10}, "the far corner follows the new bone");
    ExpectNear(Palette()[0].MultiplyPoint({1, 1, 0}), {1, 1, 10}, "the upper bone is unchanged");
}

TEST_F(SkinnedMeshRendererTest, ARendererDestroyedMidFrameLeavesNothingBehind)
{
    Frame();
    EXPECT_EQ(RenderSystem::Get().world().liveCount(), 1u);
    auto& killer = GameObject::Create("Killer").AddComponent<DestroyInUpdate>();
    killer.target = rig;
    Frame();
    EXPECT_EQ(RenderSystem::Get().world().liveCount(), 0u);
    EXPECT_EQ(RenderSystem::Get().rendererCount(), 0u);
    EXPECT_TRUE(RenderSystem::Get().drawList().empty());
    Frame();
}

// Each triangle its own sub-mesh: two entities, each with its range and
// material, drawn with the one palette the bones were read into; going back
// to one sub-mesh gives the second entity back.
TEST_F(SkinnedMeshRendererTest, SubMeshesDrawWithTheirOwnMaterialsFromOnePalette)
{
    mesh.subMeshes = {{0, 3}, {3, 3}};
    mesh.MarkChanged();
    Material glow;
    glow.shader = Shader::Unlit;
    skin->materials = {Material{}, glow};
    Frame();
    const RenderWorld& world = RenderSystem::Get().world();
    const RenderEntity* second = world.Get(skin->subMeshHandle(1));
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(world.liveCount(), 2u);
    EXPECT_EQ(RenderSystem::Get().drawList().size(), 2u);
    EXPECT_EQ(Entity()->material.shader, Shader::Lit);
    EXPECT_EQ(Entity()->firstIndex, 0u);
    EXPECT_EQ(Entity()->indexCount, 3u);
    EXPECT_EQ(second->material.shader, Shader::Unlit);
    EXPECT_EQ(second->firstIndex, 3u);
    EXPECT_EQ(second->indexCount, 3u);
    EXPECT_EQ(world.palette(*second), Palette());

    mesh.subMeshes.clear();
    mesh.MarkChanged();
    Frame();
    EXPECT_EQ(world.liveCount(), 1u);
    EXPECT_FALSE(world.IsAlive(skin->subMeshHandle(1)));
    EXPECT_EQ(Entity()->indexCount, 0u) << "one range: all of it";
}

// Disabled, the renderer gives its entity and palette back; enabled again,
// it draws as before, and a renderer with more bones than a draw takes says
// so once and draws nothing.
TEST_F(SkinnedMeshRendererTest, DisablingAndTooManyBones)
{
    Frame();
    skin->setEnabled(false);
    Frame();
    EXPECT_TRUE(RenderSystem::Get().drawList().empty());
    skin->setEnabled(true);
    Frame();
    ASSERT_EQ(RenderSystem::Get().drawList().size(), 1u);
    ExpectNear(Palette()[0].translation(), {0, 0, 10}, "upper bone again");

    skin->bones.assign(SkinnedMeshRenderer::kMaxBones + 1, Ref<Transform>(upper->transform()));
    MemoryLogSink log;
    Frame();
    Frame();
    EXPECT_TRUE(RenderSystem::Get().drawList().empty());
    EXPECT_EQ(Entity()->paletteCount, 0u);
    ASSERT_EQ(log.entries.size(), 1u);
    EXPECT_TRUE(log.Contains("/Rig has 33 bones, more than the 32 one draw can take"));
}

}  // namespace
}  // namespace sq
