/*
 * Runs animators on small models built in code and checks the current state, normalised time, bone
 * pose and log after a known number of 1/60 s frames. Controllers are assembled from clips that
 * slide or hold a bone named Body, so the bone's position tells which state is playing and how far
 * it is. MakeModel gives the controller to an animator, Step moves engine time, and the effects
 * are read afterwards; Play and Rebind are checked to pose without waiting for a frame. Other
 * cases load controllers and clips from files or JSON text, and a derived fixture counts the calls
 * made by clip events.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "platform/animation/AnimationClip.h"
#include "platform/animation/AnimationFiles.h"
#include "platform/animation/AnimationTypes.h"
#include "platform/animation/Animator.h"
#include "platform/animation/AnimatorController.h"
#include "platform/core/Debug.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Mathf.h"
#include "platform/core/Time.h"
#include "platform/core/Transform.h"
#include "platform/reflect/TypeInfo.h"

namespace sq {
namespace {

// Frame counts read as sixtieths of a second: Step(30) is 0.5 s and Step(60) is 1 s.
constexpr float kDt = 1.0f / 60;
using Mode = AnimatorConditionMode;
using Controller = std::shared_ptr<AnimatorController>;

// Finds the assets folder from the environment or, failing that, from where this source was
// compiled: the path is cut at its last "/tests/" and "/assets" is put in place of the rest.
std::string AssetsDir()
{
    // An empty variable counts as unset; otherwise it would yield an empty folder name.
    if (const char* env = std::getenv("SQ_ASSETS"); env && *env) return env;
    const std::string here = __FILE__;
    return here.substr(0, here.rfind("/tests/")) + "/assets";
}

// A clip that slides the bone "Body" from `from` to `to` over `length` seconds.
std::shared_ptr<AnimationClip> Slide(Vector3 from, Vector3 to, float length = 1, bool loop = true)
{
    auto clip = std::make_shared<AnimationClip>();
    clip->loop = loop;
    // Two keys are enough for a straight slide: halfway through the length the bone is halfway
    // between the ends.
    clip->BoneAt("Body").position = {{0, from}, {length, to}};
    clip->Finish();
    return clip;
}
// Equal keys at both ends keep the bone still while the clip retains its length, so state time
// runs on and the position serves as a label for the state.
std::shared_ptr<AnimationClip> Hold(Vector3 at, float length = 1, bool loop = true)
{
    return Slide(at, at, length, loop);
}

// Common ground for the animator cases: an engine to step, a log sink to search, and helpers that
// build one model and question its first layer.
class AnimatorTest : public ::testing::Test {
protected:
    void SetUp() override { RegisterAnimationTypes(); }

    // A model with a bone "Body" under it and an animator on it.
    struct Model {
        // Plain pointers to objects that live in the scene. The struct owns nothing, so they must
        // not be used after the object is destroyed.
        GameObject* go;
        Transform* body;
        Animator* animator;
    };
    Model MakeModel(Controller c, const std::string& name = "Model")
    {
        GameObject& go = GameObject::Create(name);
        // The name matters: clips address bones by path below the animator's object, so "Body"
        // must be a direct child and a head under it is "Body/Head".
        Transform& body = GameObject::Create("Body", &go.transform()).transform();
        Animator& a = go.AddComponent<Animator>();
        a.SetRuntimeController(std::move(c));
        return {&go, &body, &a};
    }

    void Step(int frames)
    {
        for (int i = 0; i < frames; ++i)
            engine.Frame(kDt);
    }
    // Counts the warnings whose text contains the given part, which lets a case check that a
    // repeated mistake is reported once and not merely that it is reported.
    int Warnings(const std::string& text) const
    {
        return static_cast<int>(std::count_if(log.entries.begin(), log.entries.end(), [&](const auto& e) {
            return e.type == LogType::Warning && e.message.find(text) != std::string::npos;
        }));
    }
    // During a crossfade the current state is still the one being left, so this turns true for the
    // target only when the fade has ended.
    static bool In(const Animator& a, const char* state)
    {
        return a.GetCurrentAnimatorStateInfo(0).IsName(state);
    }

    Engine engine{EngineOptions{AssetsDir(), 0}};
    MemoryLogSink log;
};

TEST_F(AnimatorTest, TriggerStartsTransitionAndNormalizedTimePassesOneAtTheClipsEnd)
{
    auto c = std::make_shared<AnimatorController>("bite");
    c->AddTrigger("Attack");
    c->AddState("Idle", Hold({0, 0, 0}));
    // A one-shot of half a second, so normalised time runs at twice real time and 30 frames make
    // one pass.
    c->AddState("Bite", Slide({0, 0, 0}, {0, 0, 1}, 0.5f, false));
    c->AddTransition("Idle", "Bite", {{Mode::If, "Attack"}});
    Model m = MakeModel(c);
    const int32_t attack = Animator::StringToHash("Attack");

    Step(3);
    EXPECT_TRUE(In(*m.animator, "Idle"));
    m.animator->SetTrigger(attack);
    EXPECT_TRUE(m.animator->GetBool(attack));
    // One frame takes the transition, which has no duration, and Bite starts at 0; the frame
    // itself adds nothing to Bite's time.
    Step(1);
    ASSERT_TRUE(In(*m.animator, "Bite"));
    EXPECT_FALSE(m.animator->GetBool(attack)) << "the transition spends the trigger";

    // 29/60 over 0.5 is 0.967, just short of the end; two more frames give 31/60 over 0.5, or
    // 1.033.
    Step(29);  // 29/60 s of a 0.5 s clip
    EXPECT_LT(m.animator->GetCurrentAnimatorStateInfo(0).normalizedTime, 1.0f);
    Step(2);
    const AnimatorStateInfo end = m.animator->GetCurrentAnimatorStateInfo(0);
    EXPECT_GT(end.normalizedTime, 1.0f);
    EXPECT_FLOAT_EQ(end.length, 0.5f);
    EXPECT_FALSE(end.loop);
    Step(30);
    // 29 + 2 + 30 = 61 frames in Bite, about 2.033 passes. Time keeps counting past the end of a
    // one-shot while the pose stays on the last key.
    EXPECT_NEAR(m.animator->GetCurrentAnimatorStateInfo(0).normalizedTime, 61 * kDt / 0.5f, 1e-3f)
        << "keeps growing";
    EXPECT_EQ(m.body->localPosition(), Vector3(0, 0, 1)) << "rests on the last pose";

    // No transition out of Bite tests the trigger, so it waits.
    m.animator->SetTrigger("Attack");
    Step(1);
    EXPECT_TRUE(m.animator->GetBool("Attack"));
}

TEST_F(AnimatorTest, ConditionsCompareParametersWithTheirThresholds)
{
    using T = AnimatorControllerParameterType;
    // One condition on one parameter, with the value it is tested against and whether the
    // transition should be taken.
    struct Case {
        T type;
        Mode mode;
        float threshold;
        float value;  // as the parameter's type
        bool fires;
    };
    // Greater and Less are strict: 0.5 against 0.5 fires neither, and integer 2 is not less than
    // 2. Bool rows carry their value as 0 or 1 and leave the threshold unused.
    const Case cases[] = {
        {T::Bool, Mode::If, 0, 1, true},
        {T::Bool, Mode::If, 0, 0, false},
        {T::Bool, Mode::IfNot, 0, 0, true},
        {T::Bool, Mode::IfNot, 0, 1, false},
        {T::Float, Mode::Greater, 0.5f, 0.6f, true},
        {T::Float, Mode::Greater, 0.5f, 0.5f, false},
        {T::Float, Mode::Less, 0.5f, 0.4f, true},
        {T::Float, Mode::Less, 0.5f, 0.5f, false},
        {T::Int, Mode::Equals, 3, 3, true},
        {T::Int, Mode::Equals, 3, 2, false},
        {T::Int, Mode::NotEqual, 3, 4, true},
        {T::Int, Mode::Greater, 2, 3, true},
        {T::Int, Mode::Less, 2, 2, false},
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case& k = cases[i];
        SCOPED_TRACE("case " + std::to_string(i));
        auto c = std::make_shared<AnimatorController>("conditions");
        if (k.type == T::Bool) c->AddBool("p");
        if (k.type == T::Float) c->AddFloat("p");
        if (k.type == T::Int) c->AddInt("p");
        c->AddState("A", Hold({0, 0, 0}));
        c->AddState("B", Hold({0, 1, 0}));
        // Asserted because a transition the controller rejected would never fire, and the rows
        // that expect false would then pass for the wrong reason.
        ASSERT_TRUE(c->AddTransition("A", "B", {{k.mode, "p", k.threshold}}));
        Model m = MakeModel(c);
        if (k.type == T::Bool) m.animator->SetBool("p", k.value != 0);
        if (k.type == T::Float) m.animator->SetFloat("p", k.value);
        if (k.type == T::Int) m.animator->SetInteger("p", static_cast<int32_t>(k.value));
        Step(1);
        EXPECT_EQ(In(*m.animator, "B"), k.fires);
        // Takes the row's model out of the scene before the next row builds another under the same
        // name.
        Destroy(*m.go);
    }
}

TEST_F(AnimatorTest, AnyStateTransitionLeavesEveryStateButDoesNotRestartItsTarget)
{
    auto c = std::make_shared<AnimatorController>("any");
    c->AddFloat("speed");
    c->AddBool("Dead");
    c->AddState("Idle", Hold({0, 0, 0}));
    c->AddState("Walk", Hold({0, 1, 0}));
    c->AddState("Die", Hold({0, 2, 0}, 1, false));
    c->AddTransition("Idle", "Walk", {{Mode::Greater, "speed", 0.1f}});
    c->AddAnyStateTransition("Die", {{Mode::If, "Dead"}});
    Model m = MakeModel(c);

    for (bool walking : {false, true}) {
        SCOPED_TRACE(walking ? "from Walk" : "from Idle");
        // The second pass begins with Dead still true from the first. Rebind sets the parameters
        // back to their defaults, so the animator can reach Walk before Dead is raised again.
        m.animator->Rebind();
        m.animator->SetFloat("speed", walking ? 1.0f : 0.0f);
        Step(2);
        ASSERT_TRUE(In(*m.animator, walking ? "Walk" : "Idle"));
        m.animator->SetBool("Dead", true);
        Step(1);
        ASSERT_TRUE(In(*m.animator, "Die"));
        // Dead stays true for these frames. If the any-state transition could enter its own
        // target, Die would start over each frame and its time would stay near 0 instead of
        // reaching 10/60.
        Step(10);
        EXPECT_NEAR(m.animator->GetCurrentAnimatorStateInfo(0).normalizedTime, 10 * kDt, 1e-4f);
    }
}

TEST_F(AnimatorTest, ExitTimeWaitsForTheSourceStatesNormalizedTime)
{
    auto c = std::make_shared<AnimatorController>("exit");
    c->AddBool("stop");
    c->AddState("Bite", Hold({0, 0, 0}, 0.5f, false));
    c->AddState("Idle", Hold({0, 1, 0}));  // looping, 1 s
    c->AddState("Rest", Hold({0, 2, 0}));
    // Exit time is measured in passes of the source clip, so 1 means 0.5 s for Bite. With no
    // conditions, reaching it is all the transition needs.
    c->AddTransition("Bite", "Idle", {}, {.hasExitTime = true, .exitTime = 1});
    // In this looping one-second state the exit point falls at 0.5 s, 1.5 s and so on, and the
    // condition must hold when one of them is passed.
    c->AddTransition("Idle", "Rest", {{Mode::If, "stop"}}, {.hasExitTime = true, .exitTime = 0.5f});
    Model m = MakeModel(c);

    Step(29);
    EXPECT_TRUE(In(*m.animator, "Bite"));
    Step(2);
    ASSERT_TRUE(In(*m.animator, "Idle")) << "leaves once the clip has played through";

    // A looping state's exit point comes round every pass: the condition
    // turned true after this pass's 0.5 waits for the next one.
    Step(42);  // 0.7 s into Idle
    m.animator->SetBool("stop", true);
    Step(45);  // 1.45 s
    EXPECT_TRUE(In(*m.animator, "Idle"));
    Step(4);  // 1.517 s
    EXPECT_TRUE(In(*m.animator, "Rest"));
}

TEST_F(AnimatorTest, ClipSamplesBonesBetweenKeysAndCrossfadesDuringTransitions)
{
    auto clip = std::make_shared<AnimationClip>();
    AnimationClip::Bone& body = clip->BoneAt("Body");
    body.position = {{0, {0, 0, 0}}, {1, {2, 0, 4}}};
    body.rotation = {{0, Quaternion::identity()}, {1, Quaternion::Euler(0, 90, 0)}};
    // Euler curves turn through every angle in between, past half a turn.
    clip->BoneAt("Body/Head").euler = {{0, {0, 0, 0}}, {1, {0, 270, 0}}};
    clip->Finish();
    auto c = std::make_shared<AnimatorController>("sample");
    c->AddTrigger("Go");
    c->AddState("Move", clip);
    c->AddState("Away", Hold({10, 0, 0}));
    // Half a second of fade, 30 frames, long enough to look at the blend while it is under way.
    c->AddTransition("Move", "Away", {{Mode::If, "Go"}}, {.duration = 0.5f});
    Model m = MakeModel(c);
    // Added after the controller was set but before the first frame. The head still turns below,
    // since bones are looked up when the animator first runs.
    Transform& head = GameObject::Create("Head", m.body).transform();

    Step(30);  // 0.5 s
    EXPECT_NEAR(m.body->localPosition().x, 1.0f, 1e-4f);
    EXPECT_NEAR(m.body->localPosition().z, 2.0f, 1e-4f);
    EXPECT_NEAR(Quaternion::Angle(m.body->localRotation(), Quaternion::Euler(0, 45, 0)), 0.0f, 0.05f);
    // Half of 270 is 135 degrees. A blend between the two end rotations would take the short way
    // round and stand at -45 instead.
    EXPECT_NEAR(Quaternion::Angle(head.localRotation(), Quaternion::Euler(0, 135, 0)), 0.0f, 0.05f);
    head.setLocalPosition({0, 0.4f, 0});  // no clip moves the head: that is the game's to set
    Step(1);
    EXPECT_EQ(head.localPosition(), Vector3(0, 0.4f, 0)) << "only animated channels are written";

    // State name, layer and normalised time: the clip restarts from its first key, and the next
    // check reads the pose with no frame in between.
    m.animator->Play("Move", 0, 0);
    EXPECT_EQ(m.body->localPosition(), Vector3(0, 0, 0)) << "Play poses at once";
    m.animator->SetTrigger("Go");
    Step(1);
    ASSERT_TRUE(m.animator->IsInTransition(0));
    EXPECT_TRUE(m.animator->GetNextAnimatorStateInfo(0).IsName("Away"));
    // The frame that took the transition advanced Move but not the fade, so the weight is now
    // 15/60 over 0.5, exactly one half, while Move itself is 16 frames in.
    Step(15);  // a quarter second of a half-second fade
    EXPECT_TRUE(In(*m.animator, "Move")) << "the state being left stays current during the fade";
    const float moveX = 2.0f * (16 * kDt);  // Move's own clip has moved on by 16 frames
    // Move stands at 2 * 16/60 = 0.533 and Away at 10, so the even blend is about 5.267.
    EXPECT_NEAR(m.body->localPosition().x, Mathf::Lerp(moveX, 10.0f, 0.5f), 1e-3f);
    // Move has turned the body 90 * 16/60 = 24 degrees; Away leaves the turn
    // alone, so it fades back to the bind pose: half way, 12 degrees.
    EXPECT_NEAR(Quaternion::Angle(m.body->localRotation(), Quaternion::Euler(0, 12, 0)), 0.0f, 0.05f);
    // 31 frames of fade make 0.517 s, past the half second, so Away alone sets the pose and the
    // position can be compared exactly.
    Step(16);
    EXPECT_FALSE(m.animator->IsInTransition(0));
    EXPECT_TRUE(In(*m.animator, "Away"));
    EXPECT_EQ(m.body->localPosition(), Vector3(10, 0, 0));
}

TEST_F(AnimatorTest, DampedSetFloatEasesEachParameterTowardItsTarget)
{
    auto c = std::make_shared<AnimatorController>("damp");
    c->AddFloat("a");
    c->AddFloat("b");
    // A state may have no clip; this case reads parameters only and never steps the engine.
    c->AddState("Idle", nullptr);
    Model m = MakeModel(c);
    const int32_t a = Animator::StringToHash("a"), b = Animator::StringToHash("b");

    // Follows the same curve by hand. SmoothDamp changes the velocity it is given, so it has to be
    // carried from one frame to the next, just as the animator must do for each parameter.
    float expected = 0, velocity = 0, last = 0;
    for (int frame = 0; frame < 60; ++frame) {
        m.animator->SetFloat(a, 1.0f, 0.2f, kDt);
        // Damped in the same loop but the opposite way: with one velocity shared by both, each
        // call would disturb the other and the values would stop mirroring.
        m.animator->SetFloat(b, -1.0f, 0.2f, kDt);  // its own velocity: a mirror image of a
        expected = Mathf::SmoothDamp(expected, 1.0f, velocity, 0.2f, kDt);
        const float v = m.animator->GetFloat(a);
        ASSERT_FLOAT_EQ(v, expected);
        ASSERT_FLOAT_EQ(m.animator->GetFloat(b), -v);
        ASSERT_GT(v, last);
        ASSERT_LE(v, 1.0f);
        last = v;
    }
    // Sixty frames are one second, five times the smoothing time of 0.2 s: nearly there, but still
    // below the target.
    EXPECT_GT(last, 0.99f);
    EXPECT_LT(m.animator->GetFloat(a), 1.0f);  // eased in, not snapped
}

TEST_F(AnimatorTest, UnknownOrMistypedParameterWarnsOncePerIdAndChangesNothing)
{
    auto c = std::make_shared<AnimatorController>("params");
    c->AddBool("run", true);
    c->AddState("Idle", nullptr);
    Model m = MakeModel(c);
    const int32_t missing = Animator::StringToHash("missing");

    // Three writes here, then a read and a trigger on the same id: five uses, one warning. The
    // read must also give a plain false for a parameter that does not exist.
    for (int i = 0; i < 3; ++i)
        m.animator->SetFloat(missing, 1.0f);
    EXPECT_FALSE(m.animator->GetBool(missing));
    m.animator->SetTrigger(missing);
    EXPECT_EQ(Warnings("has no such parameter"), 1);
    // A different id gets its own warning, which brings the count to two.
    m.animator->SetInteger("other", 4);
    EXPECT_EQ(Warnings("has no such parameter"), 2);
    EXPECT_EQ(Warnings("'other'"), 1) << "a name in hand is named in the warning";

    m.animator->SetFloat("run", 0.5f);
    m.animator->SetFloat("run", 0.5f);
    EXPECT_EQ(Warnings("'run': it is a bool parameter, not a float"), 1);
    // The refused float write left the bool at its default of true.
    EXPECT_TRUE(m.animator->GetBool("run"));
    Step(2);

    // With no controller there are no parameters to look in, which has its own message, also given
    // once for a repeated call.
    Animator& bare = GameObject::Create("Bare").AddComponent<Animator>();
    bare.SetTrigger("Hit");
    bare.SetTrigger("Hit");
    EXPECT_EQ(Warnings("'Hit': no controller"), 1);
    Step(1);
}

TEST_F(AnimatorTest, RebindReturnsToTheDefaultStateAndParameterValues)
{
    auto c = std::make_shared<AnimatorController>("rebind");
    c->AddFloat("f", 0.25f);
    c->AddInt("i", 7);
    c->AddBool("b", true);
    c->AddTrigger("t");
    c->AddState("Other", Hold({0, 5, 0}));
    c->AddState("Home", Slide({1, 0, 0}, {3, 0, 0}));
    // Other was added first, and the first state added is otherwise the default, so this shows
    // that an explicit choice wins.
    c->SetDefaultState("Home");
    c->AddTransition("Home", "Other", {{Mode::Greater, "f", 0.5f}}, {.duration = 1});
    Model m = MakeModel(c);

    m.animator->SetFloat("f", 1);
    m.animator->SetInteger("i", 1);
    m.animator->SetBool("b", false);
    m.animator->SetTrigger("t");
    // The fade lasts one second and twenty frames cover only a third of it, so Rebind has to
    // cancel a transition that is still running.
    Step(20);
    ASSERT_TRUE(m.animator->IsInTransition(0));

    // No frame is stepped after this, so state, time, parameters and pose below are what Rebind
    // itself leaves behind.
    m.animator->Rebind();
    EXPECT_TRUE(In(*m.animator, "Home"));
    EXPECT_FALSE(m.animator->IsInTransition(0));
    EXPECT_EQ(m.animator->GetCurrentAnimatorStateInfo(0).normalizedTime, 0.0f);
    EXPECT_FLOAT_EQ(m.animator->GetFloat("f"), 0.25f);
    EXPECT_EQ(m.animator->GetInteger("i"), 7);
    EXPECT_TRUE(m.animator->GetBool("b"));
    EXPECT_FALSE(m.animator->GetBool("t"));
    EXPECT_EQ(m.body->localPosition(), Vector3(1, 0, 0)) << "the default state's first pose, at once";
}

TEST_F(AnimatorTest, DisabledOrPausedAnimatorStandsStillAndKeepsItsPose)
{
    auto c = std::make_shared<AnimatorController>("still");
    c->AddState("Slide", Slide({0, 0, 0}, {6, 0, 0}));
    Model m = MakeModel(c);
    // Ten frames at 6 units a second bring the bone to about x = 1, away from both ends, so
    // movement either way would show.
    Step(10);
    const Vector3 pose = m.body->localPosition();
    const float t = m.animator->GetCurrentAnimatorStateInfo(0).normalizedTime;

    m.animator->setEnabled(false);
    Step(10);
    EXPECT_EQ(m.body->localPosition(), pose);
    EXPECT_EQ(m.animator->GetCurrentAnimatorStateInfo(0).normalizedTime, t);
    m.animator->setEnabled(true);

    // Frames still run with the scale at 0, but they pass no game time. The value is static, so it
    // has to be 1 again before time can move.
    Time::timeScale = 0;
    Step(10);
    EXPECT_EQ(m.body->localPosition(), pose);
    EXPECT_EQ(m.animator->GetCurrentAnimatorStateInfo(0).normalizedTime, t);
    Time::timeScale = 1;

    Step(1);
    // Neither the ten disabled frames nor the ten paused ones may be made up for: one step adds
    // one frame's time.
    EXPECT_NEAR(m.animator->GetCurrentAnimatorStateInfo(0).normalizedTime, t + kDt, 1e-5f)
        << "picks up where it was";
    EXPECT_GT(m.body->localPosition().x, pose.x);
}

TEST_F(AnimatorTest, ControllerAndClipFilesDriveAnAnimal)
{
    GameObject& wolf = GameObject::Create("Wolf");
    Transform& body = GameObject::Create("Body", &wolf.transform()).transform();
    Transform& head = GameObject::Create("Head", &body).transform();
    GameObject::Create("Tail", &body);
    Animator& a = wolf.AddComponent<Animator>();
    // As a scene file sets it: the registered type's field, by name.
    const TypeInfo* type = TypeRegistry::Find("Animator");
    ASSERT_NE(type, nullptr);
    const std::string name = "Animal";
    // Writing the field by its registered name must work like the setter: the checks below find
    // the controller loaded although setController was not called.
    type->FindField("controller")->Write(static_cast<Object*>(&a), &name);
    ASSERT_NE(a.runtimeAnimatorController(), nullptr);
    EXPECT_EQ(a.controller(), "Animal");

    Step(60);  // one second into the idle clip file: the top of a breath
    EXPECT_TRUE(In(a, "Idle"));
    EXPECT_NEAR(body.localPosition().y, 0.52f, 1e-3f);
    EXPECT_NEAR(Quaternion::Angle(head.localRotation(), Quaternion::Euler(-6, 0, 0)), 0.0f, 0.1f);

    a.SetFloat("magnitude", 0.5f);
    Step(20);
    EXPECT_TRUE(In(a, "Walk"));
    a.SetTrigger("Attack");
    Step(5);
    EXPECT_TRUE(In(a, "Bite"));
    // Magnitude is still 0.5, so once the bite has run out the walk condition holds again without
    // being set anew.
    Step(70);
    EXPECT_TRUE(In(a, "Walk")) << "bite plays out, idles, and walks on";

    a.SetBool("Dead", true);
    Step(20);
    EXPECT_TRUE(In(a, "Die"));
    // Dead is still true when the hit arrives, so the flinch must not take the animal out of Die.
    a.SetTrigger("Hit");
    Step(60);
    EXPECT_TRUE(In(a, "Die")) << "a dead animal does not flinch";
    EXPECT_NEAR(Quaternion::Angle(body.localRotation(), Quaternion::Euler(0, 0, 90)), 0.0f, 0.1f);
    for (const auto& e : log.entries)
        EXPECT_NE(e.type, LogType::Error) << e.message;
}

TEST_F(AnimatorTest, BrokenControllerFilesAreReportedAndWhatIsSoundIsKept)
{
    Animator& missing = GameObject::Create("Ghost").AddComponent<Animator>();
    missing.setController("NoSuchController");
    EXPECT_EQ(missing.runtimeAnimatorController(), nullptr);
    EXPECT_TRUE(log.Contains("cannot read controller 'NoSuchController'"));
    // A name that climbs out of its folder is refused as a name, with a message different from the
    // one for a file that cannot be read.
    missing.setController("../animators/Animal");
    EXPECT_TRUE(log.Contains("is not a controller name"));
    Step(2);  // inert, not crashing

    struct Case {
        const char* text;
        const char* logged;  // a line that must name the problem
        int states;          // -1: no controller at all
    };
    // Unparsable text or an empty state list gives no controller. Smaller faults cost only the
    // part they touch: a transition to an unknown state is dropped and both states stay, and an
    // unsuitable condition leaves its state in place.
    const Case cases[] = {
        {"{ not json", "not valid JSON", -1},
        {R"({"states": []})", "has no states", -1},
        {R"({"states": [{"name": "A"}, {"name": "B"}],
             "transitions": [{"from": "A", "to": "Nowhere", "hasExitTime": true}]})",
         "'Nowhere' is not a state", 2},
        {R"({"parameters": [{"name": "b", "type": "Bool"}], "states": [{"name": "A"}],
             "anyStateTransitions": [{"to": "A", "conditions": [{"parameter": "b", "mode": "Greater"}]}]})",
         "does not suit its type", 1},
        {R"({"states": [{"name": "A", "clip": "c"}, {"name": "B", "speed": "fast"}],
             "clips": {"c": {"bones": [{"path": "Body", "position": [{"time": 0, "value": [1, 2]}]}]}}})",
         "'value' must be a list of 3 numbers", 1},
        {R"({"states": [{"name": "A", "lop": false}]})", "unknown member 'lop'", 1},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.text);
        // Without this a message from an earlier row could satisfy the search below.
        log.Clear();
        std::string error;
        auto c = AnimationFiles::ParseController(k.text, "broken", nullptr, &error);
        // A problem may come back through the error text or be written to the log, so either place
        // counts.
        const bool found = log.Contains(k.logged) || error.find(k.logged) != std::string::npos;
        EXPECT_TRUE(found);
        if (k.states < 0) {
            EXPECT_EQ(c, nullptr);
        } else {
            ASSERT_NE(c, nullptr);
            EXPECT_EQ(static_cast<int>(c->states().size()), k.states);
        }
    }
}

TEST_F(AnimatorTest, StringToHashIsFnv1a)
{
    // The hash comes back signed, while these FNV-1a values have their top bit set; the cast
    // compares the same bits without a negative number in the way.
    EXPECT_EQ(static_cast<uint32_t>(Animator::StringToHash("")), 0x811c9dc5u);
    EXPECT_EQ(static_cast<uint32_t>(Animator::StringToHash("a")), 0xe40c292cu);
    EXPECT_EQ(static_cast<uint32_t>(Animator::StringToHash("foobar")), 0xbf9cf968u);
}

}  // namespace
}  // namespace sq

namespace sq {
namespace {

// Counts the clip events it takes.
class StepListener : public Component {
public:
    int steps = 0, attacks = 0;
    static void Reflect(Reflector& r)
    {
        // Clip events find their receiver by this registered text, so it must match the function
        // name written in the clip exactly.
        r.Operation("PlayFootStepSound", &StepListener::PlayFootStepSound);
        r.Operation("PlayAttackSound", &StepListener::PlayAttackSound);
    }
    void PlayFootStepSound() { ++steps; }
    void PlayAttackSound() { ++attacks; }
};

// Puts events on a clip that Slide or Hold has already made and hands the same clip back, so it
// can be used inline in AddState.
std::shared_ptr<AnimationClip> WithEvents(std::shared_ptr<AnimationClip> clip,
                                          std::vector<AnimationClip::Event> events)
{
    clip->events = std::move(events);
    // Run again because the clip was first finished before it had any events.
    clip->Finish();
    return clip;
}

class AnimatorEventTest : public AnimatorTest {
protected:
    void SetUp() override
    {
        // The base registers the animation types first; the listener is then added so that its
        // operations can be found by name.
        AnimatorTest::SetUp();
        TypeRegistry::Register<StepListener>();
    }
};

// A 1 s walk with steps at 0 and 0.5 s: 2.83 s of it pass 0, 0.5, 1, 1.5, 2
// and 2.5 s; a one-shot attack calls once however long it rests on its end;
// the walk fading out calls nothing while the attack fading in does.
TEST_F(AnimatorEventTest, ClipEventsFireOncePerPassAndNotWhileFadingOut)
{
    auto c = std::make_shared<AnimatorController>("events");
    c->AddTrigger("Attack");
    // Listed out of time order, and the one at 0 must also fire at the start of each pass; both
    // must hold to arrive at six steps.
    c->AddState("Walk", WithEvents(Hold({0, 0, 0}), {{0.5f, "PlayFootStepSound"}, {0, "PlayFootStepSound"}}));
    c->AddState("Attack", WithEvents(Hold({0, 0, 0}, 0.5f, false), {{0.1f, "PlayAttackSound"}}));
    c->AddTransition("Walk", "Attack", {{Mode::If, "Attack"}}, {.duration = 0.3f});
    Model m = MakeModel(c);
    auto& ears = m.go->AddComponent<StepListener>();

    Step(1);  // the first frame's Start and Update come before animators bind
    Step(170);
    EXPECT_EQ(ears.steps, 6);
    EXPECT_EQ(ears.attacks, 0);

    // At 2.85 s the walk would step again at 3 s, inside the 0.3 s fade.
    m.animator->SetTrigger("Attack");
    Step(1);
    ASSERT_TRUE(m.animator->IsInTransition(0));
    // A full second covers the rest of the fade and the attack's event at 0.1 s, which sounds
    // although the attack starts while still fading in.
    Step(60);
    EXPECT_EQ(ears.steps, 6) << "the walk fading out stepped";
    EXPECT_EQ(ears.attacks, 1);
    // Two more seconds of resting on the end of a 0.5 s one-shot, four times its length, must not
    // bring its event round again.
    Step(120);
    EXPECT_EQ(ears.attacks, 1) << "a finished one-shot calls once";
}

TEST_F(AnimatorEventTest, ClipFilesCarryEventsInTimeOrderAndReportBadOnes)
{
    std::string error;
    auto clip = AnimationFiles::ParseClip(R"({ "length": 1, "events": [
        { "time": 0.75, "function": "PlayAttackSound" },
        { "time": 0.25, "function": "PlayFootStepSound" },
        { "time": -1, "function": "Early" },
        { "time": 0.5 } ] })",
                                          "Walk", &error);
    ASSERT_TRUE(clip) << error;
    // Four events were given and two kept: a bad entry is left out without rejecting the clip, and
    // the rest are sorted, 0.25 before 0.75.
    ASSERT_EQ(clip->events.size(), 2u);
    EXPECT_EQ(clip->events[0].function, "PlayFootStepSound");
    EXPECT_FLOAT_EQ(clip->events[0].time, 0.25f);
    EXPECT_EQ(clip->events[1].function, "PlayAttackSound");
    const auto errors = std::count_if(log.entries.begin(), log.entries.end(),
                                      [](const auto& e) { return e.type == LogType::Error; });
    EXPECT_EQ(errors, 2) << "the negative time and the missing function";
}

TEST_F(AnimatorEventTest, AnEventNobodyTakesIsLoggedOnceAndDisabledReceiversAreSkipped)
{
    auto c = std::make_shared<AnimatorController>("deaf");
    c->AddState("Walk", WithEvents(Hold({0, 0, 0}, 0.25f), {{0.1f, "PlayFootStepSound"}}));
    Model m = MakeModel(c);
    auto& ears = m.go->AddComponent<StepListener>();
    // The component is there and has the operation, but while disabled it does not count as a
    // receiver.
    ears.setEnabled(false);
    // About a second of a 0.25 s clip brings the event round four times, yet the missing receiver
    // is reported once.
    Step(61);
    EXPECT_EQ(ears.steps, 0);
    EXPECT_EQ(Warnings("clip event 'PlayFootStepSound' has no receiver"), 1);
    ears.setEnabled(true);
    // 15 frames are 0.25 s, a single pass, so the event falls due once; the passes missed while
    // disabled are not delivered late.
    Step(15);
    EXPECT_EQ(ears.steps, 1);
}

// A death asked for in the middle of a 0.5 s crossfade takes over at once,
// not when the fade ends.
TEST_F(AnimatorTest, AnyStateTransitionCutsIntoACrossfade)
{
    auto c = std::make_shared<AnimatorController>("cut");
    c->AddFloat("speed");
    c->AddBool("Dead");
    c->AddState("Idle", Hold({0, 0, 0}));
    c->AddState("Walk", Hold({0, 1, 0}));
    c->AddState("Die", Hold({0, 2, 0}, 1, false));
    c->AddTransition("Idle", "Walk", {{Mode::Greater, "speed", 0.1f}}, {.duration = 0.5f});
    c->AddAnyStateTransition("Die", {{Mode::If, "Dead"}});
    Model m = MakeModel(c);

    Step(2);
    m.animator->SetFloat("speed", 1);
    // Only a few of the fade's 30 frames have gone by, so it is far from over when Dead is set.
    Step(5);
    ASSERT_TRUE(m.animator->IsInTransition(0));
    m.animator->SetBool("Dead", true);
    Step(1);
    EXPECT_TRUE(In(*m.animator, "Die"));
    EXPECT_FALSE(m.animator->IsInTransition(0));
    // The any-state transition has no duration, so the pose is Die's alone, with nothing of Idle
    // or Walk mixed in.
    EXPECT_EQ(m.body->localPosition(), Vector3(0, 2, 0));
}

// After a ragdoll has thrown the bones about, Rebind puts back every part of
// every bound bone, not only the parts some clip animates.
// A bone whose pose does not change is not written again, so it does not
// count as moved; a turn code gives it in between is still undone.
TEST_F(AnimatorTest, ABoneAtRestIsNotWrittenAgainYetWhatCodeChangedIsUndone)
{
    auto turn = std::make_shared<AnimationClip>();
    turn->BoneAt("Body").rotation = {{0, Quaternion::identity()}, {1, Quaternion::Euler(0, 90, 0)}};
    turn->Finish();
    auto c = std::make_shared<AnimatorController>("rest");
    c->AddBool("Walk");
    c->AddState("Idle", Hold({0, 1, 0}));  // the position only: the turn rests at its bind pose
    c->AddState("Walk", turn);
    c->AddTransition("Idle", "Walk", {{Mode::If, "Walk"}});
    Model m = MakeModel(c);
    const Quaternion bind = Quaternion::Euler(0, 30, 0);
    // Set before the first frame, when the animator takes its bind pose, so 30 degrees becomes the
    // rest turn that is restored later.
    m.body->setLocalRotation(bind);
    // A few frames let the first pose be written, so the count taken next belongs to a bone
    // already at rest.
    Step(3);
    const uint32_t resting = m.body->changeCount();
    Step(10);
    EXPECT_EQ(m.body->changeCount(), resting);

    m.body->setLocalRotation(Quaternion::Euler(0, 0, 45));
    // Idle does not animate the turn but Walk does, so the animator looks after that channel and
    // puts the bind value back within one frame.
    Step(1);
    EXPECT_EQ(m.body->localRotation(), bind);
    EXPECT_EQ(m.body->localPosition(), Vector3(0, 1, 0));

    m.animator->SetBool("Walk", true);
    Step(2);
    const uint32_t walking = m.body->changeCount();
    // The counterpart of the resting check: while the clip turns the bone, a single frame must
    // register as a change.
    Step(1);
    EXPECT_NE(m.body->changeCount(), walking);
}

TEST_F(AnimatorTest, RebindRestoresTheWholeBindPose)
{
    auto c = std::make_shared<AnimatorController>("ragdoll");
    c->AddState("Idle", Slide({0, 1, 0}, {0, 1.2f, 0}));  // moves the position only
    Model m = MakeModel(c);
    const Quaternion bindRotation = Quaternion::Euler({0, 30, 0});
    m.body->setLocalRotation(bindRotation);
    m.body->setLocalScale({2, 2, 2});
    // The first of these frames records the bind pose, including the turn and scale that no clip
    // in this controller touches.
    Step(10);

    m.body->setLocalRotation(Quaternion::Euler({80, 0, 45}));
    m.body->setLocalScale({1, 1, 1});
    m.body->setLocalPosition({3, -1, 7});
    // Turn, scale and position have all been thrown off. Turn and scale must return to the bind
    // pose although nothing animates them, and the position goes to Idle's first key.
    m.animator->Rebind();
    EXPECT_LT(Quaternion::Angle(m.body->localRotation(), bindRotation), 0.01f);
    EXPECT_EQ(m.body->localScale(), Vector3(2, 2, 2));
    EXPECT_EQ(m.body->localPosition(), Vector3(0, 1, 0)) << "then the default state's first pose";
}

}  // namespace
}  // namespace sq
