#include "enemies/CachedRef.h"

#include <gtest/gtest.h>

#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Transform.h"

namespace sq {
namespace {

// The cached target is the handle's at every step: set, dead, pointed at
// another object, and pointed at one that took over the dead one's record.
TEST(CachedRefTest, FollowsTheHandleThroughDeathAndRepointing)
{
    Engine engine{EngineOptions{"assets", 0}};
    GameObject& a = GameObject::Create("A");
    GameObject& b = GameObject::Create("B");
    Ref<GameObject> ref;
    CachedRef<GameObject> cache;
    EXPECT_EQ(cache.Get(ref), nullptr);

    ref = &a;
    EXPECT_EQ(cache.Get(ref), &a);
    ref = &b;
    EXPECT_EQ(cache.Get(ref), &b);
    DestroyImmediate(b);
    EXPECT_EQ(cache.Get(ref), nullptr);

    // a's record is held by a alone once the handle moves on; a dies, and the
    // next object made takes the record over. The handle pointed at that one
    // names the same record the cache saw for a.
    ref = &a;
    EXPECT_EQ(cache.Get(ref), &a);
    const detail::LifeRecord* record = ref.record();
    ref = nullptr;
    DestroyImmediate(a);
    GameObject& c = GameObject::Create("C");
    ASSERT_EQ(c.lifeRecord(), record) << "the pool hands the freed record out again";
    ref = &c;
    EXPECT_EQ(cache.Get(ref), &c);
}

}  // namespace
}  // namespace sq
