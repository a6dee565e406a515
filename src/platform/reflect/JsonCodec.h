#pragma once

// Internal to the engine layer: reflected values to and from JSON. Game code
// uses JsonUtility (records) and the scene loader instead.

#include <nlohmann/json.hpp>
#include <string>

#include "platform/reflect/TypeInfo.h"
#include "platform/reflect/ValueText.h"

namespace sq::json {

// Writes indented (4 spaces) or compact JSON; members in declaration order,
// floats in their shortest round-trip form.
void Write(std::string& out, const TypeInfo& type, const void* value, bool pretty, int depth = 0);

struct ReadOptions {
    bool strict = false;                    // unknown members are errors (scene files) or ignored (records)
    const RefResolver* resolver = nullptr;  // references by path; none: references stay empty
};

// Reads `j` into `value`. On failure `error` names the member path.
bool Read(const nlohmann::json& j, const TypeInfo& type, void* value, const ReadOptions& options,
          std::string& error);

}  // namespace sq::json
