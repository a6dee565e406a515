#pragma once

#include <string>
#include <vector>

#include "platform/core/SceneManager.h"

namespace sq {

class GameObject;

// Scene and prefab files: JSON trees of objects with components by type name
// and fields by name (see assets/README.md).
class SceneFile {
public:
    // Builds the objects of a scene file into the engine's target scene. On
    // failure nothing of the file is left half-wired: the caller discards
    // the scene being built; `error` names the file, object path and member.
    static bool Build(const std::string& path, const std::vector<SceneOverride>& overrides,
                      std::string* error);

    // Builds a prefab file as a template in the engine's template scene (never
    // runs; copied with Instantiate). Null with `error` on failure.
    static GameObject* BuildTemplate(const std::string& path, std::string* error);
};

}  // namespace sq
