/*
 * Looks a prefab up by name among the templates already built, and builds it from its file only
 * when none matches. A failed build is not remembered, so the next call with that name tries the
 * file again.
 */
#include "platform/reflect/Resources.h"

#include <map>
#include <string>

#include "platform/core/Debug.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "platform/reflect/SceneFile.h"

namespace sq {

GameObject* Resources::Load(std::string_view name)
{
    Engine& e = Engine::current();
    // Templates live in the engine's template scene; look there first so
    // each prefab is read once per run.
    for (GameObject* root : e.templateScene().rootObjects()) {
        if (root->name == name) return root;
    }
    if (name.empty() || name.find("..") != std::string_view::npos || name.front() == '/') {
        Debug::LogError("Resources: '" + std::string(name) + "' is not a resource name");
        return nullptr;
    }
    std::string error;
    const std::string path = e.options().assetsDir + "/resources/" + std::string(name) + ".prefab";
    GameObject* root = SceneFile::BuildTemplate(path, &error);
    if (!root) {
        Debug::LogError("Resources: " + error);
        return nullptr;
    }
    // Later calls search by this name, while the prefab file may have called its root something
    // else.
    root->name = std::string(name);
    return root;
}

}  // namespace sq
