/*
 * Clamps a copy of the bake settings into working ranges and notes each change with its name, old
 * value and new value.
 */
#include "platform/navigation/NavMeshBuildSettings.h"

#include <string>

namespace sq {

NavMeshBuildSettings NavMeshBuildSettings::Sanitized(std::string* problems) const
{
    NavMeshBuildSettings s = *this;
    auto fix = [problems](float& value, float lo, float hi, const char* name) {
        if (value >= lo && value <= hi) return;  // also false for NaN
        const float fixed = value < lo || value != value ? lo : hi;
        if (problems) {
            if (!problems->empty()) *problems += ", ";
            *problems += std::string(name) + " " + std::to_string(value) + " -> " + std::to_string(fixed);
        }
        value = fixed;
    };
    fix(s.cellSize, 0.01f, 10.0f, "cellSize");
    fix(s.cellHeight, 0.01f, 10.0f, "cellHeight");
    fix(s.agentRadius, 0.0f, 100.0f, "agentRadius");
    // The lower bound is the cell height clamped above, so this must come after it; the agent is
    // then at least one cell tall.
    fix(s.agentHeight, s.cellHeight, 1000.0f, "agentHeight");
    fix(s.agentClimb, 0.0f, 1000.0f, "agentClimb");
    fix(s.agentMaxSlope, 0.0f, 89.9f, "agentMaxSlope");
    return s;
}

}  // namespace sq
