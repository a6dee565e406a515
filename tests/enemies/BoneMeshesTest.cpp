#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "enemies/Ragdoll.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Transform.h"
#include "platform/render/Mesh.h"
#include "platform/render/MeshFilter.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/Meshes.h"
#include "platform/render/ProceduralMesh.h"
#include "platform/render/RenderSystem.h"
#include "platform/render/SkinnedMeshRenderer.h"
#include "platform/reflect/Resources.h"

namespace sq {
namespace {

GameObject& Wolf(Engine& engine, const Vector3& at)
{
    GameObject* prefab = Resources::Load("animals/Wolf");
    EXPECT_NE(prefab, nullptr);
    Engine::DeferredLifecycle deferred(engine);
    return Instantiate(*prefab, at, Quaternion::identity());
}

// A wolf's twenty-seven parts become one skinned mesh on its root, drawn by
// one renderer: a lit sub-mesh and one for the two unlit eye shines; a second
// wolf shares the first one's mesh. The vertices that follow the head reach
// as far forward as the tip of the nose: 1.06 + 0.03 head sizes (0.3 m) =
// 0.327 m before the head bone.
TEST(BoneMeshesTest, ARigDrawsItsPartsAsOneSharedSkinnedMesh)
{
    const char* dir = std::getenv("SQ_ASSETS");
    Engine engine{EngineOptions{dir ? dir : "assets", 0}};
    GameObject& first = Wolf(engine, {0, 0, 0});
    GameObject& second = Wolf(engine, {5, 0, 0});
    engine.Frame(1.0f / 60);

    EXPECT_TRUE(first.GetComponentsInChildren<MeshRenderer>().empty()) << "the merged parts are gone";
    const std::vector<SkinnedMeshRenderer*> skins = first.GetComponentsInChildren<SkinnedMeshRenderer>();
    ASSERT_EQ(skins.size(), 1u);
    const SkinnedMeshRenderer& skin = *skins[0];
    ASSERT_EQ(skin.materials.size(), 2u);
    EXPECT_EQ(skin.materials[0].shader, Shader::Lit);
    EXPECT_EQ(skin.materials[1].shader, Shader::Unlit);
    EXPECT_EQ(skin.materials[0].color.r, 1.0f) << "the colours ride on the vertices";
    // The body, the neck, the head, the tail, four legs and four shins (the
    // root is the renderer's own place).
    EXPECT_EQ(skin.bones.size(), 12u);

    const Mesh& mesh = *skin.sharedMesh;
    ASSERT_EQ(mesh.subMeshes.size(), 2u);
    // The two shines (spheres 0.021 m across), drawn last.
    ProceduralMesh shine;
    shine.shape = MeshShape::Sphere;
    shine.size = {0.021f, 0.021f, 0.021f};
    const Mesh::SubMesh shines = mesh.subMeshes[1];
    EXPECT_EQ(shines.indexCount, 2 * Meshes::Generate(shine)->triangles.size());
    EXPECT_EQ(shines.firstIndex + shines.indexCount, mesh.triangles.size());
    EXPECT_EQ(mesh.subMeshes[0].indexCount, shines.firstIndex);
    EXPECT_TRUE(RenderSystem::Get().world().IsAlive(skin.subMeshHandle(1)));

    Transform* head = first.transform().Find("Body/Neck/Head");
    ASSERT_NE(head, nullptr);
    size_t headBone = skin.bones.size();
    for (size_t i = 0; i < skin.bones.size(); ++i) {
        if (skin.bones[i].get() == head) headBone = i;
    }
    ASSERT_LT(headBone, skin.bones.size());
    ASSERT_EQ(mesh.boneIndices.size(), mesh.vertices.size());
    float front = -1;
    bool noseColoured = false;
    for (size_t i = 0; i < mesh.vertices.size(); ++i) {
        if (mesh.boneIndices[i] != headBone) continue;
        const Vector3 onHead = mesh.bindposes[headBone].MultiplyPoint(mesh.vertices[i]);
        front = std::max(front, onHead.z);
        // The nose's colour (#1E1A18).
        const Color c = mesh.colors[i];
        if (onHead.z > 0.31f && std::fabs(c.r - 0x1E / 255.0f) < 0.01f && std::fabs(c.b - 0x18 / 255.0f) < 0.01f)
            noseColoured = true;
    }
    EXPECT_NEAR(front, 0.327f, 1e-3f);
    EXPECT_TRUE(noseColoured);

    const std::vector<SkinnedMeshRenderer*> twins = second.GetComponentsInChildren<SkinnedMeshRenderer>();
    ASSERT_EQ(twins.size(), 1u);
    EXPECT_EQ(twins[0]->sharedMesh.get(), skin.sharedMesh.get());

    // A copy of a live wolf draws from its own bones, with the same mesh.
    GameObject* copy = nullptr;
    {
        Engine::DeferredLifecycle deferred(engine);
        copy = &Instantiate(first, {0, 0, 5}, Quaternion::identity());
    }
    engine.Frame(1.0f / 60);
    const std::vector<SkinnedMeshRenderer*> copied = copy->GetComponentsInChildren<SkinnedMeshRenderer>();
    ASSERT_EQ(copied.size(), 1u);
    EXPECT_EQ(copied[0]->sharedMesh.get(), skin.sharedMesh.get());
    ASSERT_EQ(copied[0]->bones.size(), skin.bones.size());
    EXPECT_EQ(copied[0]->bones[0].get(), copy->transform().Find("Body"));
}

// Dead, the wolf's bones fall under physics: the drawn head goes with its
// bone, and the culling box with it.
TEST(BoneMeshesTest, ARagdollsFallingBonesCarryTheirDrawnParts)
{
    const char* dir = std::getenv("SQ_ASSETS");
    Engine engine{EngineOptions{dir ? dir : "assets", 0}};
    GameObject& wolf = Wolf(engine, {0, 0, 0});
    engine.Frame(1.0f / 60);
    Transform* head = wolf.transform().Find("Body/Neck/Head");
    ASSERT_NE(head, nullptr);
    const float standing = head->position().y;
    wolf.GetComponent<Ragdoll>()->ActivateRagDoll(true, true);
    for (int i = 0; i < 30; ++i) engine.Frame(1.0f / 60);
    ASSERT_LT(head->position().y, standing - 0.5f) << "nothing holds the bones up";

    const SkinnedMeshRenderer& body = *wolf.GetComponentsInChildren<SkinnedMeshRenderer>().front();
    size_t headBone = 0;
    while (headBone < body.bones.size() && body.bones[headBone].get() != head) ++headBone;
    ASSERT_LT(headBone, body.bones.size());
    const RenderWorld& world = RenderSystem::Get().world();
    const RenderEntity* drawn = world.Get(body.handle());
    ASSERT_NE(drawn, nullptr);
    const Mesh& mesh = *body.sharedMesh;
    for (size_t i = 0; i < mesh.vertices.size(); ++i) {
        if (mesh.boneIndices[i] != headBone) continue;
        const Vector3 expected = head->TransformPoint(mesh.bindposes[headBone].MultiplyPoint(mesh.vertices[i]));
        const Vector3 placed = world.palette(*drawn)[headBone].MultiplyPoint(mesh.vertices[i]);
        EXPECT_NEAR(Vector3::Distance(placed, expected), 0, 1e-3f);
    }
    const Vector3 at = head->position();
    EXPECT_TRUE(at.x >= drawn->worldBounds.min.x && at.y >= drawn->worldBounds.min.y &&
                at.z >= drawn->worldBounds.min.z && at.x <= drawn->worldBounds.max.x &&
                at.y <= drawn->worldBounds.max.y && at.z <= drawn->worldBounds.max.z);
}

}  // namespace
}  // namespace sq
