// Scene loads and teardowns while callbacks act: spawning from OnDestroy,
// parenting under a dying object, kept objects switched by the old scene's
// teardown, loads replacing loads, and calls with missing references. Run
// under the sanitizers, a fault here shows as a use after free.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Coroutine.h"
#include "platform/core/Debug.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "platform/core/SceneManager.h"
#include "platform/core/Subsystem.h"
#include "platform/core/Transform.h"
#include "platform/reflect/TypeInfo.h"

namespace sq {

// Runs what a test gives it at each lifecycle point, and counts its calls.
class LifecycleActor : public Component {
public:
    std::function<void(LifecycleActor&)> onDestroy, onDisable;
    int updates = 0, awakes = 0, enables = 0, destroys = 0;
    Ref<Transform> followed;

    void Awake() override { ++awakes; }
    void OnEnable() override { ++enables; }
    void Update() override { ++updates; }
    void OnDisable() override
    {
        if (onDisable) onDisable(*this);
    }
    void OnDestroy() override
    {
        ++destroys;
        if (onDestroy) onDestroy(*this);
    }
    void Follow(Transform& t) { followed = &t; }
    void FollowMaybe(Transform* t) { followed = t; }

    static void Reflect(Reflector& r)
    {
        r.Operation("Follow", &LifecycleActor::Follow);
        r.Operation("FollowMaybe", &LifecycleActor::FollowMaybe);
    }
};

// Timed sequences that take other objects and use them after a wait.
class Celebration : public Component {
public:
    int finished = 0;
    bool sawNone = false;

    Coroutine Confetti(Transform& at)
    {
        co_await NextFrame{};
        at.setPosition({0, 1, 0});  // a freed transform here shows under the sanitizer
        ++finished;
    }
    Coroutine Sparkle(GameObject* on)
    {
        co_await NextFrame{};
        if (on) on->name = "Sparkled";
        ++finished;
    }
    // A Ref may die and the sequence goes on without it.
    Coroutine Cheer(Ref<Transform> at)
    {
        co_await NextFrame{};
        sawNone = at.get() == nullptr;
        ++finished;
    }
};

// Writes "Awake NAME" and "OnEnable NAME" to one journal, which outlives
// the objects.
class JournalActor : public Component {
public:
    static std::vector<std::string>& journal()
    {
        static std::vector<std::string> lines;
        return lines;
    }
    void Awake() override { journal().push_back("Awake " + gameObject().name); }
    void OnEnable() override { journal().push_back("OnEnable " + gameObject().name); }
};

// Adds its Start and Update to the same journal.
class PlayJournalActor : public JournalActor {
public:
    void Start() override { journal().push_back("Start " + gameObject().name); }
    void Update() override { journal().push_back("Update " + gameObject().name); }
};

// Tells apart objects of the same name (addresses of freed objects come back).
class Numbered : public Component {
public:
    int id = -1;
};

// An engine module whose load work takes three calls; each call is written
// to the journal, with "done" if the load's operation already ended.
class LoadWorker : public Subsystem {
public:
    std::shared_ptr<AsyncOperation> watched;
    int calls = 0;
    float LoadWork() override
    {
        ++calls;
        JournalActor::journal().push_back("LoadWork " + std::to_string(calls) +
                                          (watched && watched->isDone() ? " done" : ""));
        return static_cast<float>(calls % 3 == 0 ? 3 : calls % 3) / 3.0f;
    }
};

namespace {

constexpr float kDelta = 1.0f / 60;

bool Logged(const MemoryLogSink& sink, LogType type, std::string_view text)
{
    return std::any_of(sink.entries.begin(), sink.entries.end(), [&](const MemoryLogSink::Entry& e) {
        return e.type == type && e.message.find(text) != std::string::npos;
    });
}

std::vector<std::string> Names()
{
    std::vector<std::string> out;
    for (GameObject* go : GameObject::AllObjects())
        out.push_back(go->name);
    return out;
}

bool Has(const std::vector<std::string>& names, const std::string& name)
{
    return std::find(names.begin(), names.end(), name) != names.end();
}

// Three scenes built by functions a test sets; "Empty" has nothing in it.
class SceneLifecycleTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        TypeRegistry::Register<LifecycleActor>();
        TypeRegistry::Register<JournalActor>();
        TypeRegistry::Register<PlayJournalActor>();
        TypeRegistry::Register<Numbered>();
        JournalActor::journal().clear();
        SceneManager::SetBuildList({{"Old", "", [this] {
                                         if (buildOld) buildOld();
                                     }},
                                    {"New", "", [this] {
                                         if (buildNew) buildNew();
                                     }},
                                    {"Empty", "", [] {}}});
    }
    void Load(int index)
    {
        SceneManager::LoadScene(index);
        engine.Frame(kDelta);
    }
    static LifecycleActor& Actor(const std::string& name, Transform* parent = nullptr)
    {
        return GameObject::Create(name, parent).AddComponent<LifecycleActor>();
    }

    Engine engine;
    MemoryLogSink log;
    std::function<void()> buildOld, buildNew;
};

TEST_F(SceneLifecycleTest, ObjectsSpawnedByOnDestroyDuringTeardownDieWithTheScene)
{
    int spawnedDestroys = 0;
    buildOld = [&] {
        for (int i = 0; i < 8; ++i) {
            Actor("Boar" + std::to_string(i)).onDestroy = [&](LifecycleActor& self) {
                // Enough new objects to move the scene's object list in memory.
                for (int k = 0; k < 64; ++k) {
                    LifecycleActor& spark = Actor("Spark", &self.transform());
                    spark.onDestroy = [&](LifecycleActor&) { ++spawnedDestroys; };
                }
            };
        }
    };
    Load(0);
    ASSERT_EQ(SceneManager::GetActiveScene().name(), "Old");
    Load(2);
    EXPECT_EQ(SceneManager::GetActiveScene().name(), "Empty");
    EXPECT_TRUE(Names().empty());
    EXPECT_EQ(spawnedDestroys, 8 * 64);
}

TEST_F(SceneLifecycleTest, FindsKeepCreationOrderThroughManyDestroysInOneFrame)
{
    // Named by their number mod 3, so that a find by name has several
    // candidates and must return the earliest survivor; 3 hangs under 1.
    auto make = [](int id, Transform* parent = nullptr) {
        GameObject& go = GameObject::Create("n" + std::to_string(id % 3), parent);
        go.AddComponent<Numbered>().id = id;
        return &go;
    };
    std::vector<GameObject*> made;
    for (int id = 0; id < 12; ++id)
        made.push_back(make(id, id == 3 ? &made[1]->transform() : nullptr));
    auto alive = [] {
        std::vector<int> ids;
        for (Numbered* n : GameObject::FindObjectsOfType<Numbered>())
            ids.push_back(n->id);
        return ids;
    };
    auto idOf = [](GameObject* go) { return go ? go->GetComponent<Numbered>()->id : -1; };
    engine.Frame(kDelta);

    // Five of twelve (3 with its parent) in one frame.
    for (int id : {4, 0, 2, 1})
        Destroy(made[static_cast<size_t>(id)]);
    engine.Frame(kDelta);
    EXPECT_EQ(alive(), (std::vector<int>{5, 6, 7, 8, 9, 10, 11}));
    EXPECT_EQ(idOf(GameObject::Find("n0")), 6);
    EXPECT_EQ(idOf(GameObject::Find("n1")), 7);
    EXPECT_EQ(idOf(GameObject::Find("n2")), 5);
    EXPECT_EQ(GameObject::FindObjectOfType<Numbered>()->id, 5);

    // Two more, seven gone of twelve; then newcomers join the end.
    Destroy(made[7]);
    Destroy(made[6]);
    engine.Frame(kDelta);
    made.push_back(make(12));
    made.push_back(make(13));
    engine.Frame(kDelta);
    EXPECT_EQ(alive(), (std::vector<int>{5, 8, 9, 10, 11, 12, 13}));
    EXPECT_EQ(idOf(GameObject::Find("n1")), 10);
    Destroy(made[9]);
    engine.Frame(kDelta);
    EXPECT_EQ(idOf(GameObject::Find("n0")), 12);

    // A kept object moves to the other scene, searched after the active one.
    DontDestroyOnLoad(*made[8]);
    Destroy(made[5]);
    engine.Frame(kDelta);
    EXPECT_EQ(alive(), (std::vector<int>{10, 11, 12, 13, 8}));
    EXPECT_EQ(idOf(GameObject::Find("n2")), 11);
    Load(2);
    EXPECT_EQ(alive(), (std::vector<int>{8}));
    made.push_back(make(14));
    EXPECT_EQ(alive(), (std::vector<int>{14, 8}));
    EXPECT_EQ(idOf(GameObject::Find("n2")), 14);
}

TEST_F(SceneLifecycleTest, AnObjectCreatedUnderADyingParentBecomesARootAtItsPlace)
{
    LifecycleActor& boar = Actor("Boar");
    boar.transform().setPosition({3, 0, 4});
    Actor("Leg", &boar.transform());
    boar.onDestroy = [](LifecycleActor& self) {
        GameObject::Create("Blood", &self.transform());
        // A child of the dying object is dying too.
        GameObject::Create("Drop", &self.transform().GetChild(0));
    };
    Destroy(boar.gameObject());
    engine.Frame(kDelta);
    const std::vector<std::string> names = Names();
    EXPECT_FALSE(Has(names, "Boar"));
    EXPECT_FALSE(Has(names, "Leg"));
    ASSERT_TRUE(Has(names, "Blood"));
    GameObject* blood = GameObject::Find("Blood");
    ASSERT_NE(blood, nullptr);
    EXPECT_EQ(blood->transform().parent(), nullptr);
    EXPECT_EQ(blood->transform().position(), Vector3(3, 0, 4));
    EXPECT_TRUE(Has(names, "Drop"));
    EXPECT_TRUE(Logged(log, LogType::Warning, "its parent Boar is being destroyed"));
}

TEST_F(SceneLifecycleTest, NothingMovesIntoOrOutOfADyingSubtree)
{
    LifecycleActor& boar = Actor("Boar");
    GameObject& stone = GameObject::Create("Stone");
    GameObject& leg = GameObject::Create("Leg", &boar.transform());
    boar.onDestroy = [&](LifecycleActor& self) {
        stone.transform().SetParent(&self.transform());
        leg.transform().SetParent(nullptr);
    };
    Destroy(boar.gameObject());
    engine.Frame(kDelta);
    const std::vector<std::string> names = Names();
    EXPECT_TRUE(Has(names, "Stone"));
    EXPECT_EQ(stone.transform().parent(), nullptr);
    EXPECT_FALSE(Has(names, "Leg"));
    EXPECT_TRUE(Logged(log, LogType::Error, "Cannot move Stone under Boar"));
}

TEST_F(SceneLifecycleTest, TeardownSwitchesKeptObjectsAtOnce)
{
    // Kept across loads: one running component, one object inactive since it was made.
    LifecycleActor& runner = Actor("Runner");
    DontDestroyOnLoad(runner.gameObject());
    GameObject& sleeper = GameObject::Create("Sleeper");
    sleeper.SetActive(false);
    LifecycleActor& sleeping = sleeper.AddComponent<LifecycleActor>();
    DontDestroyOnLoad(sleeper);
    engine.Frame(kDelta);
    ASSERT_EQ(runner.updates, 1);
    ASSERT_EQ(sleeping.awakes, 0);

    buildOld = [&] {
        Actor("Switch").onDestroy = [&](LifecycleActor&) {
            runner.setEnabled(false);
            sleeper.SetActive(true);
        };
    };
    Load(0);
    buildNew = [] { Actor("Newcomer"); };
    Load(1);
    engine.Frame(kDelta);
    EXPECT_FALSE(runner.isActiveAndEnabled());
    // Two frames before the teardown (the first, the one that loaded "Old"), none after it.
    EXPECT_EQ(runner.updates, 2);
    EXPECT_EQ(sleeping.awakes, 1);
    EXPECT_EQ(sleeping.enables, 1);
    // Woken before the Update of the frame that loaded "New", then that frame and the next.
    EXPECT_EQ(sleeping.updates, 2);
}

TEST_F(SceneLifecycleTest, ALoadThatReplacesAnAsyncLoadEndsItWithAnError)
{
    buildNew = [] { Actor("Newcomer"); };
    std::shared_ptr<AsyncOperation> first = SceneManager::LoadSceneAsync(0);
    engine.Frame(kDelta);
    EXPECT_FALSE(first->isDone());
    SceneManager::LoadScene(1);
    EXPECT_TRUE(first->isDone());
    EXPECT_NE(first->error(), "");
    engine.Frame(kDelta);
    EXPECT_EQ(SceneManager::GetActiveScene().name(), "New");

    std::shared_ptr<AsyncOperation> second = SceneManager::LoadSceneAsync(2);
    std::shared_ptr<AsyncOperation> third = SceneManager::LoadSceneAsync(0);
    EXPECT_TRUE(second->isDone());
    for (int i = 0; i < 10 && !third->isDone(); ++i)
        engine.Frame(kDelta);
    EXPECT_TRUE(third->isDone());
    EXPECT_EQ(third->error(), "");
    EXPECT_EQ(third->progress(), 1.0f);
    EXPECT_EQ(SceneManager::GetActiveScene().name(), "Old");
}

TEST_F(SceneLifecycleTest, AFailedBuildLeavesTheOldSceneRunningAndNothingOfTheNewOneWakes)
{
    buildOld = [] { Actor("Survivor"); };
    Load(0);
    LifecycleActor& survivor = *GameObject::Find("Survivor")->GetComponent<LifecycleActor>();
    buildNew = [] {
        GameObject::Create("Half").AddComponent<JournalActor>();
        throw std::runtime_error("disk gone");
    };
    std::shared_ptr<AsyncOperation> op = SceneManager::LoadSceneAsync(1);
    for (int i = 0; i < 5; ++i)
        engine.Frame(kDelta);
    EXPECT_TRUE(op->isDone());
    EXPECT_EQ(op->error(), "Scene \"New\" could not be built");
    EXPECT_TRUE(Logged(log, LogType::Error, "Scene \"New\" not loaded: New: disk gone"));
    EXPECT_EQ(SceneManager::GetActiveScene().name(), "Old");
    EXPECT_EQ(Names(), std::vector<std::string>{"Survivor"});
    EXPECT_TRUE(JournalActor::journal().empty());
    EXPECT_EQ(survivor.destroys, 0);
    // One frame to load "Old", then five more.
    EXPECT_EQ(survivor.updates, 6);
}

TEST_F(SceneLifecycleTest, ModulesFinishTheirLoadWorkAfterTheNewScenesStartsAndBeforeItsFirstUpdate)
{
    auto owned = std::make_unique<LoadWorker>();
    LoadWorker& worker = *owned;
    engine.Install(SubsystemSlot::Navigation, std::move(owned));
    buildNew = [] { GameObject::Create("N").AddComponent<PlayJournalActor>(); };
    std::shared_ptr<AsyncOperation> op = SceneManager::LoadSceneAsync(1);
    worker.watched = op;
    int frames = 0;
    while (!op->isDone() && frames < 10) {
        engine.Frame(kDelta);
        ++frames;
    }
    // Three frames of progress (0.3, 0.6, 0.9), then the load in the fourth.
    EXPECT_EQ(frames, 4);
    EXPECT_EQ(op->error(), "");
    EXPECT_EQ(JournalActor::journal(), (std::vector<std::string>{"Awake N", "OnEnable N", "Start N", "LoadWork 1",
                                                                 "LoadWork 2", "LoadWork 3", "Update N"}));

    // No load, no load work; a failed load has none either; a plain load does.
    engine.Frame(kDelta);
    buildOld = [] { throw std::runtime_error("no disk"); };
    Load(0);
    EXPECT_EQ(worker.calls, 3);
    Load(2);
    EXPECT_EQ(worker.calls, 6);
}

TEST_F(SceneLifecycleTest, ADeferredLifecycleScopeWakesWhatWaitedWhenTheOutermostOneCloses)
{
    const std::vector<std::string>& journal = JournalActor::journal();
    GameObject* late = nullptr;
    {
        Engine::DeferredLifecycle outer(engine);
        GameObject::Create("A").AddComponent<JournalActor>();
        {
            Engine::DeferredLifecycle inner(engine);
            GameObject::Create("B").AddComponent<JournalActor>();
            inner.Close();
            inner.Close();  // a second close does nothing
        }
        EXPECT_TRUE(journal.empty()) << "an inner scope wakes nothing";
        GameObject& gone = GameObject::Create("Gone");
        gone.AddComponent<JournalActor>();
        DestroyImmediate(gone);
        late = &GameObject::Create("Late");
        late->SetActive(false);
        late->AddComponent<JournalActor>();
        GameObject::Create("C").AddComponent<JournalActor>();
        EXPECT_TRUE(journal.empty());
    }  // leaving the block closes the scope
    const std::vector<std::string> woken = {"Awake A", "OnEnable A", "Awake B", "OnEnable B", "Awake C",
                                            "OnEnable C"};
    EXPECT_EQ(journal, woken);
    late->SetActive(true);
    EXPECT_EQ(journal.size(), woken.size() + 2);
    EXPECT_EQ(journal.back(), "OnEnable Late");
}

TEST_F(SceneLifecycleTest, ADiscardedScopeNeverRunsWhatWasMadeInIt)
{
    const std::vector<std::string>& journal = JournalActor::journal();
    {
        Engine::DeferredLifecycle outer(engine);
        GameObject::Create("Kept").AddComponent<JournalActor>();
        Engine::DeferredLifecycle templates(engine);
        GameObject::Create("Template").AddComponent<JournalActor>();
        templates.Discard();
    }
    for (int i = 0; i < 3; ++i)
        engine.Frame(kDelta);
    EXPECT_EQ(journal, (std::vector<std::string>{"Awake Kept", "OnEnable Kept"}));
}

TEST_F(SceneLifecycleTest, AnAsyncLoadOfAnUnknownSceneEndsWithAnError)
{
    struct Case {
        std::function<std::shared_ptr<AsyncOperation>()> load;
    };
    const Case cases[] = {
        {[] { return SceneManager::LoadSceneAsync("Nowhere"); }},
        {[] { return SceneManager::LoadSceneAsync(7); }},
    };
    for (const Case& c : cases) {
        std::shared_ptr<AsyncOperation> op = c.load();
        EXPECT_TRUE(op->isDone());
        EXPECT_NE(op->error().find("not in the build list"), std::string::npos) << op->error();
    }
}

TEST_F(SceneLifecycleTest, ACallWithAMissingReferenceIsRefusedBeforeItRuns)
{
    LifecycleActor& actor = Actor("Snake");
    GameObject& target = GameObject::Create("Target");
    const OperationInfo* follow = TypeOf<LifecycleActor>().FindOperation("Follow");
    const OperationInfo* maybe = TypeOf<LifecycleActor>().FindOperation("FollowMaybe");
    ASSERT_NE(follow, nullptr);
    ASSERT_NE(maybe, nullptr);

    Ref<Transform> arg;
    void* args[1] = {&arg};
    std::string why;
    EXPECT_FALSE(follow->Call(static_cast<Object*>(&actor), args, nullptr, &why));
    EXPECT_EQ(why, "Follow: argument 1 (Transform) is none");

    // A reference to an object destroyed since it was named is none too.
    arg = &target.transform();
    DestroyImmediate(target);
    EXPECT_FALSE(follow->Call(static_cast<Object*>(&actor), args, nullptr, &why));
    // Callers that go straight to the operation get a logged refusal, not a crash.
    follow->invoke(*follow, static_cast<Object*>(&actor), args, nullptr);
    EXPECT_TRUE(Logged(log, LogType::Error, "Call refused: Follow: argument 1 (Transform) is none"));
    EXPECT_EQ(actor.followed.get(), nullptr);

    // A pointer parameter may be none.
    EXPECT_TRUE(maybe->Call(static_cast<Object*>(&actor), args, nullptr, &why));
    arg = &actor.transform();
    EXPECT_TRUE(follow->Call(static_cast<Object*>(&actor), args, nullptr, &why));
    EXPECT_EQ(actor.followed.get(), &actor.transform());
}

TEST_F(SceneLifecycleTest, ASequenceGivenAnObjectStopsWhenThatObjectDies)
{
    Celebration& party = GameObject::Create("Party").AddComponent<Celebration>();
    struct Case {
        const char* name;
        std::function<void(Celebration&, GameObject&)> start;
        bool targetDies;
        int finished;
    };
    const Case cases[] = {
        {"reference, target dies", [](Celebration& c, GameObject& t) { c.StartCoroutine(c.Confetti(t.transform())); },
         true, 0},
        {"pointer, target dies", [](Celebration& c, GameObject& t) { c.StartCoroutine(c.Sparkle(&t)); }, true, 0},
        {"null pointer", [](Celebration& c, GameObject&) { c.StartCoroutine(c.Sparkle(nullptr)); }, true, 1},
        {"Ref, target dies", [](Celebration& c, GameObject& t) { c.StartCoroutine(c.Cheer(&t.transform())); }, true,
         1},
        {"reference, target lives", [](Celebration& c, GameObject& t) { c.StartCoroutine(c.Confetti(t.transform())); },
         false, 1},
    };
    for (const Case& c : cases) {
        party.finished = 0;
        party.sawNone = false;
        GameObject& target = GameObject::Create("Target");
        c.start(party, target);
        if (c.targetDies) DestroyImmediate(target);
        engine.Frame(kDelta);
        engine.Frame(kDelta);
        EXPECT_EQ(party.finished, c.finished) << c.name;
        if (std::string(c.name) == "Ref, target dies") {
            EXPECT_TRUE(party.sawNone);
        }
        if (!c.targetDies) DestroyImmediate(target);
    }
}

}  // namespace
}  // namespace sq
