/*
 * Checks that methods registered through Reflect can be called by name, either later through
 * Invoke or at once through the type's operation table. TestCaller takes in its base class's
 * operations with Base, and the fixture holds one live component to call. The called methods leave
 * their traces in plain members, which the tests then compare. Direct calls pass arguments as an
 * array of untyped pointers, so each pointer must address a value of the parameter's registered
 * type.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/core/Debug.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/reflect/TypeInfo.h"
#include "platform/reflect/ValueText.h"

namespace sq {

// Reset is registered only here, so calling it by name on a TestCaller shows that the lookup
// reaches inherited operations.
class TestCallerBase : public Component {
public:
    int resets = 0;
    void Reset() { ++resets; }
    static void Reflect(Reflector& r) { r.Operation("Reset", &TestCallerBase::Reset); }
};

class TestCaller : public TestCallerBase {
public:
    int hisses = 0;
    std::string said;
    int32_t times = 0;
    Ref<Transform> pointedAt;

    void Hiss() { ++hisses; }
    void Say(const std::string& words, int32_t n)
    {
        said = words;
        times = n;
    }
    int32_t Total() const { return hisses + times; }
    void Point(Transform* t) { pointedAt = t; }

    static void Reflect(Reflector& r)
    {
        r.Base<TestCallerBase>();
        r.Operation("Hiss", &TestCaller::Hiss);
        r.Operation("Say", &TestCaller::Say);
        r.Operation("Total", &TestCaller::Total);
        r.Operation("Point", &TestCaller::Point);
    }
};

namespace {

class OperationTest : public ::testing::Test {
protected:
    void SetUp() override { TypeRegistry::Register<TestCaller>(); }

    // Members are built in this order, so the engine and the log sink exist before the component
    // is created.
    Engine engine;
    MemoryLogSink log;
    TestCaller& caller = GameObject::Create("Snake").AddComponent<TestCaller>();
};

TEST_F(OperationTest, InvokeByNameCallsTheOperationWhenDue)
{
    // Two frames of 0.05 add up to the delay of 0.1, so Hiss is due in the second frame and not
    // the first. The third frame shows that it does not repeat.
    caller.Invoke("Hiss", 0.1f);
    caller.Invoke("Reset", 0);  // declared by the base class
    EXPECT_TRUE(caller.IsInvoking("Hiss"));
    engine.Frame(0.05f);
    EXPECT_EQ(caller.resets, 1);
    EXPECT_EQ(caller.hisses, 0);
    engine.Frame(0.05f);
    EXPECT_EQ(caller.hisses, 1);
    engine.Frame(0.05f);
    EXPECT_EQ(caller.hisses, 1);
    EXPECT_FALSE(caller.IsInvoking());

    // An unknown name and an operation with parameters are both refused during the Invoke call
    // itself, so nothing is pending even before a frame runs.
    caller.Invoke("Hisss", 0);
    caller.Invoke("Say", 0);
    EXPECT_FALSE(caller.IsInvoking());
    EXPECT_TRUE(log.Contains("TestCaller.Hisss couldn't be called"));
    EXPECT_TRUE(log.Contains("TestCaller.Say couldn't be called: it takes arguments"));
    engine.Frame(0.05f);
    EXPECT_EQ(caller.said, "");
}

TEST_F(OperationTest, OperationsReceiveTheirArgumentsAndGiveTheirResult)
{
    const TypeInfo& type = caller.type();
    const OperationInfo* say = type.FindOperation("Say");
    ASSERT_NE(say, nullptr);
    ASSERT_EQ(say->parameters.size(), 2u);
    EXPECT_EQ(say->parameters[0], &TypeOf<std::string>());
    EXPECT_EQ(say->parameters[1], &TypeOf<int32_t>());
    // A void method has a null result type, which is why the call below passes null for the
    // result.
    EXPECT_EQ(say->result, nullptr);

    // Arguments as the console builds them: text read into each parameter's type.
    std::string words;
    int32_t n = 0;
    ASSERT_TRUE(ParseValue(*say->parameters[0], &words, "\"left, then right\"", nullptr, nullptr));
    ASSERT_TRUE(ParseValue(*say->parameters[1], &n, "3", nullptr, nullptr));
    void* args[] = {&words, &n};
    say->invoke(*say, static_cast<Object*>(&caller), args, nullptr);
    EXPECT_EQ(caller.said, "left, then right");
    EXPECT_EQ(caller.times, 3);

    caller.hisses = 2;
    const OperationInfo* total = type.FindOperation("Total");
    ASSERT_NE(total, nullptr);
    ASSERT_EQ(total->result, &TypeOf<int32_t>());
    EXPECT_TRUE(total->parameters.empty());
    // Say left times at 3 and hisses was set to 2, so Total writes 5 through the result pointer.
    int32_t sum = 0;
    total->invoke(*total, static_cast<Object*>(&caller), nullptr, &sum);
    EXPECT_EQ(sum, 5);

    // Components travel as references and arrive as pointers.
    const OperationInfo* point = type.FindOperation("Point");
    ASSERT_NE(point, nullptr);
    ASSERT_EQ(point->parameters.size(), 1u);
    EXPECT_EQ(point->parameters[0], &TypeOf<Ref<Transform>>());
    GameObject& target = GameObject::Create("Target");
    Ref<Transform> where = &target.transform();
    // The slot holds the address of a Ref, the registered parameter type, although Point itself
    // takes a raw pointer.
    void* pointArgs[] = {&where};
    point->invoke(*point, static_cast<Object*>(&caller), pointArgs, nullptr);
    EXPECT_EQ(caller.pointedAt.get(), &target.transform());
    where = nullptr;
    // The array still holds the address of where, so the null just stored there reaches Point
    // without rebuilding the arguments.
    point->invoke(*point, static_cast<Object*>(&caller), pointArgs, nullptr);
    EXPECT_EQ(caller.pointedAt.get(), nullptr);
}

}  // namespace
}  // namespace sq
