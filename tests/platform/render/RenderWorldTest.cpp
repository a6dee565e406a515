/*
 * Runs engine frames over small scenes and checks what the rendering side holds afterwards:
 * entities in the RenderWorld, the draw list, the light and the particle batches. A test builds
 * its objects with Thing or StillParticles, calls Frame so that their state reaches the
 * RenderSystem and is culled and sorted, then reads the result there. Moves, new colours and
 * rebuilt meshes are therefore checked only after a further Frame. The handle test stands apart
 * and works on a bare RenderWorld.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include <unistd.h>

#include "platform/cameras/Camera.h"
#include "platform/cameras/CameraTypes.h"
#include "platform/core/Debug.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Transform.h"
#include "platform/particles/ParticleSystem.h"
#include "platform/reflect/EngineTypes.h"
#include "platform/reflect/SceneFile.h"
#include "platform/render/Light.h"
#include "platform/render/Mesh.h"
#include "platform/render/MeshFilter.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/Meshes.h"
#include "platform/render/ParticleSystemRenderer.h"
#include "platform/render/RenderSystem.h"
#include "platform/render/RenderTypes.h"
#include "platform/render/RenderWorld.h"
#include "platform/render/Textures.h"
#include "platform/render/Tube.h"
#include "platform/render/null/NullBackend.h"

#include "TestView.h"

namespace sq {
namespace {

// A handle pairs a slot's index with a generation, and reusing the slot changes the generation.
// The holder of an old handle can therefore neither read nor destroy the entity that has since
// taken its slot.
TEST(RenderWorldHandles, AStaleHandleStaysStaleWhenItsSlotIsReused)
{
    RenderWorld world;
    const RenderHandle a = world.Create();
    EXPECT_TRUE(world.IsAlive(a));
    world.Destroy(a);
    EXPECT_FALSE(world.IsAlive(a));
    const RenderHandle b = world.Create();
    EXPECT_EQ(b.index, a.index);  // the slot is reused...
    EXPECT_NE(b.generation, a.generation);
    EXPECT_EQ(world.Get(a), nullptr);  // ...and the old handle reaches nothing
    EXPECT_NE(world.Get(b), nullptr);
    world.Destroy(a);  // a second destroy through the stale handle changes nothing
    EXPECT_TRUE(world.IsAlive(b));
    EXPECT_EQ(world.liveCount(), 1u);
    // A handle that was never given out must name nothing, even while an entity is alive in the
    // world.
    EXPECT_FALSE(world.IsAlive(RenderHandle{}));
}

// The test view (TestView.h).
class RenderSceneTest : public ::testing::Test {
protected:
    // The engine is a member, so it is already constructed when this body opens the view.
    RenderSceneTest() { OpenTestView(); }

    // Builds an object with a mesh and a renderer, and returns the renderer, through which a test
    // reaches the handle, the material and the object itself. The mesh is looked up by name, so
    // the shader and position can differ between things that use one mesh.
    MeshRenderer& Thing(const char* name, Vector3 at, const char* mesh = "box", Shader shader = Shader::Lit)
    {
        GameObject& go = GameObject::Create(name);
        go.transform().setPosition(at);
        go.AddComponent<MeshFilter>().mesh = Meshes::Find(mesh);
        auto& r = go.AddComponent<MeshRenderer>();
        r.material.shader = shader;
        return r;
    }

    // Turns the draw list back into object names, in drawing order, by looking for the renderer
    // whose handle has the item's slot index. The generation is not compared, so call this right
    // after a Frame, while list and handles describe the same entities. An item that matches no
    // renderer adds no name.
    std::vector<std::string> Drawn() const
    {
        std::vector<std::string> names;
        const RenderSystem& rs = *RenderSystem::currentOrNull();
        for (const DrawItem& d : rs.drawList()) {
            for (MeshRenderer* r : GameObject::FindObjectsOfType<MeshRenderer>()) {
                if (r->handle().index == d.entity) names.push_back(r->gameObject().name);
            }
        }
        return names;
    }

    void Frame() { engine.Frame(1.0f / 60); }

    Engine engine;
};

TEST_F(RenderSceneTest, OnlyWhatTheCameraSeesIsDrawn)
{
    Thing("Ahead", {0, 0, 10});
    Thing("Behind", {0, 0, -10});
    // A 60-degree-high 16:9 view is 45.7 degrees wide each side of the axis.
    Thing("FarLeft", {-30, 0, 10});     // 71.6 degrees off the axis: out
    Thing("EdgeLeft", {-10.8f, 0, 10});  // its centre at 47.2 degrees, its near corner at 44.4: in
    Thing("PastDrawDistance", {0, 0, 300});
    RenderQuality q = RenderQuality::ForLevel(1);
    // Level 1 alone would give 150 m. The box at 300 m is beyond either distance, though it stands
    // straight ahead and so passes the frustum.
    q.drawDistance = 200;
    RenderSystem::Get().SetQuality(q);
    Frame();
    const auto drawn = Drawn();
    EXPECT_EQ(drawn, (std::vector<std::string>{"Ahead", "EdgeLeft"}));
    // The backend must have been given as many draws as the list holds. The cast needs the test
    // view to run on the null backend.
    EXPECT_EQ(static_cast<NullBackend&>(RenderSystem::Get().backend()).lastDrawCount(), 2u);
}

TEST_F(RenderSceneTest, OpaqueSortsByMeshNearToFarAndTransparentComesLastFarToNear)
{
    Thing("GlassNear", {0, 0, 5}, "box", Shader::Transparent);
    Thing("GlassFar", {0, 0, 20}, "box", Shader::Transparent);
    Thing("BoxFar", {0, 0, 30}, "box");
    Thing("BoxNear", {0, 0, 8}, "box");
    // At 12 m the ball lies between the boxes at 8 and 30 m, so a sort by depth alone would put it
    // between them and split the pair.
    Thing("Ball", {0, 0, 12}, "sphere");
    Frame();
    const auto drawn = Drawn();
    ASSERT_EQ(drawn.size(), 5u);
    // The two boxes share a mesh and stay together, the nearer first.
    const auto boxNear = std::find(drawn.begin(), drawn.end(), "BoxNear") - drawn.begin();
    const auto boxFar = std::find(drawn.begin(), drawn.end(), "BoxFar") - drawn.begin();
    // Whether the ball comes before or after the boxes is left open. The glass takes the last two
    // places either way, behind three opaque things.
    EXPECT_EQ(boxFar, boxNear + 1);
    EXPECT_EQ(drawn[3], "GlassFar");
    EXPECT_EQ(drawn[4], "GlassNear");
}

TEST_F(RenderSceneTest, TheWorldFollowsMovesChangesAndDisabling)
{
    MeshRenderer& r = Thing("Box", {0, 0, 10});
    Frame();
    const RenderWorld& world = RenderSystem::Get().world();
    ASSERT_NE(world.Get(r.handle()), nullptr);
    EXPECT_NEAR(world.Get(r.handle())->worldBounds.center().z, 10, 1e-5f);

    r.transform().setPosition({2, 0, 10});
    r.transform().setLocalScale({3, 3, 3});
    r.material.color = Color::red();
    Frame();
    EXPECT_NEAR(world.Get(r.handle())->worldBounds.center().x, 2, 1e-5f);
    // The box is 1 m wide, so a scale of 3 gives half of 3 m, 1.5, on each side of its centre.
    EXPECT_NEAR(world.Get(r.handle())->worldBounds.extents().x, 1.5f, 1e-5f);
    EXPECT_EQ(world.Get(r.handle())->material.color, Color::red());

    // Copied before the renderer is disabled, so the check below asks about the entity that was
    // alive, whatever the renderer's own handle becomes.
    const RenderHandle old = r.handle();
    r.setEnabled(false);
    // No Frame comes between: disabling must give the entity back at once, not at the next update.
    EXPECT_FALSE(world.IsAlive(old));
    Frame();
    EXPECT_TRUE(Drawn().empty());
    r.setEnabled(true);
    Frame();
    EXPECT_EQ(Drawn(), (std::vector<std::string>{"Box"}));

    Destroy(r.gameObject());
    Frame();
    EXPECT_EQ(world.liveCount(), 0u);
}

// A part that nothing touched is passed over, so each kind of change must
// still reach its entity on its own: a parent's move, the part's colour, its
// shadows, and its mesh rebuilt in place.
TEST_F(RenderSceneTest, ASteadyPartStillTakesEachChangeOnItsOwn)
{
    GameObject& holder = GameObject::Create("Holder");
    holder.transform().setPosition({0, 0, 10});
    Mesh own;
    own.vertices = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
    // Wound to face the camera: the edges (0, 1, 0) and (1, 0, 0) have the cross product (0, 0,
    // -1), which points back towards the origin.
    own.triangles = {0, 2, 1};
    own.MarkChanged();
    GameObject& part = GameObject::Create("Part");
    // With false the part keeps its local values instead of its place in the world. Its local x of
    // 1 under the holder's 0 then puts the mesh's left edge at world x 1.
    part.transform().SetParent(&holder.transform(), false);
    part.transform().setLocalPosition({1, 0, 0});
    part.AddComponent<MeshFilter>().mesh = &own;
    MeshRenderer& r = part.AddComponent<MeshRenderer>();
    Frame();
    // The first frame enters the part in the world; the second passes with nothing changed, so the
    // part is steady before the changes begin.
    Frame();
    const RenderWorld& world = RenderSystem::Get().world();
    // Looks the entity up afresh at each check, so no pointer into the world is kept across a
    // Frame.
    auto entity = [&] { return world.Get(r.handle()); };
    ASSERT_NE(entity(), nullptr);
    EXPECT_NEAR(entity()->worldBounds.min.x, 1, 1e-5f);

    holder.transform().setPosition({5, 0, 10});
    Frame();
    EXPECT_NEAR(entity()->worldBounds.min.x, 6, 1e-5f) << "the parent's move";
    EXPECT_NEAR(entity()->world.translation().x, 6, 1e-5f);

    r.material.color = Color::red();
    Frame();
    EXPECT_EQ(entity()->material.color, Color::red()) << "the colour alone";

    r.castShadows = false;
    Frame();
    EXPECT_FALSE(entity()->castShadows) << "the shadows alone";

    own.vertices = {{0, 0, 0}, {3, 0, 0}, {0, 1, 0}};
    // The filter still points at the same mesh, so the pointer cannot show that the vertices
    // differ; this call announces it. The new right edge is 5 + 1 + 3 = 9.
    own.MarkChanged();
    Frame();
    EXPECT_NEAR(entity()->worldBounds.max.x, 9, 1e-5f) << "the mesh rebuilt in place";
    // The mesh is local to this test while the engine lives on in the fixture, so the part that
    // points at it must be gone before the test returns.
    Destroy(part);
    Frame();
}

TEST_F(RenderSceneTest, TheSceneLightSetsTheSunAndASecondOneIsRefusedAloud)
{
    GameObject& sun = GameObject::Create("Sun");
    // A pitch of 90 degrees turns the forward axis +z to -y, hence the direction of -1 in y
    // expected below.
    sun.transform().setEulerAngles({90, 0, 0});  // straight down
    Light& light = sun.AddComponent<Light>();
    light.fogEnd = 99;
    // The sink must exist before the second light is added, because the refusal is logged during
    // AddComponent, before a Frame has run.
    MemoryLogSink log;
    GameObject::Create("Moon").AddComponent<Light>();
    EXPECT_TRUE(log.Contains("/Moon is ignored while /Sun shines"));
    Frame();
    const LightState& l = RenderSystem::Get().light();
    EXPECT_TRUE(l.present);
    EXPECT_NEAR(l.direction.y, -1, 1e-5f);
    // The value set on the first light shows that the second did not overwrite the state.
    EXPECT_FLOAT_EQ(l.fogEnd, 99);
}

TEST_F(RenderSceneTest, ATubeFollowsItsPointsEveryFrame)
{
    // Left at the origin and unturned, so the body's space equals the world's and the tube's
    // vertices can be compared with the segments' positions directly.
    GameObject& body = GameObject::Create("Body");
    std::vector<Ref<Transform>> points;
    for (int i = 0; i < 3; ++i) {
        GameObject& seg = GameObject::Create("Segment" + std::to_string(i));
        seg.transform().setPosition({0, 0, 10.0f + static_cast<float>(i)});
        points.emplace_back(&seg.transform());
    }
    // There is no MeshFilter here: the tube builds the mesh that this renderer draws.
    body.AddComponent<MeshRenderer>();
    Tube& tube = body.AddComponent<Tube>();
    tube.points = points;
    tube.radius = 0.25f;
    Frame();
    EXPECT_EQ(Drawn(), (std::vector<std::string>{"Body"}));
    points[2]->setPosition({4, 0, 12});
    Frame();
    // The tail's tip is the last point, in the body's space.
    EXPECT_NEAR(Vector3::Distance(tube.mesh().vertices.back(), {4, 0, 12}), 0, 1e-5f);
    // A destroyed segment drops out of the chain rather than breaking it.
    Destroy(points[2]->gameObject());
    Frame();
    // The second frame lets the tube build from the chain after the destruction has taken effect.
    // The tip then falls back to the middle segment at z 11.
    Frame();
    EXPECT_NEAR(Vector3::Distance(tube.mesh().vertices.back(), {0, 0, 11}), 0, 1e-5f);
}

TEST_F(RenderSceneTest, SceneFilesNameMeshesByGeneratorAndByParameters)
{
    // The process id keeps test runs going on side by side from writing to the same file.
    const std::string file =
        ::testing::TempDir() + "sq_render_scene_" + std::to_string(::getpid()) + ".scene";
    // The stream is a temporary, closed at the end of this statement, so the whole text is in the
    // file before Build reads it.
    std::ofstream(file) << R"({"objects": [
        {"name": "Ball", "position": [0, 0, 10], "components": [
            {"type": "MeshFilter", "mesh": "sphere"},
            {"type": "MeshRenderer", "material": {"color": "#FF0000", "shader": "Unlit"}}]},
        {"name": "Post", "position": [1, 0, 10], "components": [
            {"type": "MeshFilter", "procedural": {"shape": "Cylinder", "size": [0.2, 3, 0.2], "segments": 8}},
            {"type": "MeshRenderer"}]},
        {"name": "Post2", "position": [-1, 0, 10], "components": [
            {"type": "MeshFilter", "procedural": {"shape": "Cylinder", "size": [0.2, 3, 0.2], "segments": 8}},
            {"type": "MeshRenderer"}]}
    ]})";
    std::string error;
    Engine::DeferredLifecycle deferred(engine);
    const bool built = SceneFile::Build(file, {}, &error);
    deferred.Close();
    // The file is removed before the assertion, which leaves the test on failure and would
    // otherwise leave the file behind.
    std::filesystem::remove(file);
    ASSERT_TRUE(built) << error;
    Frame();

    const Mesh* ball = GameObject::Find("Ball")->GetComponent<MeshFilter>()->mesh.get();
    ASSERT_NE(ball, nullptr);
    EXPECT_NEAR(ball->bounds().max.y, 0.5f, 1e-4f);
    const MeshRenderer* br = GameObject::Find("Ball")->GetComponent<MeshRenderer>();
    EXPECT_EQ(br->material.shader, Shader::Unlit);
    EXPECT_EQ(br->material.color, Color::red());
    const Mesh* post = GameObject::Find("Post")->GetComponent<MeshFilter>()->mesh.get();
    ASSERT_NE(post, nullptr);
    EXPECT_NEAR(post->bounds().max.y, 1.5f, 1e-4f);
    // Equal parameters must lead to one mesh, compared here by address. Two equal copies would
    // fail, and would also keep the posts from sorting together as one mesh.
    EXPECT_EQ(post, GameObject::Find("Post2")->GetComponent<MeshFilter>()->mesh.get());  // shared
    EXPECT_EQ(Drawn().size(), 3u);
}

// Both ways out are tried, climbing with .. and starting from the root. Each must give null, and
// the log must tell the reason.
TEST_F(RenderSceneTest, AMeshFileOutsideTheAssetsFolderIsRefused)
{
    MemoryLogSink log;
    EXPECT_EQ(Meshes::Find("../secret.obj"), nullptr);
    EXPECT_EQ(Meshes::Find("/etc/x.obj"), nullptr);
    EXPECT_TRUE(log.Contains("a mesh file is a path inside the assets folder"));
}

// A still system at `at` that emits only when told.
ParticleSystem& StillParticles(const char* name, Vector3 at, Color color, float size)
{
    GameObject& go = GameObject::Create(name);
    go.transform().setPosition(at);
    auto& ps = go.AddComponent<ParticleSystem>();
    // Together these settings leave Emit as the only source of particles, born at the object's
    // position and at rest. Tests can then expect exact counts and depths.
    ps.main.playOnAwake = false;
    ps.main.startSpeed = 0;
    ps.main.startColor = color;
    ps.main.startSize = size;
    ps.main.simulationSpace = ParticleSystem::SimulationSpace::World;
    ps.shape.enabled = false;
    ps.emission.enabled = false;
    return ps;
}

TEST_F(RenderSceneTest, EachSystemsLiveParticlesBecomeOneDrawFarToNear)
{
    ParticleSystem& near = StillParticles("Near", {0, 0, 5}, Color{1, 0.5f, 0.25f, 1}, 0.4f);
    ParticleSystem& far = StillParticles("Far", {1, 0, 20}, Color{0, 1, 0, 1}, 2);
    StillParticles("Idle", {0, 0, 8}, Color::white(), 1);
    // The near system emits first, yet its batch must come second: the order follows depth, 20
    // before 5, not the order of creation or emission.
    near.Emit(12);
    far.Emit(3);
    Frame();

    const ParticleDrawList& list = RenderSystem::Get().particleDrawList();
    ASSERT_EQ(list.batches.size(), 2u);  // the idle system has nothing to draw
    EXPECT_EQ(list.batches[0].system, static_cast<uint64_t>(far.GetInstanceID()));
    EXPECT_EQ(list.batches[0].count, 3u);
    EXPECT_NEAR(list.batches[0].depth, 20, 1e-3);
    EXPECT_EQ(list.batches[1].system, static_cast<uint64_t>(near.GetInstanceID()));
    ASSERT_EQ(list.batches[1].count, 12u);
    EXPECT_NEAR(list.batches[1].depth, 5, 1e-3);
    for (uint32_t i = 0; i < 12; ++i) {
        // The batches share one vertex array, and each owns the run of count vertices that starts
        // at first.
        const ParticleVertex& v = list.vertices[list.batches[1].first + i];
        EXPECT_NEAR(v.z, 5, 1e-3);
        EXPECT_FLOAT_EQ(v.size, 0.4f);
        EXPECT_FLOAT_EQ(v.r, 1);
        EXPECT_FLOAT_EQ(v.g, 0.5f);
        EXPECT_FLOAT_EQ(v.b, 0.25f);
    }
    EXPECT_NE(list.sprite, nullptr);

    // Cleared and disabled systems drop out; the survivor keeps one draw.
    near.Clear();
    far.setEnabled(false);
    // Emitting into the disabled system checks that being disabled, and not merely being empty,
    // keeps it out of the list.
    far.Emit(1);
    Frame();
    // The list is a reference to the system's own, so it shows the new frame without being fetched
    // again.
    EXPECT_TRUE(list.batches.empty());
    near.Emit(2);
    Frame();
    ASSERT_EQ(list.batches.size(), 1u);
    EXPECT_EQ(list.batches[0].count, 2u);
}

TEST_F(RenderSceneTest, ParticleSystemsDrawAsTheirRendererSaysAndOnlyWhereTheViewSeesThem)
{
    ParticleSystem& confetti = StillParticles("Confetti", {0, 0, 10}, Color::white(), 0.2f);
    auto& look = confetti.gameObject().AddComponent<ParticleSystemRenderer>();
    look.blend = ParticleBlend::Alpha;
    look.sprite = Textures::Find("ParticleFlat");
    look.nearFade = 1;
    ParticleSystem& glow = StillParticles("Glow", {0, 0, 6}, Color::white(), 0.5f);
    // The view is 45.74 degrees wide each side (tan = 0.5774 * 16 / 9 = 1.0264).
    // At x = -10.8, z = 10 a point is outside (the edge is at -10.26). A 2 m
    // square reaches 1.41 m: its box's corner (-9.39, 11.41) is inside
    // (edge at -11.71); a 0.2 m one reaches (-10.66, 10.14), still outside (-10.41).
    ParticleSystem& bigAtEdge = StillParticles("BigAtEdge", {-10.8f, 0, 10}, Color::white(), 2);
    ParticleSystem& smallAtEdge = StillParticles("SmallAtEdge", {-10.8f, 0, 10}, Color::white(), 0.2f);
    ParticleSystem& behind = StillParticles("Behind", {0, 0, -10}, Color::white(), 1);
    ParticleSystem& aside = StillParticles("Aside", {-30, 0, 10}, Color::white(), 1);
    // Four particles each make the vertex total tell how many systems were kept: three batches
    // give 12, whereas a culled system's leftovers would raise it.
    for (ParticleSystem* ps : {&confetti, &glow, &bigAtEdge, &smallAtEdge, &behind, &aside}) ps->Emit(4);
    Frame();

    const ParticleDrawList& list = RenderSystem::Get().particleDrawList();
    // The small one at the edge, the one behind and the one far aside, which stands 71.6 degrees
    // off the axis.
    EXPECT_EQ(list.culled, 3);
    ASSERT_EQ(list.batches.size(), 3u);
    // Finds a system's batch by instance id, since the batches are ordered by depth. Null means
    // that the system was not drawn.
    auto batchOf = [&](const ParticleSystem& ps) -> const ParticleBatch* {
        for (const ParticleBatch& b : list.batches)
            if (b.system == static_cast<uint64_t>(ps.GetInstanceID())) return &b;
        return nullptr;
    };
    ASSERT_NE(batchOf(bigAtEdge), nullptr);
    const ParticleBatch* c = batchOf(confetti);
    const ParticleBatch* g = batchOf(glow);
    ASSERT_NE(c, nullptr);
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(c->blend, ParticleBlend::Alpha);
    EXPECT_EQ(c->sprite, Textures::Find("ParticleFlat"));
    EXPECT_FLOAT_EQ(c->nearFade, 1);
    // Without a renderer: additive soft glows.
    EXPECT_EQ(g->blend, ParticleBlend::Additive);
    // Lookups by name must give the same texture each time for this comparison of pointers to
    // hold.
    EXPECT_EQ(g->sprite, Textures::Find("ParticleSoft"));
    EXPECT_FLOAT_EQ(g->nearFade, 0.6f);
    // Culled systems leave nothing behind in the vertex array.
    EXPECT_EQ(list.vertices.size(), 12u);

    // Turning round brings the one behind into view and sends the others out.
    Camera::main()->transform().setRotation(Quaternion::Euler(0, 180, 0));
    // Nothing is emitted again: the particles from before must still be alive and are only culled
    // anew. Of the six systems one is now in view, so five are culled.
    Frame();
    ASSERT_EQ(list.batches.size(), 1u);
    EXPECT_EQ(list.batches[0].system, static_cast<uint64_t>(behind.GetInstanceID()));
    EXPECT_EQ(list.culled, 5);
}

}  // namespace
}  // namespace sq
