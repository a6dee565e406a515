#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "platform/core/Asset.h"

namespace sq {

// The run's library of named assets that have no file of their own yet
// (textures and sprites the content generator or the renderer fills in,
// fonts). An asset is made the first time a scene file or the game names it
// and lives for the run; references to it are weak like any other.
class Assets {
public:
    template <class T>
    static T* Named(std::string_view name)
    {
        static_assert(std::is_base_of_v<Asset, T>);
        if (name.empty()) return nullptr;
        for (const auto& a : library()) {
            if (a->name == name) {
                if (auto* t = dynamic_cast<T*>(a.get())) return t;
            }
        }
        auto made = std::make_unique<T>();
        made->name = std::string(name);
        T* raw = made.get();
        library().push_back(std::move(made));
        return raw;
    }

private:
    static std::vector<std::unique_ptr<Asset>>& library();
};

}  // namespace sq
