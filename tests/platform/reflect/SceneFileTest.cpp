/*
 * Loads scene and prefab files from the data folder beside this source, then checks the objects
 * they build, the errors that broken ones log and the way templates are copied. The Reflect
 * functions of the component types fix the member names that console overrides and expected error
 * texts use. The Awake methods of TestCoin and TestBoard record what they can already see, so a
 * test can prove that values and references were in place by then. TestSentinel counts in statics,
 * which outlive its instances and are zeroed before each test.
 */
#include "platform/reflect/SceneFile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <initializer_list>
#include <string>
#include <vector>

#include "platform/core/Debug.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "platform/core/SceneManager.h"
#include "platform/reflect/Resources.h"
#include "platform/reflect/TypeInfo.h"

namespace sq {

// Components of the fixture scenes under data/. They live in `sq` itself,
// not in an unnamed namespace, so that their registered names are the plain
// names the files write.

enum class TestMode : int32_t { Easy = 0, Normal = 1, Hard = 2 };

// The unnamed pointer carries no value: its type alone selects this overload for TestMode. The
// strings are the spellings that text may use, so the WrongEnum case fails on "Insane", which is
// not among them.
void ReflectEnum(EnumReflector& r, TestMode*)
{
    r.Value("Easy", TestMode::Easy);
    r.Value("Normal", TestMode::Normal);
    r.Value("Hard", TestMode::Hard);
}

struct TestWave {
    int32_t count = 0;
    float delay = 0.25f;
    Color tint = Color::white();

    static void Reflect(Reflector& r)
    {
        r.Field("count", &TestWave::count);
        r.Field("delay", &TestWave::delay);
        r.Field("tint", &TestWave::tint);
    }
};

struct TestSpawn {
    Vector3 where;
    TestMode mode = TestMode::Easy;

    static void Reflect(Reflector& r)
    {
        r.Field("where", &TestSpawn::where);
        r.Field("mode", &TestSpawn::mode);
    }
};

class TestLabel : public Component {
public:
    std::string text;
    int awakeCount = 0;

    static void Reflect(Reflector& r) { r.Field("text", &TestLabel::text); }
    void Awake() override { ++awakeCount; }
};

class TestCoin : public Component {
public:
    int32_t value = 0;
    Ref<TestLabel> label;
    Ref<GameObject> owner;

    int awakeCount = 0, startCount = 0;
    // Starts at -1 rather than the 0 of value, so a coin that never woke differs from one that
    // woke with the default.
    int32_t valueAtAwake = -1;
    TestLabel* labelAtAwake = nullptr;

    Ref<TestLabel> anchor() const { return anchor_; }
    void setAnchor(const Ref<TestLabel>& a) { anchor_ = a; }

    static void Reflect(Reflector& r)
    {
        r.Field("value", &TestCoin::value);
        r.Field("label", &TestCoin::label);
        r.Field("owner", &TestCoin::owner);
        // Registered as a getter and setter pair, because anchor_ is private. This lets the copy
        // test check that references are also redirected when they must pass through a setter.
        r.Property("anchor", &TestCoin::anchor, &TestCoin::setAnchor);
    }
    void Awake() override
    {
        // Takes a snapshot, because the members could still change between Awake and the moment a
        // test looks at them.
        ++awakeCount;
        valueAtAwake = value;
        labelAtAwake = label.get();
    }
    void Start() override { ++startCount; }

private:
    Ref<TestLabel> anchor_;
};

class TestBoard : public Component {
public:
    TestMode mode = TestMode::Easy;
    float speed = 1;
    Ref<GameObject> target;
    Ref<TestLabel> label;
    std::vector<Ref<GameObject>> checkpoints;
    std::vector<TestWave> waves;
    TestSpawn spawn;

    int awakeCount = 0, startCount = 0;
    GameObject* targetAtAwake = nullptr;
    std::string labelTextAtAwake;

    float volume() const { return volume_; }
    // Writing volume_ directly would skip this clamp. Through the setter 1.7 becomes 1 and -0.2
    // becomes 0.
    void setVolume(float v) { volume_ = std::clamp(v, 0.0f, 1.0f); }

    static void Reflect(Reflector& r)
    {
        r.Field("mode", &TestBoard::mode);
        r.Field("speed", &TestBoard::speed);
        r.Property("volume", &TestBoard::volume, &TestBoard::setVolume);
        r.Field("target", &TestBoard::target);
        r.Field("label", &TestBoard::label);
        r.Field("checkpoints", &TestBoard::checkpoints);
        r.Field("waves", &TestBoard::waves);
        r.Field("spawn", &TestBoard::spawn);
    }
    void Awake() override
    {
        ++awakeCount;
        targetAtAwake = target.get();
        // The marker keeps a missing reference apart from a label whose text is empty.
        labelTextAtAwake = label ? label->text : "<unset>";
    }
    void Start() override { ++startCount; }

private:
    float volume_ = 0.5f;
};

// Counts across scenes: a broken scene's sentinel must never wake, the
// previous scene's must never die.
class TestSentinel : public Component {
public:
    static inline int awakes = 0;
    static inline int destroys = 0;
    void Awake() override { ++awakes; }
    void OnDestroy() override { ++destroys; }
};

namespace {

std::string DataDir()
{
    // Built from the path of this source, so the data is found beside it. If the compiler was
    // given a relative path, the result is relative too and depends on the working directory.
    return (std::filesystem::path(__FILE__).parent_path() / "data").string();
}

class SceneFileTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // Runs once, before the first test of the suite, so the names are known by the time a
        // scene file is read.
        TypeRegistry::Register<TestLabel>();
        TypeRegistry::Register<TestCoin>();
        TypeRegistry::Register<TestBoard>();
        TypeRegistry::Register<TestSentinel>();
    }

    void SetUp() override
    {
        // Statics keep their values from one test to the next, and the tests below expect exact
        // counts.
        TestSentinel::awakes = TestSentinel::destroys = 0;
        std::vector<BuildEntry> list = {{"Level", "scenes/Level.scene", nullptr},
                                        {"Previous", "scenes/Previous.scene", nullptr}};
        for (const char* broken :
             {"BadJson", "UnknownType", "UnknownField", "DanglingRef", "WrongType", "WrongEnum",
              "BadOverride", "BrokenPrefab", "NameNotText", "StrayOverrides"}) {
            // The scene name doubles as the file name: "BadJson" is listed with the path
            // "broken/BadJson.scene". A new broken scene therefore needs its name in the list
            // above and a file to match.
            list.push_back({broken, std::string("broken/") + broken + ".scene", nullptr});
        }
        SceneManager::SetBuildList(std::move(list));
    }

    void Load(std::string_view name)
    {
        SceneManager::LoadScene(name);
        // One frame is enough for a loaded scene to have run both Awake and Start. Tests rely on
        // this and check startCount right after Load.
        engine.Frame(1 / 60.0f);
    }

    // The object at "/Root/Child" of the active scene.
    static GameObject* At(std::string_view path)
    {
        // Drops the leading slash without looking at it, so the path must not be empty and must
        // start with one.
        path.remove_prefix(1);
        const size_t slash = path.find('/');
        for (GameObject* root : SceneManager::GetActiveScene().rootObjects()) {
            // For "/Board/Start" the path is now "Board/Start" and slash is 5, so the root must be
            // named "Board" and Find gets "Start". For "/Board" slash is npos and substr takes the
            // whole name.
            if (root->name != path.substr(0, slash)) continue;
            if (slash == std::string_view::npos) return root;
            // The first root with a matching name decides. If the rest of the path is not found
            // under it, the result is null and later roots of the same name are not tried.
            Transform* t = root->transform().Find(path.substr(slash + 1));
            return t ? &t->gameObject() : nullptr;
        }
        return nullptr;
    }

    bool LoggedError(std::initializer_list<std::string_view> parts) const
    {
        // All parts must occur in one and the same error entry, in any order. Parts spread over
        // two messages do not count, and neither do warnings.
        return std::any_of(log.entries.begin(), log.entries.end(), [&](const MemoryLogSink::Entry& e) {
            return e.type == LogType::Error &&
                   std::all_of(parts.begin(), parts.end(),
                               [&](std::string_view p) { return e.message.find(p) != std::string::npos; });
        });
    }
    bool AnyError() const
    {
        return std::any_of(log.entries.begin(), log.entries.end(),
                           [](const MemoryLogSink::Entry& e) { return e.type == LogType::Error; });
    }

    // Declared before the log sink, so the engine is built first and destroyed last. Both exist
    // before SetUp sets the build list.
    Engine engine{EngineOptions{DataDir(), 0}};
    MemoryLogSink log;
};

TEST_F(SceneFileTest, LoadsObjectsPrefabInstancesAndReferencesBeforeAnyAwake)
{
    Load("Level");
    ASSERT_EQ(SceneManager::GetActiveScene().name(), "Level");
    EXPECT_FALSE(AnyError());
    GameObject* board = At("/Board");
    GameObject* start = At("/Board/Start");
    GameObject* coin1 = At("/Coin1");
    GameObject* coin = At("/Coin");  // the instance without a name keeps the prefab's
    // Stops the test here if an object is absent, since the lines below dereference all four
    // pointers.
    ASSERT_TRUE(board && start && coin1 && coin);
    TestLabel* coin1Label = At("/Coin1/Label")->GetComponent<TestLabel>();
    TestLabel* coinLabel = At("/Coin/Label")->GetComponent<TestLabel>();
    ASSERT_TRUE(coin1Label && coinLabel);

    EXPECT_EQ(board->tag, "Respawn");
    EXPECT_EQ(board->layer, 3);
    EXPECT_EQ(board->transform().localPosition(), (Vector3{1, 2, 3}));
    EXPECT_NEAR(board->transform().localEulerAngles().y, 90, 1e-3);
    EXPECT_EQ(board->transform().localScale(), (Vector3{2, 2, 2}));
    EXPECT_FALSE(start->activeSelf());

    const TestBoard& b = *board->GetComponent<TestBoard>();
    EXPECT_EQ(b.mode, TestMode::Hard);
    EXPECT_EQ(b.speed, 0.1f);
    EXPECT_EQ(b.volume(), 1.0f);  // named as "TestBoard.volume", written through the setter, which clamps
    EXPECT_EQ(b.target.get(), coin1);
    EXPECT_EQ(b.label.get(), coin1Label);
    ASSERT_EQ(b.checkpoints.size(), 3u);
    EXPECT_EQ(b.checkpoints[0].get(), start);
    EXPECT_EQ(b.checkpoints[1].get(), coin1);
    // A null reference in the list keeps its slot, which is why the size above is 3 and not 2.
    EXPECT_EQ(b.checkpoints[2].get(), nullptr);
    ASSERT_EQ(b.waves.size(), 2u);
    EXPECT_EQ(b.waves[0].count, 3);
    EXPECT_EQ(b.waves[0].delay, 0.25f);
    // Compared without tolerance, so the loader must arrive at exactly the float that 128 / 255
    // gives, about 0.502.
    EXPECT_EQ(b.waves[0].tint.g, 128 / 255.0f);
    EXPECT_EQ(b.waves[0].tint.a, 1.0f);
    EXPECT_EQ(b.waves[1].count, 5);
    EXPECT_EQ(b.waves[1].delay, 1.5f);
    EXPECT_EQ(b.waves[1].tint.a, 0.5f);
    EXPECT_EQ(b.spawn.where, (Vector3{4, 5, 6}));
    EXPECT_EQ(b.spawn.mode, TestMode::Normal);
    // Awake already saw the wired scene, the instance's override on a prefab child included.
    EXPECT_EQ(b.awakeCount, 1);
    EXPECT_EQ(b.startCount, 1);
    EXPECT_EQ(b.targetAtAwake, coin1);
    EXPECT_EQ(b.labelTextAtAwake, "gold");

    const TestCoin& c1 = *coin1->GetComponent<TestCoin>();
    EXPECT_EQ(coin1->tag, "Pickup");
    EXPECT_EQ(coin1->transform().localPosition(), (Vector3{1, 0, 2}));
    EXPECT_EQ(c1.value, 25);
    // The override must already be applied when Awake runs, not patched in afterwards.
    EXPECT_EQ(c1.valueAtAwake, 25);
    EXPECT_EQ(c1.owner.get(), board);
    EXPECT_EQ(coin1Label->text, "gold");
    // The prefab's reference to its own child names the child of this instance.
    EXPECT_EQ(c1.label.get(), coin1Label);
    EXPECT_EQ(c1.labelAtAwake, coin1Label);
    EXPECT_EQ(c1.anchor().get(), coin1Label);

    const TestCoin& c0 = *coin->GetComponent<TestCoin>();
    // The class default is 0, so this 1 was loaded. It also shows that the 25 of Coin1 did not
    // leak into the other instance.
    EXPECT_EQ(c0.value, 1);
    EXPECT_EQ(c0.owner.get(), nullptr);
    EXPECT_EQ(coinLabel->text, "coin");
    EXPECT_EQ(c0.label.get(), coinLabel);

    const TestLabel& startLabel = *start->GetComponent<TestLabel>();
    EXPECT_EQ(startLabel.text, "start");
    EXPECT_EQ(startLabel.awakeCount, 0);  // inactive objects do not wake
}

TEST_F(SceneFileTest, BrokenFilesAreRefusedAndThePreviousSceneStays)
{
    Load("Previous");
    GameObject* keeper = At("/Keeper");
    ASSERT_NE(keeper, nullptr);
    const Ref<GameObject> keeperRef(keeper);
    // The baseline for every case below: a refused load must bring the engine back to exactly this
    // number.
    const size_t components = engine.componentCount();
    ASSERT_EQ(TestSentinel::awakes, 1);

    struct Case {
        const char* scene;
        // An initializer_list does not own its elements. They live as long as the cases array, so
        // a Case must not be copied to somewhere that outlasts it.
        std::initializer_list<std::string_view> said;  // file, object path, member, reason
    };
    // The colons inside the strings pin the layout: ": /Hud: TestLabel.txt: " matches only if the
    // member directly follows the object path. BadJson expects a line number instead of an object
    // path. BrokenPrefab expects the prefab's file in the message, not the scene's.
    const Case cases[] = {
        {"BadJson", {"broken/BadJson.scene", "not valid JSON", "line 4"}},
        {"UnknownType",
         {"broken/UnknownType.scene", ": /Hud/Panel: TestNoSuchThing: ", "unknown component type"}},
        {"UnknownField", {"broken/UnknownField.scene", ": /Hud: TestLabel.txt: ", "unknown field"}},
        {"DanglingRef", {"broken/DanglingRef.scene", ": /Hud: TestCoin.label: ", "'/Hud/Missing'"}},
        {"WrongType", {"broken/WrongType.scene", ": /Hud: TestCoin.value: ", "expected an integer"}},
        {"WrongEnum", {"broken/WrongEnum.scene", ": /Hud: TestBoard.mode: ", "Insane"}},
        {"BadOverride", {"broken/BadOverride.scene", ": /Coin1: TestLabel.text: ", "expected a string"}},
        {"BrokenPrefab",
         {"resources/BrokenCoin.prefab", ": /Coin7/Label: TestLabel.colour: ", "unknown field"}},
        {"NameNotText", {"broken/NameNotText.scene", ": /Hud: name: ", "expected a string"}},
        {"StrayOverrides", {"broken/StrayOverrides.scene", ": /Hud: overrides: ", "only a prefab instance"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.scene);
        // Without this, an error left by an earlier case could satisfy the check for this one.
        log.Clear();
        Load(c.scene);
        // A second frame on top of the one in Load, so that a late wake or destroy would show in
        // the counts.
        engine.Frame(1 / 60.0f);
        EXPECT_TRUE(LoggedError(c.said)) << (log.entries.empty() ? "no log" : log.entries.back().message);
        EXPECT_EQ(SceneManager::GetActiveScene().name(), "Previous");
        EXPECT_EQ(keeperRef.get(), keeper);
        EXPECT_EQ(At("/Keeper"), keeper);
        EXPECT_TRUE(keeper->GetComponent<TestSentinel>()->isActiveAndEnabled());
        EXPECT_EQ(GameObject::Find("Early"), nullptr);
        EXPECT_EQ(engine.componentCount(), components);  // nothing of the broken scene lingers
        // The 1 is the wake of the previous scene's own sentinel, counted before the loop. It
        // stays 1 through every case.
        EXPECT_EQ(TestSentinel::awakes, 1);
        EXPECT_EQ(TestSentinel::destroys, 0);
    }
}

TEST_F(SceneFileTest, ConsoleOverridesReachEveryComponentOfTheTypeBeforeAwake)
{
    Load("Level");  // a scene with the same paths, so references must not land in it
    // Each entry names a type, a member and the value as text. A string with a space is written in
    // quotes, which are not part of the value, and a reference is written as an object path. They
    // must be set before the Load they are meant for.
    SceneManager::SetNextLoadOverrides({{"TestCoin", "value", "7"},
                                        {"TestLabel", "text", "\"hi there\""},
                                        {"TestBoard", "target", "/Coin"}});
    Load("Level");
    EXPECT_FALSE(AnyError());
    GameObject* coin = At("/Coin");
    ASSERT_NE(coin, nullptr);
    for (const char* path : {"/Coin1", "/Coin"}) {
        SCOPED_TRACE(path);
        const TestCoin& c = *At(path)->GetComponent<TestCoin>();
        EXPECT_EQ(c.value, 7);  // over the prefab's value and the instance's override
        EXPECT_EQ(c.valueAtAwake, 7);
    }
    // Covers labels inside two prefab instances and one on /Board/Start, which the Level test
    // shows to be inactive. Overrides therefore reach components that do not wake.
    for (const char* path : {"/Coin1/Label", "/Coin/Label", "/Board/Start"}) {
        EXPECT_EQ(At(path)->GetComponent<TestLabel>()->text, "hi there") << path;
    }
    const TestBoard& b = *At("/Board")->GetComponent<TestBoard>();
    EXPECT_EQ(b.labelTextAtAwake, "hi there");
    EXPECT_EQ(b.target.get(), coin);
    EXPECT_EQ(b.targetAtAwake, coin);

    Load("Level");  // overrides serve one load only
    // Back to the values of the first test: 25 instead of 7, and Coin1 instead of Coin.
    EXPECT_EQ(At("/Coin1")->GetComponent<TestCoin>()->value, 25);
    EXPECT_EQ(At("/Board")->GetComponent<TestBoard>()->target.get(), At("/Coin1"));
}

TEST_F(SceneFileTest, InstantiateCopiesATemplateThatNeverRuns)
{
    GameObject& owner = GameObject::Create("Owner");
    GameObject* tmpl = Resources::Load("Coin");
    ASSERT_NE(tmpl, nullptr);
    // Loading the same name again gives the same template rather than a new one, so the changes
    // made to tc below affect that shared object.
    EXPECT_EQ(Resources::Load("Coin"), tmpl);
    EXPECT_EQ(&tmpl->scene(), &engine.templateScene());
    TestCoin& tc = *tmpl->GetComponent<TestCoin>();
    TestLabel& tl = *tmpl->transform().Find("Label")->gameObject().GetComponent<TestLabel>();
    EXPECT_EQ(tc.label.get(), &tl);
    // Changed in memory only, so finding 40 in the copy proves that it was made from the live
    // template and not read again from the file.
    tc.value = 40;
    tc.owner = &owner;

    // Passing a component copies its whole object, children included, and returns the matching
    // component of the copy.
    TestCoin& copy = Instantiate(tc, {5, 0, 0}, Quaternion::identity());
    GameObject& go = copy.gameObject();
    ASSERT_NE(&copy, &tc);
    EXPECT_EQ(&go.scene(), &SceneManager::GetActiveScene());
    EXPECT_EQ(go.tag, "Pickup");
    EXPECT_EQ(go.transform().position(), (Vector3{5, 0, 0}));
    EXPECT_EQ(copy.value, 40);
    EXPECT_EQ(copy.owner.get(), &owner);  // outside the copied tree: kept
    TestLabel* label = go.transform().Find("Label")->gameObject().GetComponent<TestLabel>();
    ASSERT_NE(label, nullptr);
    EXPECT_NE(label, &tl);
    EXPECT_EQ(label->text, "coin");
    EXPECT_EQ(label->transform().localPosition(), (Vector3{0, 1, 0}));
    EXPECT_EQ(copy.label.get(), label);     // inside the copied tree: the copy's own
    EXPECT_EQ(copy.anchor().get(), label);  // through a setter too
    // Awake has run by the time Instantiate returns, with references already redirected to the
    // copy. Start waits for the next frame, so its count is still 0 here.
    EXPECT_EQ(copy.awakeCount, 1);
    EXPECT_EQ(copy.labelAtAwake, label);
    EXPECT_EQ(copy.startCount, 0);
    EXPECT_EQ(GameObject::Find("Label"), &label->gameObject());  // templates are out of sight

    GameObject& second = Instantiate(*tmpl);
    const TestCoin& secondCoin = *second.GetComponent<TestCoin>();
    // Compared with its own child, so two copies of one template must not share a label.
    EXPECT_EQ(secondCoin.label.get(),
              second.transform().Find("Label")->gameObject().GetComponent<TestLabel>());

    engine.Frame(1 / 60.0f);
    EXPECT_EQ(copy.startCount, 1);
    EXPECT_EQ(secondCoin.startCount, 1);
    EXPECT_EQ(label->awakeCount, 1);
    // The counters on the template stay at 0 even after a frame in which both copies have started.
    EXPECT_EQ(tc.awakeCount, 0);
    EXPECT_EQ(tc.startCount, 0);
    EXPECT_EQ(tl.awakeCount, 0);

    EXPECT_EQ(Resources::Load("NoSuchPrefab"), nullptr);
    EXPECT_TRUE(LoggedError({"resources/NoSuchPrefab.prefab"}));
    // A name that climbs out of the folder is refused as a name, so the error quotes the name
    // itself and not a file path as for the missing prefab above.
    EXPECT_EQ(Resources::Load("../scenes/Level"), nullptr);
    EXPECT_TRUE(LoggedError({"'../scenes/Level' is not a resource name"}));
}

}  // namespace
}  // namespace sq
