/*
 * Exercises the carrier that takes the menu's selections and settings from one scene load to the
 * next. The scene tests run an engine: a build-list function creates the objects, a frame is
 * stepped, and the static instance is read back. The plain tests construct a carrier directly and
 * need no scene. Selections live twice in the carrier, once as the record GetSelections returns
 * and once as flat fields, and FieldOf reads the flat ones by name to show where the two part.
 */
#include "records/CurrentPlayerData.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/core/Debug.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/SceneManager.h"
#include "platform/core/Texture.h"

namespace sq {
namespace {

using Device = SnakeController::InputDevice;

// What the menu does in its first-frame step: hand the loaded settings over.
class HandsOverSettings : public Component {
public:
    // The scene builder assigns this after AddComponent has returned, which works because Start
    // does not run until later.
    PlayerGameSettings settings;
    void Start() override { CurrentPlayerData::instance->SetPlayerSettings(settings); }
};

template <class T>
T FieldOf(const CurrentPlayerData& carrier, const char* name)
{
    T value{};
    // By type, not through the component: a carrier made outside a scene has no type attached.
    const FieldInfo* field = TypeOf<CurrentPlayerData>().FindField(name);
    // This has to be EXPECT: the ASSERT macros return void and cannot be used in a function with a
    // result. After a failure the zero value from above is returned and the test goes on.
    EXPECT_NE(field, nullptr) << name;
    if (field) field->Read(const_cast<Object*>(static_cast<const Object*>(&carrier)), &value);
    return value;
}

// Keeps the messages in the order they were logged and drops the entry type, so a whole log can be
// compared with one list.
std::vector<std::string> Lines(const MemoryLogSink& log)
{
    std::vector<std::string> lines;
    for (const auto& e : log.entries)
        lines.push_back(e.message);
    return lines;
}

// Each value except autoAttackToggle differs from what Init sets, so a setting that was not copied
// shows up. The resolution is filled in on purpose: the carrier tests hand it over and still
// expect {0, 0}.
PlayerGameSettings SampleSettings()
{
    PlayerGameSettings s;
    s.inputDevice = Device::Touch;
    s.touchSensitivity = 0.12f;
    s.frameRate = 60;
    s.fpsToggle = true;
    s.autoAttackToggle = false;
    s.musicToggle = true;
    s.qualityLevel = 2;
    s.resolution = {1280, 720};
    return s;
}

void ExpectSettings(const PlayerGameSettings& s, Device device, float sensitivity, int frameRate, bool fps,
                    bool autoAttack, bool music, int quality, Vector2Int resolution)
{
    EXPECT_EQ(s.inputDevice, device);
    // Exact comparison of floats holds here because the sensitivity is only copied, never
    // calculated.
    EXPECT_EQ(s.touchSensitivity, sensitivity);
    EXPECT_EQ(s.frameRate, frameRate);
    EXPECT_EQ(s.fpsToggle, fps);
    EXPECT_EQ(s.autoAttackToggle, autoAttack);
    EXPECT_EQ(s.musicToggle, music);
    EXPECT_EQ(s.qualityLevel, quality);
    EXPECT_EQ(s.resolution, resolution);
}

class CarrierSceneTest : public ::testing::Test {
protected:
    Engine engine;
    MemoryLogSink log;
    // The tests compare only its address, so it needs no content.
    Texture skin;
};

TEST_F(CarrierSceneTest, ReloadedMenuKeepsTheCarrierThatSurvivedWithItsValues)
{
    SceneManager::SetBuildList(
        {{"Menu", "", [] { GameObject::Create("PlayerData").AddComponent<CurrentPlayerData>(); }}});
    SceneManager::LoadScene(0);
    engine.Frame(0.02f);
    CurrentPlayerData* kept = CurrentPlayerData::instance;
    ASSERT_NE(kept, nullptr);
    // The values go in after the first frame, since a carrier clears its records when it is
    // created and would wipe anything set earlier.
    kept->SetSelections(2, &skin, 3, 5, "Snow");
    kept->SetPlayerSettings(SampleSettings());
    // Without this the second load would destroy the carrier together with the old scene.
    DontDestroyOnLoad(kept->gameObject());

    SceneManager::LoadScene(0);
    engine.Frame(0.02f);

    const auto carriers = GameObject::FindObjectsOfType<CurrentPlayerData>(true);
    // The second load runs the builder again and creates another carrier. A count of one means the
    // newcomer gave way, and the pointer checks below show that it was not the older one that
    // went.
    ASSERT_EQ(carriers.size(), 1u);
    EXPECT_EQ(carriers[0], kept);
    EXPECT_EQ(CurrentPlayerData::instance.get(), kept);
    const MenuSelections s = kept->GetSelections();
    EXPECT_EQ(s.snakeNo, 2);
    EXPECT_EQ(s.skin.get(), &skin);
    EXPECT_EQ(s.skinNo, 3);
    EXPECT_EQ(s.questNo, 5);
    EXPECT_EQ(s.gameMode, "Snow");
    ExpectSettings(kept->GetPlayerSettings(), Device::Touch, 0.12f, 60, true, false, true, 2, {0, 0});
}

TEST_F(CarrierSceneTest, ClearsItsRecordsAtCreationBeforeTheMenuHandsOverSettings)
{
    SceneManager::SetBuildList(
        {{"Menu", "", [this] {
              // Settings comes before the carrier in scene order, so scene
              // order alone would not put the clearing first.
              GameObject::Create("Settings").AddComponent<HandsOverSettings>().settings = SampleSettings();
              // Values a scene file could have written into the carrier.
              auto& carrier = GameObject::Create("PlayerData").AddComponent<CurrentPlayerData>();
              // This fills the record and the flat fields alike. Only the record is expected to be
              // empty afterwards, which is why level 7 and "Story" are still found at the end.
              carrier.SetSelections(4, &skin, 2, 7, "Story");
              PlayerGameSettings stale;
              stale.Init();
              stale.resolution = {640, 360};
              // Written through the type information because SetPlayerSettings leaves the
              // resolution alone, so 640x360 could not get in that way.
              TypeOf<CurrentPlayerData>()
                  .FindField("playerGameSettings")
                  ->Write(static_cast<Object*>(&carrier), &stale);
          }}});
    SceneManager::LoadScene(0);
    engine.Frame(0.02f);

    CurrentPlayerData* carrier = CurrentPlayerData::instance;
    ASSERT_NE(carrier, nullptr);
    const MenuSelections s = carrier->GetSelections();
    // Clearing gives zeros, not the -1 that MenuSelections::Init uses for nothing chosen.
    EXPECT_EQ(s.snakeNo, 0);
    EXPECT_EQ(s.skin.get(), nullptr);
    EXPECT_EQ(s.skinNo, 0);
    EXPECT_EQ(s.questNo, 0);
    EXPECT_EQ(s.gameMode, "");
    // The {0, 0} shows that the stale 640x360 was cleared, and the other values show that the
    // clearing came before the hand-over. In the opposite order they would have been wiped too.
    ExpectSettings(carrier->GetPlayerSettings(), Device::Touch, 0.12f, 60, true, false, true, 2, {0, 0});
    // The flat copy is for inspection and is not cleared.
    EXPECT_EQ(FieldOf<int>(*carrier, "selectedLevelNo"), 7);
    EXPECT_EQ(FieldOf<std::string>(*carrier, "selectedMode"), "Story");
}

TEST(CarrierTest, SetLevelChangesOnlyTheLevel)
{
    Texture t;
    CurrentPlayerData carrier;
    carrier.SetSelections(2, &t, 3, 3, "Snow");
    carrier.SetLevel(4);

    const MenuSelections s = carrier.GetSelections();
    EXPECT_EQ(s.snakeNo, 2);
    EXPECT_EQ(s.skin.get(), &t);
    EXPECT_EQ(s.skinNo, 3);
    EXPECT_EQ(s.questNo, 4);
    EXPECT_EQ(s.gameMode, "Snow");
    EXPECT_EQ(FieldOf<int>(carrier, "selectedSnakeNo"), 2);
    EXPECT_EQ(FieldOf<Ref<Texture>>(carrier, "selectedSnakeSkin").get(), &t);
    EXPECT_EQ(FieldOf<int>(carrier, "selectedSnakeSkinNo"), 3);
    // SetLevel(4) moves questNo in the record from 3 to 4, while the flat field keeps the 3 that
    // SetSelections put there.
    EXPECT_EQ(FieldOf<int>(carrier, "selectedLevelNo"), 3);
    EXPECT_EQ(FieldOf<std::string>(carrier, "selectedMode"), "Snow");
}

TEST(CarrierTest, SetPlayerSettingsLeavesTheResolutionAndSetAutoAttackFlipsOnlyItsToggle)
{
    CurrentPlayerData carrier;
    carrier.SetPlayerSettings(SampleSettings());
    ExpectSettings(carrier.GetPlayerSettings(), Device::Touch, 0.12f, 60, true, false, true, 2, {0, 0});

    // Only the fifth expected value changes, from false to true. The rest must match the check
    // above.
    carrier.SetAutoAttack(true);
    ExpectSettings(carrier.GetPlayerSettings(), Device::Touch, 0.12f, 60, true, true, true, 2, {0, 0});
}

TEST(CarrierTest, TestModeConstructorBuildsAnUnregisteredCarrier)
{
    CurrentPlayerData carrier("Forest", 2, true, false);

    EXPECT_FALSE(carrier.attached());
    // Compared with this carrier rather than with null, so the check holds whatever instance is
    // set at this point.
    EXPECT_NE(CurrentPlayerData::instance.get(), &carrier);
    const MenuSelections s = carrier.GetSelections();
    EXPECT_EQ(s.snakeNo, -1);
    EXPECT_EQ(s.skin.get(), nullptr);
    EXPECT_EQ(s.skinNo, -1);
    EXPECT_EQ(s.questNo, 2);
    EXPECT_EQ(s.gameMode, "Forest");
    // The settings do not get Init's values: frame rate and quality are 0 here, where Init gives
    // 30 and 1.
    ExpectSettings(carrier.GetPlayerSettings(), Device::MouseKeyboard, 0.0f, 0, false, false, true, 0,
                   {0, 0});
}

TEST(CarrierTest, LogsSettingsAndSelectionsLineByLine)
{
    CurrentPlayerData carrier("", 2, false, true);
    carrier.SetPlayerSettings(SampleSettings());
    // Created after the setup calls, so the list below holds only what is logged from here on.
    MemoryLogSink log;

    carrier.DebugPlayerSettings();
    carrier.DebugPlayerSelections();
    carrier.SetSelections(3, nullptr, 1, 10, "Story");
    carrier.DebugPlayerSelections();

    // Seven settings lines come first, then four selection lines for each of the two calls. The
    // first four show the constructor's values, -1, -1, 2 and no mode. SetSelections itself logs
    // nothing, or an extra line would stand between the two groups.
    const std::vector<std::string> expected = {
        "FrameRate: 60",       "FPS Toggle: True",       "QualityLevel: 2",
        "Input Device: Touch", "TouchSensitivity: 0.12", "AutoAttackToggle: False",
        "MusicToggle: True",   "SelectedSnake: -1",      "SelectedSkin: -1",
        "QuestNo: 2",
        "GameMode: ",  // no mode: nothing after the prefix
        "SelectedSnake: 3",    "SelectedSkin: 1",        "QuestNo: 10",
        "GameMode: Story",
    };
    EXPECT_EQ(Lines(log), expected);
}

TEST(RecordsTest, InitGivesTheNothingChosenSelectionsAndTheFirstStartSettings)
{
    Texture t;
    // Starts from values that all differ from the expected ones, so a member that Init skips is
    // noticed.
    MenuSelections s{5, &t, 2, 3, "Forest"};
    s.Init();
    EXPECT_EQ(s.snakeNo, -1);
    EXPECT_EQ(s.skin.get(), nullptr);
    EXPECT_EQ(s.skinNo, -1);
    EXPECT_EQ(s.questNo, -1);
    EXPECT_EQ(s.gameMode, "");
    for (const char* mode : {"Forest", "Snow", "Story"})
        EXPECT_NE(s.gameMode, mode);

    PlayerGameSettings settings = SampleSettings();
    settings.Init();
    ExpectSettings(settings, Device::MouseKeyboard, 0.0f, 30, false, false, false, 1, {0, 0});
}

}  // namespace
}  // namespace sq
