/*
 * Reads and writes component members through text paths, comparing values and error messages alike
 * as strings. The fixture sets up a Mover whose target refers to a Rock, and its Read and Write
 * helpers parse a path, apply it and fold any failure into an "error: " string, so one comparison
 * covers either outcome. A path may name its object first, as in /Mover:TestMover.pose.angle, or
 * start straight from the component type.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/core/Debug.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/reflect/MemberPath.h"
#include "platform/reflect/TypeInfo.h"

namespace sq {

// A record whose member is itself a property, read through a property of its
// owner: the walk holds two copies at once.
struct TestPose {
    float angle_ = 0;
    float angle() const { return angle_; }
    void setAngle(float a) { angle_ = a; }
    static void Reflect(Reflector& r) { r.Property("angle", &TestPose::angle, &TestPose::setAngle); }
};

class TestMover : public Component {
public:
    Ref<GameObject> target;
    int32_t steps = 0;
    TestPose pose_;
    // Returns a copy, so a changed angle reaches the component only when the whole pose is handed
    // back through setPose.
    TestPose pose() const { return pose_; }
    void setPose(TestPose p) { pose_ = p; }

    static void Reflect(Reflector& r)
    {
        r.Field("target", &TestMover::target);
        r.Field("steps", &TestMover::steps);
        r.Property("pose", &TestMover::pose, &TestMover::setPose);
    }
};

namespace {

class MemberPathTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Paths find the component type by name, so it has to be registered before the first
        // parse; an unregistered name gives the "unknown component type" error.
        TypeRegistry::Register<TestMover>();
        mover.transform().setPosition({1, 2, 3});
        mover.pose_.angle_ = 30;
        GameObject& rock = GameObject::Create("Rock");
        rock.transform().setLocalScale({2, 2, 2});
        mover.target = &rock;
    }

    std::string Read(const std::string& path)
    {
        MemberPath p;
        std::string text, why;
        // The short circuit keeps a path that failed to parse from being read, and leaves in why
        // the message of the step that failed.
        if (!p.Parse(path, &why) || !p.Read(text, &why)) return "error: " + why;
        return text;
    }
    std::string Write(const std::string& path, const std::string& value)
    {
        MemberPath p;
        std::string why;
        if (!p.Parse(path, &why) || !p.Write(value, &why)) return "error: " + why;
        return "ok";
    }

    // Members are built in the order declared, so the engine exists before mover's initializer
    // creates its object, and it is destroyed last.
    Engine engine;
    MemoryLogSink log;
    TestMover& mover = GameObject::Create("Mover").AddComponent<TestMover>();
};

TEST_F(MemberPathTest, ReachesWhatGameCodeReachesFromAComponent)
{
    struct Case {
        const char* path;
        const char* value;
    };
    // A reference to an object, or to its transform, reads as the object's path, such as /Rock.
    // Errors name the step where the walk stopped: steps.x fails at steps, an integer with nothing
    // inside it.
    const Case cases[] = {
        {"TestMover.steps", "0"},
        {"TestMover.transform.position", "(1, 2, 3)"},
        {"TestMover.transform", "/Mover"},
        {"TestMover.gameObject.name", "Mover"},
        {"TestMover.gameObject.activeSelf", "true"},
        {"TestMover.gameObject.transform.position", "(1, 2, 3)"},
        {"TestMover.transform.gameObject.name", "Mover"},
        {"TestMover.enabled", "true"},
        {"TestMover.target", "/Rock"},
        {"TestMover.target.transform.localScale", "(2, 2, 2)"},
        {"/Mover:TestMover.pose.angle", "30"},
        {"TestMover.nothing", "error: TestMover has no member 'nothing'"},
        {"TestMover.steps.x", "error: steps has no members"},
        {"TestMover.gameObject.speed", "error: GameObject has no member 'speed'"},
        {"NoSuchType.steps", "error: unknown component type 'NoSuchType'"},
        {"TestMover", "error: expected Type.member, got 'TestMover'"},
        {"/Nowhere:TestMover.steps", "error: no object at /Nowhere"},
        {"/Rock:TestMover.steps", "error: no TestMover on /Rock"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Read(c.path), c.value) << c.path;
}

TEST_F(MemberPathTest, WritesGoThroughSettersAndRefuseTheObjectsThemselves)
{
    EXPECT_EQ(Write("TestMover.transform.position", "(4, 5, 6)"), "ok");
    EXPECT_EQ(mover.transform().position(), Vector3(4, 5, 6));
    // From here on the Mover is inactive, so the remaining writes in this test also show that
    // paths still reach it.
    EXPECT_EQ(Write("TestMover.gameObject.activeSelf", "false"), "ok");
    EXPECT_FALSE(mover.gameObject().activeSelf());
    // An inactive object's component is still found, after the active ones.
    EXPECT_EQ(Read("TestMover.gameObject.activeSelf"), "false");
    EXPECT_EQ(Write("TestMover.enabled", "false"), "ok");
    EXPECT_FALSE(mover.enabled());
    EXPECT_EQ(Write("TestMover.target", "none"), "ok");
    EXPECT_EQ(mover.target.get(), nullptr);
    // Reading target itself would give "none"; only going on through it to a further member is an
    // error.
    EXPECT_EQ(Read("TestMover.target.name"), "error: target is none");
    // The transform member refuses a write even when the value is the path of an existing object,
    // while members inside it, such as position, accept one.
    EXPECT_EQ(Write("TestMover.transform", "/Rock"), "error: transform is read-only");
    EXPECT_EQ(Write("TestMover.gameObject.activeInHierarchy", "true"), "error: activeInHierarchy is read-only");
    EXPECT_EQ(Write("TestMover.steps", "many"), "error: expected an integer, got 'many'");
}

TEST_F(MemberPathTest, AReferenceToADestroyedObjectReadsAsNone)
{
    // Nothing assigns to target here: the Ref itself has to notice that its object is gone.
    // Destroying at once means no frame is needed before the reads.
    DestroyImmediate(*mover.target);
    EXPECT_EQ(Read("TestMover.target"), "none");
    EXPECT_EQ(Read("TestMover.target.transform.position"), "error: target is none");
}

}  // namespace
}  // namespace sq
