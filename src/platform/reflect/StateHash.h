#pragma once

#include <cstdint>

namespace sq {

class Engine;

// One number for the state of the world: every live object of the loaded
// scenes (the active one and the one kept across loads) in scene order, with
// its name, tag, layer, active flag and local pose, and every component's type,
// enabled flag and reflected fields as their text. Two runs that end in the
// same state give the same number, so a replayed recording can be checked
// against the run it was recorded from. References count by their target's
// instance id: the same build replaying the same run numbers objects alike.
uint64_t StateHash(const Engine& engine);

}  // namespace sq
