/*
 * Forwards static scene calls to the current engine's SceneLoader, which holds the build list, the
 * pending load and the next overrides. The file loader alone is kept here, in one static shared by
 * the whole process. ReadBuildList turns the JSON file into entries and installs them, and loads
 * by name or index are then resolved against that list, so it has to be filled before a load is
 * asked for.
 */
#include "platform/core/SceneManager.h"

#include "platform/core/Debug.h"
#include "platform/core/Engine.h"
#include "platform/core/Scene.h"
#include "platform/reflect/TypeInfo.h"
#include "platform/storage/FileSystem.h"
#include "platform/storage/JsonUtility.h"

namespace sq {

namespace {
// "assets/build.json": {"scenes": [{"name": "Menu", "file": "scenes/Menu.scene"}, ...]}.
struct BuildListScene {
    std::string name;
    std::string file;
    static void Reflect(Reflector& r)
    {
        r.Field("name", &BuildListScene::name);
        r.Field("file", &BuildListScene::file);
    }
};
struct BuildListFile {
    std::vector<BuildListScene> scenes;
    bool hasScenes = false;  // set through the property when the member is there at all
    const std::vector<BuildListScene>& getScenes() const { return scenes; }
    void setScenes(const std::vector<BuildListScene>& s)
    {
        scenes = s;
        hasScenes = true;
    }
    static void Reflect(Reflector& r) { r.Property("scenes", &BuildListFile::getScenes, &BuildListFile::setScenes); }
};
}  // namespace

void SceneManager::LoadScene(int buildIndex)
{
    Engine::current().scenes().Request(buildIndex, nullptr);
}

void SceneManager::LoadScene(std::string_view name)
{
    const int index = BuildIndexOf(name);
    // An unknown name never reaches Request, so a load already pending stays, and overrides set
    // for the next load wait for the next accepted one.
    if (index < 0) {
        Debug::LogError("Scene '" + std::string(name) +
                        "' couldn't be loaded because it is not in the build list");
        return;
    }
    LoadScene(index);
}

std::shared_ptr<AsyncOperation> SceneManager::LoadSceneAsync(int buildIndex)
{
    // With an operation attached, ApplyPending raises progress to 0.3, 0.6 and 0.9 on three calls
    // and builds the scene on the fourth; a plain load is built on the first.
    auto op = std::make_shared<AsyncOperation>();
    // For an index outside the list, Request finishes the operation before returning, so the
    // caller receives one that is already done and carries the error.
    Engine::current().scenes().Request(buildIndex, op);
    return op;
}

std::shared_ptr<AsyncOperation> SceneManager::LoadSceneAsync(std::string_view name)
{
    const int index = BuildIndexOf(name);
    if (index < 0) {
        const std::string why =
            "Scene '" + std::string(name) + "' couldn't be loaded because it is not in the build list";
        Debug::LogError(why);
        auto op = std::make_shared<AsyncOperation>();
        op->Finish(why);
        return op;
    }
    return LoadSceneAsync(index);
}

namespace {
SceneManager::FileLoader& TheFileLoader()
{
    // Built on first use, so a loader can be installed even during static initialisation. While it
    // is empty, loading a file entry fails with an error.
    static SceneManager::FileLoader loader;
    return loader;
}
}  // namespace

void SceneManager::SetFileLoader(FileLoader loader)
{
    TheFileLoader() = std::move(loader);
}

const SceneManager::FileLoader& SceneManager::fileLoader()
{
    return TheFileLoader();
}

Scene& SceneManager::GetActiveScene()
{
    return Engine::current().activeScene();
}

int SceneManager::sceneCountInBuildSettings()
{
    return static_cast<int>(Engine::current().scenes().buildList().size());
}

void SceneManager::SetBuildList(std::vector<BuildEntry> entries)
{
    Engine::current().scenes().SetBuildList(std::move(entries));
}

const std::vector<BuildEntry>& SceneManager::buildList()
{
    return Engine::current().scenes().buildList();
}

int SceneManager::BuildIndexOf(std::string_view name)
{
    // Duplicate names resolve to the lowest index, as the search stops at its first match.
    return Engine::current().scenes().IndexOf(name);
}

void SceneManager::SetNextLoadOverrides(std::vector<SceneOverride> overrides)
{
    Engine::current().scenes().SetNextOverrides(std::move(overrides));
}

bool SceneManager::ReadBuildList(const std::string& assetsDir, std::string* error)
{
    const std::string path = assetsDir + "/build.json";
    std::string text;
    std::string why;
    if (!FileSystem::ReadAllText(path, text, &why)) {
        if (error) *error = path + ": " + why;
        return false;
    }
    BuildListFile doc;
    // An empty "scenes" array is accepted and gives an empty build list; hasScenes tells it from a
    // missing member.
    if (!JsonUtility::FromJsonOverwrite(text, doc, &why) || !doc.hasScenes) {
        if (error) *error = path + ": expected {\"scenes\": [{\"name\": ..., \"file\": ...}, ...]}";
        return false;
    }
    // Collected apart and installed only after the loop, so one bad entry leaves the previous list
    // untouched.
    std::vector<BuildEntry> entries;
    for (const BuildListScene& scene : doc.scenes) {
        if (scene.name.empty() || scene.file.empty()) {
            if (error) *error = path + ": every scene needs a \"name\" and a \"file\"";
            return false;
        }
        // The null build function makes BuildScene read the file instead.
        entries.push_back({scene.name, scene.file, nullptr});
    }
    SetBuildList(std::move(entries));
    return true;
}

}  // namespace sq
