#pragma once

namespace sq {

// Registers the renderer's components and records for scene files and the
// console, and the lookups of meshes, textures and sprites by name.
void RegisterRenderTypes();

}  // namespace sq
