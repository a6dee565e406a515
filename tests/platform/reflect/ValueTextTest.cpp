/*
 * Checks the text form of reflected values in both directions: ParseValue reads text into a field
 * by its type information, and FormatValue turns the field back into text. A probe struct
 * registers the fields, and a table of inputs and expected outputs drives the first test. Each
 * accepted value is formatted, parsed into a fresh probe and formatted again, so whatever is
 * printed must also be valid input. The second test holds floats to a stricter rule, the same bits
 * after a round trip.
 */
#include "platform/reflect/ValueText.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"

namespace sq {

// The values skip 1, so reading "2" as Fast works only if the number is matched against the value
// and not the position in the list.
enum class TestSpeed : int32_t { Slow = 0, Fast = 2 };

void ReflectEnum(EnumReflector& r, TestSpeed*)
{
    r.Value("Slow", TestSpeed::Slow);
    r.Value("Fast", TestSpeed::Fast);
}

// One field of every kind the console reads and prints.
struct TestValueProbe {
    int32_t count = 0;
    float ratio = 0;
    bool flag = false;
    TestSpeed speed = TestSpeed::Slow;
    std::string title;
    std::vector<std::string> names;
    std::vector<int32_t> numbers;
    Vector3 offset;
    Color tint;
    Ref<GameObject> target;
    Ref<Transform> anchor;

    static void Reflect(Reflector& r)
    {
        r.Field("count", &TestValueProbe::count);
        r.Field("ratio", &TestValueProbe::ratio);
        r.Field("flag", &TestValueProbe::flag);
        r.Field("speed", &TestValueProbe::speed);
        r.Field("title", &TestValueProbe::title);
        r.Field("names", &TestValueProbe::names);
        r.Field("numbers", &TestValueProbe::numbers);
        r.Field("offset", &TestValueProbe::offset);
        r.Field("tint", &TestValueProbe::tint);
        r.Field("target", &TestValueProbe::target);
        r.Field("anchor", &TestValueProbe::anchor);
    }
};

namespace {

TEST(ValueTextTest, ParsesAndFormatsEveryKindTheWayTheConsoleShowsIt)
{
    // Created before the objects below, whose paths /Board and /Board/Start the reference cases
    // look up.
    Engine engine;
    GameObject& board = GameObject::Create("Board");
    GameObject::Create("Start", &board.transform());
    const TypeInfo& probeType = TypeOf<TestValueProbe>();

    struct Case {
        const char* field;
        const char* text;
        const char* shown;  // null: the text must be refused
    };
    // Input may be looser than output. Three numbers for tint gain an alpha of 1, "1 2 3" comes
    // back in brackets, and the "Transform@" prefix is dropped when shown. Numbers are not rounded
    // to fit: "4.5" is refused for count.
    const Case cases[] = {
        {"ratio", "0.1", "0.1"},
        {"ratio", "0.10000000149", "0.1"},  // the same float, shown shortest
        {"ratio", "-2.5e3", "-2500"},
        {"ratio", "fast", nullptr},
        {"count", "42", "42"},
        {"count", "+7", "7"},
        {"count", "4.5", nullptr},
        {"flag", "true", "true"},
        {"flag", "False", "false"},
        {"flag", "yes", nullptr},
        {"speed", "Fast", "Fast"},
        {"speed", "2", "Fast"},
        {"speed", "\"Slow\"", "Slow"},
        {"speed", "Warp", nullptr},
        {"title", "\"Serpent Quest\"", "Serpent Quest"},
        {"names", "[a, b, c]", "[a, b, c]"},
        {"names", "[]", "[]"},
        {"numbers", "[1, 2, 3]", "[1, 2, 3]"},
        {"numbers", "[1, x]", nullptr},
        {"offset", "(1, 2.5, -3)", "(1, 2.5, -3)"},
        {"offset", "1 2 3", "(1, 2, 3)"},
        {"offset", "(1, 2)", nullptr},
        {"offset", "(1, 2, 3, 4)", nullptr},
        {"tint", "(1, 0.5, 0)", "(1, 0.5, 0, 1)"},
        {"target", "/Board/Start", "/Board/Start"},
        {"target", "none", "none"},
        {"target", "/Board/Nope", nullptr},
        {"anchor", "Transform@/Board/Start", "/Board/Start"},
        {"anchor", "/Board", "/Board"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.field) + " <- " + c.text);
        const FieldInfo* f = probeType.FindField(c.field);
        ASSERT_NE(f, nullptr);
        TestValueProbe probe;
        // Preset so that "none" has something to clear. With a null start, that case would pass
        // even if parsing wrote nothing.
        probe.target = &board;
        // The address of the field inside this probe. It is untyped, so it must be used together
        // with f->type.
        void* at = f->At(&probe);
        std::string error;
        const bool ok = ParseValue(*f->type, at, c.text, ResolveScenePath, &error);
        if (!c.shown) {
            EXPECT_FALSE(ok);
            // A refusal must also give a reason, not just return false.
            EXPECT_FALSE(error.empty());
            continue;
        }
        ASSERT_TRUE(ok) << error;
        const std::string shown = FormatValue(*f->type, at);
        EXPECT_EQ(shown, c.shown);
        // What the console prints, it reads back as the same value.
        TestValueProbe again;
        ASSERT_TRUE(ParseValue(*f->type, f->At(&again), shown, ResolveScenePath, &error)) << error;
        // Compared as text, because the loop sees only untyped addresses and has no common way to
        // compare the values themselves.
        EXPECT_EQ(FormatValue(*f->type, f->At(&again)), shown);
    }
}

TEST(ValueTextTest, FloatsAreShownShortestAndReadBackExactly)
{
    // Chosen to be awkward: a third has no exact decimal form, and 3.4e38 lies close to the
    // largest float.
    for (const float v : {0.1f, 1.0f / 3, 1e-7f, 123456.79f, -0.75f, 3.4e38f}) {
        const std::string text = FormatFloat(v);
        float back = 0;
        ASSERT_TRUE(ParseValue(TypeOf<float>(), &back, text, nullptr, nullptr)) << text;
        // Comparing bytes is stricter than ==, which would treat 0 and -0 as equal.
        EXPECT_EQ(std::memcmp(&back, &v, sizeof v), 0) << text;
        // Written out in plain digits, 3.4e38 would need 39 characters, so the limit forces a form
        // with an exponent.
        EXPECT_LE(text.size(), 13u) << text;
    }
    EXPECT_EQ(FormatFloat(0.1f), "0.1");
    EXPECT_EQ(FormatFloat(42.7f), "42.7");
    EXPECT_EQ(FormatFloat(1.0f), "1");
}

}  // namespace
}  // namespace sq
