#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "platform/animation/AnimationClip.h"
#include "platform/animation/AnimationTypes.h"
#include "platform/animation/Animator.h"
#include "platform/animation/AnimatorController.h"
#include "platform/cameras/Camera.h"
#include "platform/cameras/CameraTypes.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Transform.h"
#include "platform/reflect/EngineTypes.h"
#include "platform/reflect/TypeInfo.h"
#include "platform/render/Mesh.h"
#include "platform/render/RenderSystem.h"
#include "platform/render/RenderTypes.h"
#include "platform/render/SkinnedMeshRenderer.h"

namespace sq {
namespace {

constexpr float kDt = 1.0f / 60;

std::string AssetsDir()
{
    if (const char* env = std::getenv("SQ_ASSETS"); env && *env) return env;
    const std::string here = __FILE__;
    return here.substr(0, here.rfind("/tests/")) + "/assets";
}

// Counts the footsteps its animator's clip calls.
class Footsteps : public Component {
public:
    int steps = 0;
    static void Reflect(Reflector& r) { r.Operation("PlayFootStepSound", &Footsteps::PlayFootStepSound); }
    void PlayFootStepSound() { ++steps; }
};

// Models whose bone "Body" slides from (0, 0, 0) to (0, 0, 1) once a second,
// looping, with a footstep at 0.5 s, drawn by a skinned renderer (one
// triangle on the bone), seen by a camera at the origin looking down +z.
// Out of view means 100 m behind it, beyond the shadow casters' sphere.
class AnimatorCullingTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        RegisterEngineTypes();
        RegisterCameraTypes();
        RegisterRenderTypes();
        RegisterAnimationTypes();
        TypeRegistry::Register<Footsteps>();
        GameObject& cam = GameObject::Create("Main Camera");
        cam.tag = "MainCamera";
        cam.AddComponent<Camera>();
        RenderSystem::Get().SetTargetSize(1280, 720);

        mesh.vertices = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
        mesh.triangles = {0, 2, 1};
        mesh.boneIndices = {0, 0, 0};
        mesh.bindposes = {Matrix4::Identity()};
        mesh.RecalculateNormals();
        mesh.MarkChanged();

        auto clip = std::make_shared<AnimationClip>();
        clip->loop = true;
        clip->BoneAt("Body").position = {{0, {0, 0, 0}}, {1, {0, 0, 1}}};
        clip->events = {{0.5f, "PlayFootStepSound"}};
        clip->Finish();
        controller = std::make_shared<AnimatorController>("walk");
        controller->AddState("Walk", clip);
    }

    struct Model {
        GameObject* go;
        Transform* body;
        Animator* animator;
        Footsteps* ears;
        SkinnedMeshRenderer* skin;
    };
    Model MakeModel(const Vector3& at, AnimatorCullingMode mode)
    {
        GameObject& go = GameObject::Create("Model");
        go.transform().setPosition(at);
        Transform& body = GameObject::Create("Body", &go.transform()).transform();
        Animator& a = go.AddComponent<Animator>();
        a.cullingMode = mode;
        a.SetRuntimeController(controller);
        auto& ears = go.AddComponent<Footsteps>();
        auto& skin = go.AddComponent<SkinnedMeshRenderer>();
        skin.sharedMesh = &mesh;
        skin.bones = {Ref<Transform>(body)};
        return {&go, &body, &a, &ears, &skin};
    }
    void Step(int frames)
    {
        for (int i = 0; i < frames; ++i) engine.Frame(kDt);
    }
    static float Seconds(const Animator& a) { return a.GetCurrentAnimatorStateInfo(0).normalizedTime; }

    Engine engine{EngineOptions{AssetsDir(), 0}};
    Mesh mesh;
    std::shared_ptr<AnimatorController> controller;
};

// One model in view, one out of it: the same footsteps on the same frames
// and the same time; the unseen one's bone is not written, and the frame it
// walks into view it stands where the seen one does, at the current time.
TEST_F(AnimatorCullingTest, UnseenTheClockAndEventsRunOnAndThePoseWaitsForTheView)
{
    Model seen = MakeModel({0, 0, 10}, AnimatorCullingMode::CullUpdateTransforms);
    Model unseen = MakeModel({0, 0, -100}, AnimatorCullingMode::CullUpdateTransforms);
    Step(2);  // the first frame binds and poses both; the renderers then find one unseen
    EXPECT_TRUE(seen.skin->isVisible());
    ASSERT_FALSE(unseen.skin->isVisible());
    const Vector3 held = unseen.body->localPosition();
    const uint32_t changes = unseen.body->changeCount();

    // 2 s on: the steps at 0.5 and 1.5 s, frame for frame.
    for (int i = 0; i < 120; ++i) {
        Step(1);
        ASSERT_EQ(unseen.ears->steps, seen.ears->steps) << "frame " << i;
    }
    EXPECT_EQ(seen.ears->steps, 2);
    EXPECT_FLOAT_EQ(Seconds(*unseen.animator), Seconds(*seen.animator));
    EXPECT_EQ(unseen.body->changeCount(), changes) << "the unseen bone was written";
    EXPECT_EQ(unseen.body->localPosition().z, held.z);
    EXPECT_NE(seen.body->localPosition().z, held.z);

    // Side by side with the seen one, 3 m to its right.
    unseen.go->transform().setPosition({3, 0, 10});
    Step(1);
    EXPECT_TRUE(unseen.skin->isVisible());
    EXPECT_EQ(RenderSystem::Get().drawList().size(), 2u);
    EXPECT_EQ(unseen.body->localPosition().z, seen.body->localPosition().z);
    const Matrix4* palette = RenderSystem::Get().world().palette(*RenderSystem::Get().world().Get(unseen.skin->handle()));
    ASSERT_NE(palette, nullptr);
    EXPECT_NEAR(palette[0].translation().z, 10 + seen.body->localPosition().z, 1e-5f) << "drawn at the current pose";
}

// CullCompletely: unseen, time stands still and no footstep falls; seen
// again, time goes on.
TEST_F(AnimatorCullingTest, CullCompletelyStopsTheClockWhileUnseen)
{
    Model m = MakeModel({0, 0, -100}, AnimatorCullingMode::CullCompletely);
    Step(2);
    ASSERT_FALSE(m.skin->isVisible());
    const float stopped = Seconds(*m.animator);
    Step(120);
    EXPECT_EQ(Seconds(*m.animator), stopped);
    EXPECT_EQ(m.ears->steps, 0);

    m.go->transform().setPosition({0, 0, 10});
    Step(2);
    EXPECT_TRUE(m.skin->isVisible());
    EXPECT_NEAR(Seconds(*m.animator), stopped + kDt, 1e-5f) << "one frame on: the one after it was seen";
}

}  // namespace
}  // namespace sq
