/*
 * Runs whole engine frames and checks which events components hear, in what order and in which
 * frame. Probe components write their lifecycle events, delayed calls and sequence steps to the
 * log behind g_journal; a World owns that log together with an Engine, and Step runs frames, then
 * hands the log over and leaves it empty. The expected frame numbers follow from frames of 1/60 s,
 * counted from 1, against a fixed step of 0.02 s. Because g_journal is one global, two worlds must
 * not overlap, so tests with a case table build a fresh World in each pass. The later tests check
 * transforms, activity and references, mostly without running a frame.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <initializer_list>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Coroutine.h"
#include "platform/core/Debug.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Quaternion.h"
#include "platform/core/Ref.h"
#include "platform/core/Time.h"
#include "platform/core/Transform.h"
#include "platform/core/Vector3.h"
#include "platform/reflect/TypeInfo.h"

namespace sq {
namespace {

using Log = std::vector<std::string>;

// Step's default frame length. It is shorter than the 0.02 s fixed step, so a first frame has no
// FixedUpdate and the second, at 0.033 s, has one.
constexpr float kDelta = 1.0f / 60;

// Where every probe writes what happened to it, as "object.Event".
Log* g_journal = nullptr;

// Selects the awaitable that AwaitOnce suspends on, so that a table of cases can name it.
enum class Wait { Seconds, Realtime, NextFrame, Until, EndOfFrame };

// A component that reports what the engine does to it. Tests compare the resulting lines exactly,
// so a Note added to or removed from an event method changes the expected logs.
class Probe : public Component {
public:
    static void Reflect(Reflector& r)
    {
        // Invoke and InvokeRepeating find methods by the names registered here. Echo is registered
        // although it takes an argument, so that the refusal of such a method can be tested apart
        // from an unknown name.
        r.Operation("Ping", &Probe::Ping);
        r.Operation("Pong", &Probe::Pong);
        r.Operation("Echo", &Probe::Echo);
    }

    std::function<void(Probe&)> onNextUpdate;      // runs once, inside the next Update
    std::function<void(Probe&)> onNextLateUpdate;  // runs once, inside the next LateUpdate
    std::vector<int> pings;                    // frames in which Ping ran
    // Both stay 0 until AwaitOnce gets that far; a resumedAt of 0 therefore reads as "still
    // waiting".
    int beganAt = 0, resumedAt = 0;            // frames of AwaitOnce

    void Awake() override { Note("Awake"); }
    void OnEnable() override { Note("OnEnable"); }
    void Start() override { Note("Start"); }
    void FixedUpdate() override { Note("FixedUpdate"); }
    void Update() override
    {
        Note("Update");
        // The exchange empties the member before the call, so the callback runs once and may set a
        // new one without destroying the function that is running.
        if (onNextUpdate) std::exchange(onNextUpdate, nullptr)(*this);
    }
    void LateUpdate() override
    {
        Note("LateUpdate");
        if (onNextLateUpdate) std::exchange(onNextLateUpdate, nullptr)(*this);
    }
    void OnDisable() override { Note("OnDisable"); }
    void OnDestroy() override { Note("OnDestroy"); }

    void Ping()
    {
        Note("Ping");
        pings.push_back(Time::frameCount);
    }
    void Pong() { Note("Pong"); }
    void Echo(int) { Note("Echo"); }

    // Has no end of its own, so a tick that stops appearing means that the engine dropped the
    // sequence. The first tick is written inside StartCoroutine, before any frame runs.
    Coroutine Ticks()
    {
        for (;;) {
            Note("tick");
            co_await NextFrame{};
        }
    }

    // Records the frame on each side of a single wait. The meaning of arg depends on kind: seconds
    // for the two timed waits, a frame number for Until, and unused for the rest.
    Coroutine AwaitOnce(Wait kind, float arg)
    {
        beganAt = Time::frameCount;
        switch (kind) {
            case Wait::Seconds:
                co_await WaitForSeconds{arg};
                break;
            case Wait::Realtime:
                co_await WaitForSecondsRealtime{arg};
                break;
            case Wait::NextFrame:
                co_await NextFrame{};
                break;
            case Wait::Until:
                // The frame is captured by value, so the condition holds its own copy while it is
                // polled. It uses >=, so a frame that has already passed also satisfies it.
                co_await WaitUntil{[frame = static_cast<int>(arg)] { return Time::frameCount >= frame; }};
                break;
            case Wait::EndOfFrame:
                co_await WaitForEndOfFrame{};
                break;
        }
        resumedAt = Time::frameCount;
    }

    // Writes "WHERE FRAME" after each wait.
    Coroutine EndsOfFrames(Log& seen) const
    {
        // Reads the frame count at each call, not when the lambda is made, so every entry carries
        // the frame in which the sequence resumed.
        auto at = [&](const char* where) { seen.push_back(where + std::string(" ") + std::to_string(Time::frameCount)); };
        co_await WaitForEndOfFrame{};
        at("end");
        co_await NextFrame{};
        at("next");
        co_await WaitForEndOfFrame{};
        at("end");
        co_await NextFrame{};
        at("next");
        // The nested sequence waits for the end of the frame that is already under way, and this
        // one goes on as soon as it finishes, so both write the same frame number.
        co_await EndOfFrameOnce(seen);
        at("outer");
    }
    Coroutine EndOfFrameOnce(Log& seen) const
    {
        co_await WaitForEndOfFrame{};
        seen.push_back("inner end " + std::to_string(Time::frameCount));
    }
    // Runs on whichever component starts it, while the inner sequence belongs to innerOwner. With
    // two different probes a test can remove one side and watch the other.
    Coroutine Outer(Probe& innerOwner, int innerFrames)
    {
        Note("outer begin");
        co_await innerOwner.Inner(innerFrames);
        Note("outer end");
    }

    // With frames at 0 the loop is skipped and the sequence ends without suspending, so Outer
    // finishes in the same call that started it.
    Coroutine Inner(int frames) const
    {
        Note("inner begin");
        for (int i = 0; i < frames; ++i)
            co_await NextFrame{};
        Note("inner end");
    }

    // Reads this component's own memory, so a resume after it is freed shows under the sanitizer.
    void Note(std::string_view what) const
    {
        // Without a World there is no journal and the event is dropped. The object's name goes
        // first, and Matching relies on the first dot to separate it from the event.
        if (g_journal) g_journal->push_back(gameObject().name + "." + std::string(what));
    }
};

// One engine and the journal its probes write to. The journal outlives the
// engine, whose teardown still calls OnDisable and OnDestroy.
class World {
public:
    World() { g_journal = &journal_; }
    // The body runs before the members are destroyed, so g_journal is already null when the engine
    // is torn down, and Note drops the OnDisable and OnDestroy events of that moment.
    ~World() { g_journal = nullptr; }

    // Awake and OnEnable are written before this returns; Start waits for the next frame. Tests
    // that compare whole logs call Take or Step first to clear those two entries.
    Probe& Spawn(std::string name, Transform* parent = nullptr)
    {
        return GameObject::Create(std::move(name), parent).AddComponent<Probe>();
    }
    // Returns everything written since the last Take or Step, which includes events from before
    // these frames. Calling it and ignoring the result is how tests discard earlier entries.
    Log Step(int frames = 1, float delta = kDelta)
    {
        for (int i = 0; i < frames; ++i)
            engine_.Frame(delta);
        return Take();
    }
    Log Take() { return std::exchange(journal_, {}); }

private:
    Log journal_;
    // Must stay below journal_: members are destroyed in reverse order, so the engine goes first.
    Engine engine_;
};

// Inherits World so that test bodies call Spawn, Step and Take directly. GoogleTest builds a new
// fixture for each test, and with it a new engine and journal.
class EngineTest : public ::testing::Test, public World {};

// The entries whose event (after the object's name) is one of `events`.
Log Matching(const Log& log, std::initializer_list<std::string_view> events)
{
    Log out;
    for (const std::string& line : log) {
        // For "a.Ping" the dot is at 1, so the event is "Ping". A line without a dot is compared
        // whole, because npos + 1 wraps to 0. An object name containing a dot would break the
        // match.
        const std::string_view event = std::string_view(line).substr(line.find('.') + 1);
        if (std::find(events.begin(), events.end(), event) != events.end()) out.push_back(line);
    }
    return out;
}

// Looks for the text anywhere in an error's message, so tests depend on the method name being
// mentioned and not on the wording.
bool HasError(const MemoryLogSink& sink, std::string_view text)
{
    return std::any_of(sink.entries.begin(), sink.entries.end(), [&](const MemoryLogSink::Entry& e) {
        return e.type == LogType::Error && e.message.find(text) != std::string::npos;
    });
}

void ExpectNear(const Vector3& actual, const Vector3& expected)
{
    EXPECT_NEAR(actual.x, expected.x, 1e-4f);
    EXPECT_NEAR(actual.y, expected.y, 1e-4f);
    EXPECT_NEAR(actual.z, expected.z, 1e-4f);
}

// ---------------------------------------------------------------------------
// The frame

TEST_F(EngineTest, FrameRunsItsPhasesInOrder)
{
    Probe& a = Spawn("a");
    EXPECT_EQ(Take(), (Log{"a.Awake", "a.OnEnable"}));
    // 1/60 s holds no whole 0.02 s fixed step yet.
    EXPECT_EQ(Step(), (Log{"a.Start", "a.Update", "a.LateUpdate"}));

    Spawn("b");
    // 0.01 s is less than one frame, so the call falls due in the next frame, where it runs after
    // the Update pass and before sequences resume.
    a.Invoke("Ping", 0.01f);
    a.StartCoroutine(a.Ticks());
    EXPECT_EQ(Take(), (Log{"b.Awake", "b.OnEnable", "a.tick"}));
    // b starts in step 5, after a fixed step that only started components take part in.
    EXPECT_EQ(Step(), (Log{"a.FixedUpdate", "b.Start", "a.Update", "b.Update", "a.Ping", "a.tick",
                           "a.LateUpdate", "b.LateUpdate"}));

    // The Ref can still be asked after the object is gone; the plain reference a must not be used
    // once the next Step has run.
    Ref<GameObject> doomed = &a.gameObject();
    Destroy(a.gameObject());
    EXPECT_EQ(Step(), (Log{"a.FixedUpdate", "b.FixedUpdate", "a.Update", "b.Update", "a.tick", "a.LateUpdate",
                           "b.LateUpdate", "a.OnDisable", "a.OnDestroy"}));
    EXPECT_FALSE(doomed);
    EXPECT_EQ(Step(), (Log{"b.FixedUpdate", "b.Update", "b.LateUpdate"}));
}

TEST(EngineFixedStepTest, FixedStepsRunForEachWholeStepOfGameTime)
{
    struct Case {
        float delta, timeScale;
        // The counts follow the running total of game time. At scale 2 a frame adds 1/30 s: 0.033
        // s holds 1 step, 0.067 s holds 3 and 0.1 s holds 5, hence 1, 2, 2. In the long-frame case
        // the totals 0.33, 0.67 and 1.0 s hold 16, 33 and 50 steps, hence 16, 17, 17.
        std::vector<int> stepsPerFrame;
    };
    const Case cases[] = {
        {1.0f / 60, 1, {0, 1, 1, 1, 1, 1, 0}},  // five 0.02 s steps in six frames of 1/60 s
        {1.0f / 60, 2, {1, 2, 2, 1, 2, 2}},
        {1.0f / 60, 0, {0, 0, 0}},
        {1.0f, 1, {16, 17, 17}},  // a long frame counts as 1/3 s
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "delta " << c.delta << ", time scale " << c.timeScale);
        World world;
        world.Spawn("p");
        // Only started components get FixedUpdate, so without this frame the first counted one
        // would miss its steps. A delta of 0 leaves no game time behind to shift the counts.
        world.Step(1, 0);  // starts the probe without a fixed step
        Time::timeScale = c.timeScale;
        std::vector<int> steps;
        // Steps one frame at a time, since a single Step over all of them would give just the
        // total.
        for (size_t i = 0; i < c.stepsPerFrame.size(); ++i) {
            steps.push_back(static_cast<int>(Matching(world.Step(1, c.delta), {"FixedUpdate"}).size()));
        }
        EXPECT_EQ(steps, c.stepsPerFrame);
    }
}

TEST_F(EngineTest, DestroyTakesEffectAtTheEndOfTheFrame)
{
    Probe& killer = Spawn("killer");
    Probe& victim = Spawn("victim");
    Ref<Probe> victimRef = victim;
    Step();

    // The killer was made first, so its Update runs before the victim's. The victim's own Update
    // in the same frame then shows that Destroy only marks it.
    killer.onNextUpdate = [&](Probe&) { Destroy(victim.gameObject()); };
    // The victim lives the whole frame through, then goes.
    EXPECT_EQ(Step(),
              (Log{"killer.FixedUpdate", "victim.FixedUpdate", "killer.Update", "victim.Update",
                   "killer.LateUpdate", "victim.LateUpdate", "victim.OnDisable", "victim.OnDestroy"}));
    EXPECT_FALSE(victimRef);
    EXPECT_EQ(GameObject::Find("victim"), nullptr);
    EXPECT_EQ(Step(), (Log{"killer.FixedUpdate", "killer.Update", "killer.LateUpdate"}));
}

TEST_F(EngineTest, DestroyWithADelayWaitsThatMuchGameTime)
{
    Ref<GameObject> doomed = &GameObject::Create("doomed");
    Destroy(*doomed, 1.0f);
    // 59 frames come to 0.983 s, just short of the delay; the 60th reaches 1 s.
    Step(59);
    EXPECT_TRUE(doomed);
    Step();
    EXPECT_FALSE(doomed);
}

TEST(EngineActivationTest, ComponentActivatedDuringAnUpdateStartsTheNextFrame)
{
    struct Case {
        const char* how;
        bool viaObject;
        // What the activation itself writes. An object that was inactive when the component was
        // added has held back Awake until now; a component that was merely disabled has already
        // had it.
        Log activation;
    };
    const Case cases[] = {
        {"object SetActive(true)", true, {"late.Awake", "late.OnEnable"}},
        {"component setEnabled(true)", false, {"late.OnEnable"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        World world;
        Probe& waker = world.Spawn("waker");
        // Made after the waker, so it sits later in this frame's Update pass.
        GameObject& lateObject = GameObject::Create("late");
        // Has to come before AddComponent, or Awake would run at once and the two cases would
        // expect the same events.
        if (c.viaObject) lateObject.SetActive(false);
        Probe& late = lateObject.AddComponent<Probe>();
        if (!c.viaObject) late.setEnabled(false);
        world.Take();

        waker.onNextUpdate = [&](Probe&) {
            if (c.viaObject) {
                lateObject.SetActive(true);
            } else {
                late.setEnabled(true);
            }
        };
        // The probe notes Update before it runs its callback, so the activation events fall
        // between waker.Update and waker.LateUpdate. No late.Update is expected, although that
        // pass has yet to reach the late object.
        Log expected{"waker.Start", "waker.Update"};
        expected.insert(expected.end(), c.activation.begin(), c.activation.end());
        expected.push_back("waker.LateUpdate");
        EXPECT_EQ(world.Step(), expected);
        // The late probe misses this frame's fixed step because its Start comes after it, just as
        // for a newly made component.
        EXPECT_EQ(world.Step(), (Log{"waker.FixedUpdate", "late.Start", "waker.Update", "late.Update",
                                     "waker.LateUpdate", "late.LateUpdate"}));
    }
}

// ---------------------------------------------------------------------------
// Timed sequences and delayed calls

TEST(EngineSwitchOffTest, DeactivationStopsSequencesButNotDelayedCalls)
{
    struct Case {
        const char* how;
        bool deactivateObject;
        Log heard;  // frames 2 to 4; the delayed call is due in frame 3
    };
    const Case cases[] = {
        {"object deactivated", true, {"p.Ping"}},
        {"component disabled", false, {"p.tick", "p.Ping", "p.tick", "p.tick"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        World world;
        Probe& p = world.Spawn("p");
        p.StartCoroutine(p.Ticks());
        // 0.05 s is three frames of 1/60 s, so the call is still pending when the probe is
        // switched off after frame 1.
        p.Invoke("Ping", 0.05f);
        // Also discards the tick written at the start and the one from frame 1, which leaves
        // frames 2 to 4 for the comparison.
        world.Step();
        if (c.deactivateObject) {
            p.gameObject().SetActive(false);
        } else {
            p.setEnabled(false);
        }
        EXPECT_EQ(Matching(world.Step(3), {"tick", "Ping"}), c.heard);
    }
}

TEST(EngineWaitTest, AnEndOfFrameWaitResumesInItsFrameWhereverTheSequenceBegan)
{
    World world;
    Probe& p = world.Spawn("p");
    Log seen;
    world.Step();
    // Started after frame 2's sequence step, from its LateUpdate.
    p.onNextLateUpdate = [&](Probe& self) { self.StartCoroutine(self.EndsOfFrames(seen)); };
    // Runs frames 2 to 5. The sequence starts in frame 2 and still catches the end of that frame;
    // its last entries come in frame 4, and frame 5 would show any extra one.
    world.Step(4);
    EXPECT_EQ(seen, (Log{"end 2", "next 3", "end 3", "next 4", "inner end 4", "outer 4"}));
}

TEST(EngineWaitTest, EachWaitResumesInItsFrame)
{
    // The sequence starts before frame 1's sequence step, yet a wait of zero or less still lasts
    // until frame 2. A wait of 0.05 s is three frames long, so it ends in frame 1 + 3 = 4.
    struct Case {
        const char* what;
        Wait kind;
        float arg;
        int resumedAt;  // started in frame 1's Update, at 1/60 s
    };
    const Case cases[] = {
        {"WaitForSeconds 0", Wait::Seconds, 0, 2},
        {"WaitForSeconds below 0", Wait::Seconds, -1, 2},
        {"WaitForSecondsRealtime 0", Wait::Realtime, 0, 2},
        {"NextFrame", Wait::NextFrame, 0, 2},
        {"WaitForSeconds 0.05", Wait::Seconds, 0.05f, 4},
        {"WaitForSecondsRealtime 0.05", Wait::Realtime, 0.05f, 4},
        {"WaitUntil frame 3", Wait::Until, 3, 3},
        {"WaitForEndOfFrame", Wait::EndOfFrame, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        World world;
        Probe& p = world.Spawn("p");
        p.onNextUpdate = [&](Probe& self) {
            self.StartCoroutine(self.AwaitOnce(c.kind, c.arg));
            EXPECT_EQ(self.beganAt, 1) << "a sequence runs to its first wait when started";
            EXPECT_EQ(self.resumedAt, 0);
        };
        // Six frames go past the latest expected resume, in frame 4, so a wait that ends late
        // shows its wrong frame number instead of 0.
        world.Step(6);
        EXPECT_EQ(p.resumedAt, c.resumedAt);
    }
}

// Puts one item on each clock: a timed wait, a delayed call and a delayed Destroy on game time,
// and one wait on real time, all due after 0.1 s, which is six frames.
TEST_F(EngineTest, AtTimeScaleZeroOnlyRealTimeMoves)
{
    Probe& game = Spawn("game");
    Probe& real = Spawn("real");
    Ref<GameObject> doomed = &GameObject::Create("doomed");
    game.StartCoroutine(game.AwaitOnce(Wait::Seconds, 0.1f));
    real.StartCoroutine(real.AwaitOnce(Wait::Realtime, 0.1f));
    game.Invoke("Ping", 0.1f);
    Destroy(*doomed, 0.1f);
    // Set before the first frame, so game time stays at exactly 0 and the full 0.1 s is still owed
    // when the scale returns to 1.
    Time::timeScale = 0;

    const Log frozen = Step(30);
    EXPECT_EQ(std::count(frozen.begin(), frozen.end(), "game.Update"), 30);
    EXPECT_EQ(Matching(frozen, {"FixedUpdate", "Ping"}), Log{});
    EXPECT_EQ(Time::time, 0.0f);
    EXPECT_EQ(game.resumedAt, 0);
    // All of this was started before frame 1, so six frames of real time end the wait in frame 6,
    // even though the game clock stands still.
    EXPECT_EQ(real.resumedAt, 6);
    EXPECT_TRUE(doomed);

    Time::timeScale = 1;
    const Log thawed = Step(6);
    // The 30 frozen frames count as frames but add no game time; six more at full speed supply the
    // 0.1 s, giving 30 + 6 = 36.
    EXPECT_EQ(game.resumedAt, 36);
    EXPECT_EQ(Matching(thawed, {"Ping"}), Log{"game.Ping"});
    EXPECT_FALSE(Matching(thawed, {"FixedUpdate"}).empty());
    EXPECT_FALSE(doomed);
}

// The owner is the component whose method made the sequence, the runner the one that started it.
// Ticks reads the owner's memory through Note, so it must not resume after the owner is destroyed,
// whoever runs it.
TEST(EngineSequenceOwnerTest, SequenceStopsWithItsRunnerOrItsOwnComponent)
{
    struct Case {
        const char* what;
        std::function<void(Probe& owner, Probe& runner)> act;
        bool keepsRunning;
    };
    const Case cases[] = {
        {"runner's object deactivated", [](Probe&, Probe& runner) { runner.gameObject().SetActive(false); },
         false},
        {"runner destroyed", [](Probe&, Probe& runner) { Destroy(runner); }, false},
        {"owner's object destroyed", [](Probe& owner, Probe&) { Destroy(owner.gameObject()); }, false},
        {"owner destroyed at once", [](Probe& owner, Probe&) { DestroyImmediate(owner); }, false},
        {"owner's object deactivated", [](Probe& owner, Probe&) { owner.gameObject().SetActive(false); },
         true},
        {"runner disabled", [](Probe&, Probe& runner) { runner.setEnabled(false); }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        World world;
        Probe& owner = world.Spawn("a");
        Probe& runner = world.Spawn("b");
        runner.StartCoroutine(owner.Ticks());
        world.Step();
        c.act(owner, runner);
        world.Step();  // a deferred removal happens at the end of this one
        // The ticks of the frame before were discarded, so the entries here come from frames after
        // a deferred removal has taken effect.
        EXPECT_EQ(Matching(world.Step(3), {"tick"}).empty(), !c.keepsRunning);
    }
}

TEST(EngineNestedSequenceTest, OuterResumesWhenTheInnerEnds)
{
    struct Case {
        int innerFrames;
        // The outer sequence goes on in the frame in which the inner one ends, with no frame lost
        // in between. With two inner waits, frame 1 is silent and frame 2 holds both endings.
        std::vector<Log> perFrame;  // at the start, then frames 1 to 3
    };
    const Case cases[] = {
        {0, {{"p.outer begin", "p.inner begin", "p.inner end", "p.outer end"}, {}, {}, {}}},
        {1, {{"p.outer begin", "p.inner begin"}, {"p.inner end", "p.outer end"}, {}, {}}},
        {2, {{"p.outer begin", "p.inner begin"}, {}, {"p.inner end", "p.outer end"}, {}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "inner waits " << c.innerFrames << " frames");
        World world;
        Probe& p = world.Spawn("p");
        world.Take();
        p.StartCoroutine(p.Outer(p, c.innerFrames));
        // The first entry holds what StartCoroutine wrote before any frame ran, which is the whole
        // exchange when the inner sequence has no waits.
        std::vector<Log> heard{
            Matching(world.Take(), {"outer begin", "outer end", "inner begin", "inner end"})};
        for (int frame = 1; frame <= 3; ++frame) {
            heard.push_back(Matching(world.Step(), {"outer begin", "outer end", "inner begin", "inner end"}));
        }
        EXPECT_EQ(heard, c.perFrame);
    }
}

TEST(EngineNestedSequenceTest, StoppingTheOuterEndsBothAndAGoneInnerEndsBoth)
{
    struct Case {
        const char* what;
        std::function<void(Probe& runner, Probe& innerOwner)> act;
    };
    const Case cases[] = {
        {"runner deactivated", [](Probe& runner, Probe&) { runner.gameObject().SetActive(false); }},
        {"runner stops its sequences", [](Probe& runner, Probe&) { runner.StopAllCoroutines(); }},
        {"inner's owner destroyed at once", [](Probe&, Probe& innerOwner) { DestroyImmediate(innerOwner); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        World world;
        Probe& runner = world.Spawn("runner");
        Probe& innerOwner = world.Spawn("inner");
        // Three inner waits would end both sequences in frame 3. The act comes after frame 1,
        // while both are suspended, and the five frames that follow leave ample time for a wrongly
        // kept one to finish.
        runner.StartCoroutine(runner.Outer(innerOwner, 3));
        world.Step();
        c.act(runner, innerOwner);
        EXPECT_EQ(Matching(world.Step(5), {"outer end", "inner end"}), Log{});
    }
}

TEST_F(EngineTest, DelayedCallsByName)
{
    // Collects log entries in memory so that HasError can search them for the refusals below.
    MemoryLogSink sink;
    Probe& p = Spawn("p");

    p.Invoke("Hiss", 0);
    EXPECT_TRUE(HasError(sink, "Hiss"));
    p.Invoke("Echo", 0);  // needs an argument a delayed call cannot give
    EXPECT_TRUE(HasError(sink, "Echo"));
    // A repeat interval of 0 is refused, even though Pong is a callable name.
    p.InvokeRepeating("Pong", 0, 0);
    EXPECT_TRUE(HasError(sink, "Pong"));
    // Refused calls must leave nothing pending, so the probe still counts as idle.
    EXPECT_FALSE(p.IsInvoking());

    p.InvokeRepeating("Ping", 0.05f, 0.1f);
    EXPECT_TRUE(p.IsInvoking());
    EXPECT_TRUE(p.IsInvoking("Ping"));
    EXPECT_FALSE(p.IsInvoking("Pong"));
    const Log first = Step(20);
    EXPECT_EQ(Matching(first, {"Hiss", "Echo", "Pong"}), Log{});
    // The first call is due at 0.05 s, in frame 3. Each repeat adds 0.1 s, or six frames, giving 9
    // and 15; the next would be frame 21, past the 20 that were run.
    EXPECT_EQ(p.pings, (std::vector<int>{3, 9, 15}));

    p.CancelInvoke("Ping");
    EXPECT_FALSE(p.IsInvoking("Ping"));
    p.Invoke("Ping", 0.1f);
    p.Invoke("Pong", 0.1f);
    // Without a name it clears both pending calls. Their delay is six frames, so the 20 frames
    // below would have shown either one.
    p.CancelInvoke();
    EXPECT_FALSE(p.IsInvoking());
    EXPECT_EQ(Matching(Step(20), {"Ping", "Pong"}), Log{});

    // A component that was never attached has nothing to call.
    Probe loose;
    loose.Invoke("Ping", 0);
    loose.InvokeRepeating("Ping", 0, 1);
    EXPECT_FALSE(loose.IsInvoking());
}

TEST_F(EngineTest, DelayedCallToADestroyedComponentDoesNothing)
{
    Probe& p = Spawn("p");
    Probe& keeper = Spawn("keeper");
    p.Invoke("Ping", 0.05f);
    // The control for this test: it is due in the same frame as the destroyed probe's call, so its
    // Ping proves that the five frames reached that moment.
    keeper.Invoke("Ping", 0.05f);
    DestroyImmediate(p);
    EXPECT_EQ(Matching(Step(5), {"Ping"}), Log{"keeper.Ping"});
}

// ---------------------------------------------------------------------------
// Transforms and the hierarchy

TEST_F(EngineTest, SetParentKeepsTheWorldPoseOrTheLocalOne)
{
    for (bool worldPositionStays : {true, false}) {
        SCOPED_TRACE(worldPositionStays ? "world pose stays" : "local pose stays");
        Transform& parent = GameObject::Create("parent").transform();
        parent.setLocalPosition({1, 2, 3});
        parent.setLocalRotation(Quaternion::Euler(0, 90, 0));
        parent.setLocalScale({2, 2, 2});
        Transform& child = GameObject::Create("child").transform();
        child.setLocalPosition({4, 5, 6});
        child.setLocalRotation(Quaternion::Euler(0, 30, 0));

        child.SetParent(&parent, worldPositionStays);
        EXPECT_EQ(child.parent(), &parent);
        // Keeping the world pose means that the child's local values are recomputed to cancel the
        // parent's move, yaw and doubling. Keeping the local pose lets the parent carry the child
        // along.
        if (worldPositionStays) {
            ExpectNear(child.position(), {4, 5, 6});
            EXPECT_LT(Quaternion::Angle(child.rotation(), Quaternion::Euler(0, 30, 0)), 1e-2f);
            ExpectNear(child.lossyScale(), {1, 1, 1});
        } else {
            // Scaling the local (4, 5, 6) by 2 gives (8, 10, 12), and the turn makes it (12, 10,
            // -8). The two yaws share an axis, so they simply add up to 120 degrees.
            ExpectNear(child.localPosition(), {4, 5, 6});
            // Yaw 90 takes +X to -Z and +Z to +X; scaled by 2, then moved by (1, 2, 3).
            ExpectNear(child.position(), {1 + 12, 2 + 10, 3 - 8});
            EXPECT_LT(Quaternion::Angle(child.rotation(), Quaternion::Euler(0, 120, 0)), 1e-2f);
        }
        DestroyImmediate(parent.gameObject());
    }
}

TEST_F(EngineTest, TransformPointAndItsInverseUnderATurnedScaledParent)
{
    Transform& parent = GameObject::Create("parent").transform();
    parent.setLocalPosition({10, 0, 0});
    parent.setLocalRotation(Quaternion::Euler(0, 90, 0));
    // Unequal factors expose a wrong order. Scaling first sends (0, 0, 1) to (0, 0, 3), then to
    // (3, 0, 0) and on to (13, 0, 0); turning first would scale by the X factor 2 and end at (12,
    // 0, 0).
    parent.setLocalScale({2, 1, 3});
    Transform& child = GameObject::Create("child", &parent).transform();
    child.setLocalPosition({0, 1, 1});
    // A tilted child under an unevenly scaled parent is sheared in world space, which a single
    // position, rotation and scale cannot express. The inverse must therefore undo each level in
    // turn.
    child.setLocalRotation(Quaternion::Euler(30, 0, 45));
    child.setLocalScale({0.5f, 2, 1});

    // Scale, then turn (+X goes to -Z), then move.
    ExpectNear(parent.TransformPoint({1, 0, 0}), {10, 0, -2});
    ExpectNear(parent.TransformPoint({0, 0, 1}), {13, 0, 0});
    ExpectNear(child.position(), parent.TransformPoint({0, 1, 1}));

    for (const Vector3& p : {Vector3{0, 0, 0}, Vector3{1, -2, 3}, Vector3{-7.5f, 0.25f, 100}}) {
        ExpectNear(child.InverseTransformPoint(child.TransformPoint(p)), p);
        ExpectNear(child.TransformPoint(child.InverseTransformPoint(p)), p);
    }
}

TEST_F(EngineTest, ChildrenKeepTheirOrder)
{
    Transform& parent = GameObject::Create("parent").transform();
    for (const char* name : {"a", "b", "c"})
        GameObject::Create(name, &parent);
    // Reads the children afresh on each call, so one string shows the current order.
    auto names = [&] {
        std::string s;
        for (int i = 0; i < parent.childCount(); ++i)
            s += parent.GetChild(i).gameObject().name;
        return s;
    };
    EXPECT_EQ(names(), "abc");
    Transform& b = *parent.Find("b");
    EXPECT_EQ(b.GetSiblingIndex(), 1);
    b.SetSiblingIndex(0);
    EXPECT_EQ(names(), "bac");
    b.SetParent(nullptr);
    EXPECT_EQ(names(), "ac");
    // Coming back under the parent puts b last; its former index is not remembered.
    b.SetParent(&parent);
    EXPECT_EQ(names(), "acb");
    EXPECT_TRUE(b.IsChildOf(parent));
    // The parent has three children again, so index 3 is the first one out of range.
    EXPECT_THROW(parent.GetChild(3), std::out_of_range);
}

TEST_F(EngineTest, ActivityFollowsTheParentAndFindSeesOnlyActiveObjects)
{
    GameObject& parent = GameObject::Create("parent");
    Probe& child = Spawn("child", &parent.transform());
    GameObject& elsewhere = GameObject::Create("elsewhere");
    // A second object with the same name, inactive from the start. Find has to pass over it, and
    // once the first is switched off too there is no match left.
    GameObject::Create("elsewhere").SetActive(false);
    EXPECT_EQ(GameObject::Find("child"), &child.gameObject());
    EXPECT_EQ(GameObject::Find("elsewhere"), &elsewhere);
    elsewhere.SetActive(false);
    EXPECT_EQ(GameObject::Find("elsewhere"), nullptr);
    Take();

    parent.SetActive(false);
    // The child's own switch stays on while the parent is off, which is what lets it come back
    // with the parent below.
    EXPECT_TRUE(child.gameObject().activeSelf());
    EXPECT_FALSE(child.gameObject().activeInHierarchy());
    EXPECT_FALSE(child.isActiveAndEnabled());
    EXPECT_EQ(GameObject::Find("child"), nullptr);
    EXPECT_EQ(Take(), Log{"child.OnDisable"});

    parent.SetActive(true);
    EXPECT_TRUE(child.gameObject().activeInHierarchy());
    EXPECT_EQ(GameObject::Find("child"), &child.gameObject());
    EXPECT_EQ(Take(), Log{"child.OnEnable"});

    // A child switched off itself stays off when its parent comes back.
    child.gameObject().SetActive(false);
    parent.SetActive(false);
    parent.SetActive(true);
    EXPECT_FALSE(child.gameObject().activeInHierarchy());

    // Moving under an inactive parent switches the object off.
    child.gameObject().SetActive(true);
    // Clears the events of the toggling above, so that the last check sees just the effect of the
    // move.
    Take();
    // The new parent was deactivated earlier in this test, so the move alone turns the child off.
    child.transform().SetParent(&elsewhere.transform());
    EXPECT_FALSE(child.gameObject().activeInHierarchy());
    EXPECT_EQ(Take(), Log{"child.OnDisable"});
}

// ---------------------------------------------------------------------------
// Identity and references

TEST_F(EngineTest, InstanceIdsAreUniqueAndARefToADestroyedComponentIsEmpty)
{
    std::set<int32_t> ids;
    for (int i = 0; i < 3; ++i) {
        Probe& p = Spawn("p");
        ids.insert({p.GetInstanceID(), p.gameObject().GetInstanceID(), p.transform().GetInstanceID()});
    }
    // Three rounds of a component, its object and its transform make nine ids. The set merges
    // duplicates, so an id shared even between different kinds would lower the count.
    EXPECT_EQ(ids.size(), 9u);

    Probe& p = Spawn("p");
    Ref<Probe> ref = p;
    Ref<Component> asComponent = ref;
    Ref<GameObject> object = &p.gameObject();
    EXPECT_EQ(ref.get(), &p);
    // Removes the component and not its object, so the two kinds of reference must give different
    // answers after the frame.
    Destroy(p);
    EXPECT_TRUE(ref);  // until the end of the frame
    Step();
    EXPECT_FALSE(ref);
    EXPECT_FALSE(asComponent);
    EXPECT_EQ(ref, nullptr);
    // ASSERT leaves the test on failure, so the next line does not go through an empty reference.
    ASSERT_TRUE(object);
    EXPECT_EQ(object->GetComponent<Probe>(), nullptr);
}

}  // namespace
}  // namespace sq
