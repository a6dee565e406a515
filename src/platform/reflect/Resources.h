#pragma once

#include <string_view>

namespace sq {

class GameObject;

// Prefabs under assets/resources/, loaded by name while the game runs.
class Resources {
public:
    // The template of "assets/resources/<name>.prefab", loaded once and kept;
    // null (with an error logged) if it is missing or broken.
    static GameObject* Load(std::string_view name);
};

}  // namespace sq
