#pragma once

namespace sq {

// Registers the engine core's own component types (Transform), the asset
// resolvers and the scene file reader the engine loads scenes with.
void RegisterEngineTypes();

}  // namespace sq
