#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Transform.h"
#include "platform/render/Mesh.h"
#include "platform/render/MeshFilter.h"
#include "platform/render/MeshRenderer.h"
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

// A wolf's twenty-seven parts are drawn as one mesh per bone: twelve bones,
// plus the two unlit eye shines merged into one, and a second wolf shares
// the first one's meshes. The head's mesh reaches as far forward as the tip
// of the nose: 1.06 + 0.03 head sizes (0.3 m) = 0.327 m before the head bone.
TEST(BoneMeshesTest, EachBoneDrawsItsPartsAsOneSharedMesh)
{
    const char* dir = std::getenv("SQ_ASSETS");
    Engine engine{EngineOptions{dir ? dir : "assets", 0}};
    GameObject& first = Wolf(engine, {0, 0, 0});
    GameObject& second = Wolf(engine, {5, 0, 0});
    engine.Frame(1.0f / 60);

    EXPECT_EQ(first.GetComponentsInChildren<MeshRenderer>().size(), 13u);
    Transform* head = first.transform().Find("Body/Neck/Head");
    ASSERT_NE(head, nullptr);
    EXPECT_EQ(head->Find("Skull"), nullptr) << "the merged parts are gone";
    const MeshFilter* filter = head->gameObject().GetComponent<MeshFilter>();
    ASSERT_NE(filter, nullptr);
    ASSERT_NE(filter->mesh.get(), nullptr);
    float front = -1;
    for (const Vector3& v : filter->mesh->vertices) front = std::max(front, v.z);
    EXPECT_NEAR(front, 0.327f, 1e-3f);
    EXPECT_EQ(head->gameObject().GetComponent<MeshRenderer>()->material.shader, Shader::Lit);

    const MeshFilter* twin = second.transform().Find("Body/Neck/Head")->gameObject().GetComponent<MeshFilter>();
    EXPECT_EQ(twin->mesh.get(), filter->mesh.get());

    // The nose's colour (#1E1A18) now rides on its vertices, the material is white.
    const Mesh& mesh = *filter->mesh;
    bool noseColoured = false;
    for (size_t i = 0; i < mesh.vertices.size(); ++i) {
        const Color c = mesh.colors[i];
        if (mesh.vertices[i].z > 0.31f && std::fabs(c.r - 0x1E / 255.0f) < 0.01f &&
            std::fabs(c.b - 0x18 / 255.0f) < 0.01f)
            noseColoured = true;
    }
    EXPECT_TRUE(noseColoured);
    EXPECT_EQ(head->gameObject().GetComponent<MeshRenderer>()->material.color.r, 1.0f);
}

}  // namespace
}  // namespace sq
