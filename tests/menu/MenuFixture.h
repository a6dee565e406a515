/*
 * Sets up the menu scene for tests with a home directory, preference store and event list of their
 * own, so that no test sees another's saved data. A test prepares its stored values, calls
 * LoadMenu, acts through Click or Back, lets time pass with Frame or Advance, and reads the result
 * by scene path. TearDown undoes the process-wide settings before the directory is deleted.
 */
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "ads/GoogleAdMobControllerM.h"
#include "menu/MenuSnake.h"
#include "platform/core/Debug.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "platform/core/SceneManager.h"
#include "platform/core/Time.h"
#include "platform/core/Transform.h"
#include "platform/input/Input.h"
#include "platform/reflect/ValueText.h"
#include "platform/services/Analytics.h"
#include "platform/services/Application.h"
#include "platform/services/Screen.h"
#include "platform/services/SystemInfo.h"
#include "platform/storage/AppPaths.h"
#include "platform/storage/FileSystem.h"
#include "platform/storage/PlayerPrefs.h"
#include "platform/storage/PreferenceStore.h"
#include "platform/ui/EventSystem.h"
#include "platform/storage/JsonUtility.h"
#include "platform/ui/Text.h"
#include "records/Coins.h"
#include "records/CurrentPlayerData.h"
#include "settings/Settings.h"

namespace sq {

// The game's real menu scene (assets/scenes/Menu.scene) on a fresh home,
// offline, with the design events written down as they are recorded.
class MenuTest : public ::testing::Test {
protected:
    static constexpr float kStep = 1.0f / 60;

    // The home is set before the store is opened inside it, and both are ready before a test loads
    // the scene. mkdtemp writes the unique name over the six X's, so the pattern must be a
    // writable string.
    void SetUp() override
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "sq-menu-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        dir = pattern;
        AppPaths::SetHome(dir);
        store = PreferenceStore::Open(dir + "/prefs.sqlite");
        PlayerPrefs::Use(store.get());
        Application::SetOffline(true);
        Analytics::SetEventHook([this](std::string_view name) { events.emplace_back(name); });
        const char* assets = std::getenv("SQ_ASSETS");
        ASSERT_NE(assets, nullptr);
        std::string why;
        ASSERT_TRUE(SceneManager::ReadBuildList(assets, &why)) << why;
    }

    // Order matters: the hook captures this fixture and must go before it does, PlayerPrefs must
    // let go of the store before it is destroyed, and the store is closed before its file is
    // removed.
    void TearDown() override
    {
        Analytics::SetEventHook({});
        PlayerPrefs::Use(nullptr);
        store.reset();
        std::filesystem::remove_all(dir);
    }

    // The menu scene, up to and through its first frame.
    void LoadMenu()
    {
        SceneManager::LoadScene(0);
        Frame();
    }

    void Frame(int count = 1)
    {
        for (int i = 0; i < count; ++i)
            engine.Frame(kStep);
    }
    // Rounds to the nearest frame: 0.1 s is 6 frames, where plain truncation could give 5 if the
    // division came out just under 6.
    void Advance(float seconds) { Frame(static_cast<int>(seconds / kStep + 0.5f)); }

    // The key is down for exactly one frame. The release is fed afterwards, so the next Frame sees
    // it.
    void Back()
    {
        engine.input().FeedKey(KeyCode::Escape, true);
        Frame();
        engine.input().FeedKey(KeyCode::Escape, false);
    }

    // Null when nothing is found at the path; the helpers below check for that.
    static GameObject* At(std::string_view path)
    {
        std::string why;
        return static_cast<GameObject*>(ResolveScenePath(path, TypeOf<Ref<GameObject>>(), &why));
    }
    // Shown: active itself and under active parents.
    static bool Active(std::string_view path)
    {
        GameObject* o = At(path);
        return o && o->activeInHierarchy();
    }
    static bool ActiveSelf(std::string_view path)
    {
        GameObject* o = At(path);
        return o && o->activeSelf();
    }
    // A missing object or label gives a marker instead of an empty string, so it cannot pass for a
    // label that is blank.
    static std::string TextAt(std::string_view path)
    {
        GameObject* o = At(path);
        Text* t = o ? o->GetComponent<Text>() : nullptr;
        return t ? t->text : "<no text>";
    }
    // A player's tap; false (with why) if the control cannot be used.
    bool Click(std::string_view path)
    {
        GameObject* control = At(path);
        if (!control) return false;
        std::string why;
        const bool ok = EventSystem::Click(*control, &why);
        if (!ok) lastWhy = why;
        return ok;
    }

    // These dereference objects that come with the scene, so call them after LoadMenu.
    MenuSnake& Menu() { return *MenuSnake::instance; }
    Settings& Options() { return *Menu().settings; }
    Coins& Wallet() { return *Coins::instance; }

    static std::string UnlockedPath() { return PlayerData::FilePath(); }

    std::string dir;
    std::unique_ptr<PreferenceStore> store;
    // Built before SetUp runs, so an unset SQ_ASSETS must not reach the string as null here; SetUp
    // then fails the test for it.
    Engine engine{EngineOptions{std::getenv("SQ_ASSETS") ? std::getenv("SQ_ASSETS") : "assets", 0}};
    MemoryLogSink log;
    std::vector<std::string> events;
    std::string lastWhy;
};

}  // namespace sq
