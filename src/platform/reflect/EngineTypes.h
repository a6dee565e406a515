#pragma once

namespace sq {

// Registers the engine core's own component types (Transform).
void RegisterEngineTypes();

}  // namespace sq
