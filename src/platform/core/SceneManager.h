#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace sq {

class Scene;

// A scene load in progress; `progress` runs from 0 to 1 over a few frames.
// Every operation ends: done with no error once the scene is active, or done
// with an error when the load failed or a later load replaced it.
class AsyncOperation {
public:
    float progress() const { return progress_; }
    bool isDone() const { return done_; }
    // Empty unless the load failed; then what went wrong.
    const std::string& error() const { return error_; }

private:
    friend class SceneLoader;
    friend class SceneManager;
    void Finish(std::string error)
    {
        if (done_) return;
        done_ = true;
        if (error.empty()) progress_ = 1;
        error_ = std::move(error);
    }
    float progress_ = 0;
    bool done_ = false;
    std::string error_;
};

// One entry of the build list: a scene file under the assets folder, or (for
// tests) a function that builds the scene's objects.
struct BuildEntry {
    std::string name;
    std::string file;
    std::function<void()> build;
};

// A field value set on every component of a type before any object of the
// scene is created ("GameManager.testMode" = "true").
struct SceneOverride {
    std::string type;
    std::string field;
    std::string value;
};

// Scene changes are deferred: a load asked for during a frame takes effect at
// the start of the next one, so nothing disappears under a running callback.
class SceneManager {
public:
    static void LoadScene(int buildIndex);
    static void LoadScene(std::string_view name);
    static std::shared_ptr<AsyncOperation> LoadSceneAsync(int buildIndex);
    static std::shared_ptr<AsyncOperation> LoadSceneAsync(std::string_view name);
    static Scene& GetActiveScene();
    static int sceneCountInBuildSettings();

    // The build list, from "assets/build.json" or given by a test.
    static bool ReadBuildList(const std::string& assetsDir, std::string* error = nullptr);
    static void SetBuildList(std::vector<BuildEntry> entries);
    static const std::vector<BuildEntry>& buildList();
    static int BuildIndexOf(std::string_view name);
    // Overrides applied to the next scene load only.
    static void SetNextLoadOverrides(std::vector<SceneOverride> overrides);

    // Builds the objects of a scene file (under the assets folder) into the
    // scene being loaded; false with the reason. The engine knows no file
    // format: the reflection layer installs its reader at start-up
    // (RegisterEngineTypes), and a test may install its own.
    using FileLoader =
        std::function<bool(const std::string& path, const std::vector<SceneOverride>& overrides, std::string* error)>;
    static void SetFileLoader(FileLoader loader);
    static const FileLoader& fileLoader();
};

}  // namespace sq
