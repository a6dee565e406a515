#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "gameplay/GameManager.h"
#include "gameplay/GameMenu.h"
#include "gameplay/QuestManager.h"
#include "gameplay/Tutorial.h"
#include "platform/core/Debug.h"
#include "platform/core/Engine.h"
#include "platform/core/Format.h"
#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "platform/core/SceneManager.h"
#include "platform/core/Time.h"
#include "platform/core/Transform.h"
#include "platform/services/Analytics.h"
#include "platform/services/Application.h"
#include "platform/storage/AppPaths.h"
#include "platform/storage/PlayerPrefs.h"
#include "platform/storage/PreferenceStore.h"
#include "platform/ui/EventSystem.h"
#include "records/CurrentPlayerData.h"

namespace sq {

// A small gameplay scene (data/scenes/Level.scene: every mode has ten levels
// of 30 + n seconds, "Forest" an eleventh without its spawn point, a win
// delay of 1 s) on a fresh home, offline, with the design events written
// down as they are recorded.
class GameplayTest : public ::testing::Test {
protected:
    static constexpr float kStep = 1.0f / 60;

    void SetUp() override
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "sq-gameplay-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        dir = pattern;
        AppPaths::SetHome(dir);
        store = PreferenceStore::Open(dir + "/prefs.sqlite");
        PlayerPrefs::Use(store.get());
        // No network in tests: the ad sequences take their offline path.
        Application::SetOffline(true);
        Application::SetOnline(false);
        Analytics::SetEventHook([this](std::string_view name) { events.emplace_back(name); });
        GameManager::gameRestarted = false;
        SceneManager::SetBuildList({{"Menu", "", [] {}}, {"New Zembrova", "scenes/Level.scene", nullptr}});
    }

    void TearDown() override
    {
        Application::SetOnline(false);
        Analytics::SetEventHook({});
        PlayerPrefs::Use(nullptr);
        store.reset();
        std::filesystem::remove_all(dir);
    }

    static std::string DataDir() { return (std::filesystem::path(__FILE__).parent_path() / "data").string(); }

    // A device with a working network, the same on every machine.
    static void GoOnline()
    {
        Application::SetOffline(false);
        Application::SetOnline(true);
    }

    // The gameplay scene started without the menu.
    void LoadTestMode(const std::string& mode, int level)
    {
        SceneManager::SetNextLoadOverrides({{"GameManager", "testMode", "true"},
                                            {"GameManager", "gameMode", "\"" + mode + "\""},
                                            {"GameManager", "levelNo", std::to_string(level)}});
        LoadGameplay();
    }

    // The gameplay scene as the menu launches it: a carrier kept across the load.
    CurrentPlayerData& LoadFromMenu(const std::string& mode, int level, int snake = 1,
                                    PlayerGameSettings settings = DefaultSettings())
    {
        auto& carrier = GameObject::Create("PlayerData").AddComponent<CurrentPlayerData>();
        carrier.SetSelections(snake, nullptr, 1, level, mode);
        carrier.SetPlayerSettings(settings);
        DontDestroyOnLoad(carrier.gameObject());
        LoadGameplay();
        return carrier;
    }

    static PlayerGameSettings DefaultSettings()
    {
        PlayerGameSettings s;
        s.Init();
        return s;
    }

    void LoadGameplay()
    {
        SceneManager::LoadScene(1);
        Frame();
    }

    void Frame(int count = 1)
    {
        for (int i = 0; i < count; ++i)
            engine.Frame(kStep);
    }
    void Advance(float seconds) { Frame(static_cast<int>(seconds / kStep + 0.5f)); }

    // Past the instructions, as the player's tap on Play does it.
    void Play() { Click("/Canvas/InstructionsPanel/PlayBtn"); }

    void Click(std::string_view path)
    {
        GameObject* control = At(path);
        ASSERT_NE(control, nullptr) << path;
        std::string why;
        ASSERT_TRUE(EventSystem::Click(*control, &why)) << why;
    }

    // Every enemy of the level reported dead, as the animals report it.
    void KillAll()
    {
        std::vector<int32_t> ids;
        for (const Ref<GameObject>& e : Quest().GetEnemiesList())
            ids.push_back(e->transform().GetInstanceID());
        for (int32_t id : ids)
            Quest().RegisterKill(id);
    }

    // Runs the countdown out and the fail sequence to its panel.
    void FailByTimer()
    {
        Advance(Quest().getCurrentLevelTime() + 1);
        ASSERT_TRUE(Active("/Canvas/FailPanel"));
    }

    // Through the win sequence: 2 s, then the win delay of 1 s.
    void WinLevel()
    {
        KillAll();
        Advance(3.1f);
        ASSERT_TRUE(Active("/Canvas/CompletePanel"));
    }

    // The object at "/Root/Child" of the active scene.
    static GameObject* At(std::string_view path)
    {
        path.remove_prefix(1);
        const size_t slash = path.find('/');
        for (GameObject* root : SceneManager::GetActiveScene().rootObjects()) {
            if (root->name != path.substr(0, slash)) continue;
            if (slash == std::string_view::npos) return root;
            Transform* t = root->transform().Find(path.substr(slash + 1));
            return t ? &t->gameObject() : nullptr;
        }
        return nullptr;
    }
    static bool Active(std::string_view path)
    {
        GameObject* go = At(path);
        return go && go->activeInHierarchy();
    }
    template <class T>
    static T& Get(std::string_view path)
    {
        GameObject* go = At(path);
        EXPECT_NE(go, nullptr) << path;
        T* c = go ? go->GetComponent<T>() : nullptr;
        EXPECT_NE(c, nullptr) << path;
        return *c;
    }
    static std::string TextAt(std::string_view path) { return Get<Text>(path).text; }

    // How many log lines hold the text.
    int Logged(std::string_view text) const
    {
        int n = 0;
        for (const MemoryLogSink::Entry& e : log.entries)
            n += e.message.find(text) != std::string::npos;
        return n;
    }

    static GameManager& Director() { return *GameManager::instance; }
    static QuestManager& Quest() { return *QuestManager::instance; }
    static GameMenu& Menu() { return *Director().getGameMenu(); }

    std::string dir;
    std::unique_ptr<PreferenceStore> store;
    std::vector<std::string> events;
    MemoryLogSink log;
    Engine engine{EngineOptions{DataDir(), 0}};
};

}  // namespace sq
