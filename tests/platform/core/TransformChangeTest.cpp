#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Transform.h"

namespace sq {
namespace {

// A reader that remembers the count it last saw learns of every change of the
// world pose, its ancestors' included, and of nothing else.
TEST(TransformChangeTest, CountsEveryChangeOfTheWorldPose)
{
    Engine engine;
    GameObject& root = GameObject::Create("Root");
    GameObject& child = GameObject::Create("Child", &root.transform());
    GameObject& other = GameObject::Create("Other");
    Transform& t = child.transform();

    struct Step {
        const char* what;
        void (*act)(Transform& root, Transform& child, Transform& other);
        bool childChanged;
    };
    const Step steps[] = {
        {"reading", [](Transform&, Transform& c, Transform&) { (void)c.position(); }, false},
        {"own position", [](Transform&, Transform& c, Transform&) { c.setLocalPosition({1, 0, 0}); }, true},
        {"own rotation", [](Transform&, Transform& c, Transform&) { c.Rotate({0, 1, 0}, 10); }, true},
        {"own world position", [](Transform&, Transform& c, Transform&) { c.setPosition({0, 2, 0}); }, true},
        {"parent's scale", [](Transform& r, Transform&, Transform&) { r.setLocalScale({2, 2, 2}); }, true},
        {"parent's rotation", [](Transform& r, Transform&, Transform&) { r.setEulerAngles({0, 30, 0}); }, true},
        {"an unrelated object", [](Transform&, Transform&, Transform& o) { o.setPosition({5, 0, 0}); }, false},
        {"a new parent", [](Transform&, Transform& c, Transform& o) { c.SetParent(&o); }, true},
        {"the old parent", [](Transform& r, Transform&, Transform&) { r.setPosition({9, 9, 9}); }, false},
    };
    uint32_t seen = t.changeCount();
    for (const Step& s : steps) {
        s.act(root.transform(), t, other.transform());
        EXPECT_EQ(t.changeCount() != seen, s.childChanged) << s.what;
        seen = t.changeCount();
    }
}

// A bone deep in a rig moved, with its parent, under an object that changed
// far less often still reads as changed, and later writes keep counting.
TEST(TransformChangeTest, ASubtreeMovedUnderAQuieterParentStillCountsForward)
{
    Engine engine;
    GameObject& busy = GameObject::Create("Busy");
    GameObject& quiet = GameObject::Create("Quiet");
    GameObject& leg = GameObject::Create("Leg", &busy.transform());
    GameObject& shin = GameObject::Create("Shin", &leg.transform());
    for (int i = 0; i < 50; ++i) busy.transform().setLocalPosition({static_cast<float>(i), 0, 0});

    uint32_t legSeen = leg.transform().changeCount();
    uint32_t shinSeen = shin.transform().changeCount();
    leg.transform().SetParent(&quiet.transform());
    EXPECT_NE(leg.transform().changeCount(), legSeen);
    EXPECT_NE(shin.transform().changeCount(), shinSeen);

    // Every count the shin showed so far stays behind it as the quiet parent moves.
    std::vector<uint32_t> shown{shinSeen, shin.transform().changeCount()};
    for (int i = 0; i < 60; ++i) {
        quiet.transform().setLocalPosition({0, static_cast<float>(i), 0});
        const uint32_t now = shin.transform().changeCount();
        EXPECT_EQ(std::count(shown.begin(), shown.end(), now), 0) << "step " << i;
        shown.push_back(now);
    }
    legSeen = leg.transform().changeCount();
    busy.transform().setLocalPosition({0, 0, 9});
    EXPECT_EQ(leg.transform().changeCount(), legSeen) << "the old parent no longer moves it";
}

}  // namespace
}  // namespace sq
