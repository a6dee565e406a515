// Static colliders are re-read only when their transform's change count
// moves; every way of moving one must move the count, or the collider stays
// where it was for the queries and for whatever runs into it.
#include <gtest/gtest.h>

#include <string>

#include "PhysicsTestKit.h"
#include "platform/physics/Physics.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/reflect/EngineTypes.h"
#include "platform/reflect/MemberPath.h"

namespace sq {
namespace {
using namespace testkit;

// Whether a ray straight down at (x, z) from 10 m up meets anything.
bool SomethingAt(float x, float z)
{
    return Physics::Raycast({x, 10, z}, {0, -1, 0}, 20);
}

void WriteByName(const std::string& path, const std::string& value)
{
    MemberPath member;
    std::string why;
    ASSERT_TRUE(member.Parse(path, &why)) << path << ": " << why;
    ASSERT_TRUE(member.Write(value, &why)) << path << ": " << why;
}

// A 1 m box under a parent at the origin, moved once by each write path
// that does not call a setter from game code: by name as the console's `set`
// does, on its own transform and on its parent's, and by scale. After the
// next step it is found where it went and (but for the scale) not where it was.
TEST(StaticPoseTest, AStaticColliderMovedByNameIsFoundWhereItWent)
{
    struct Case {
        const char* what;
        const char* path;
        const char* value;
        Vector3 local;   // the box's place in its parent before
        float x, z;      // a point the box covers after the write, not before
        bool leaves;     // no longer covers where it stood
    };
    const Case cases[] = {
        {"its local position", "/Parent/Prop:Transform.localPosition", "(4, 0.5, 0)", {0, 0.5f, 0}, 4, 0, true},
        {"its world position", "/Parent/Prop:Transform.position", "(0, 0.5, -6)", {0, 0.5f, 0}, 0, -6, true},
        {"its parent's position", "/Parent:Transform.localPosition", "(-5, 0, 0)", {0, 0.5f, 0}, -5, 0, true},
        // A quarter turn about y takes +x to -z.
        {"its parent's turn", "/Parent:Transform.localEulerAngles", "(0, 90, 0)", {3, 0.5f, 0}, 0, -3, true},
        {"its scale", "/Parent/Prop:Transform.localScale", "(5, 1, 1)", {0, 0.5f, 0}, 2, 0, false},
    };
    for (const Case& c : cases) {
        Engine engine;
        RegisterEngineTypes();
        RegisterPhysicsTypes();
        GameObject& parent = GameObject::Create("Parent");
        MakeBox("Prop", c.local, {1, 1, 1}, Quaternion::identity(), &parent.transform());
        Frames(engine, 6);  // built, then read once: from here on it is read only on change
        ASSERT_TRUE(SomethingAt(c.local.x, c.local.z)) << c.what;
        ASSERT_FALSE(SomethingAt(c.x, c.z)) << c.what;

        WriteByName(c.path, c.value);
        Frames(engine, 1);
        EXPECT_TRUE(SomethingAt(c.x, c.z)) << c.what;
        EXPECT_EQ(SomethingAt(c.local.x, c.local.z), !c.leaves) << c.what;
    }
}

}  // namespace
}  // namespace sq
