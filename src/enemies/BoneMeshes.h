#pragma once

namespace sq {

class Transform;

// Draws a rig's rigid parts (children that hold only a mesh filter and a mesh
// renderer) as one skinned mesh on the rig's root: each part's vertices
// follow the bone it hangs from, its material's colour baked into vertex
// colours. An animal is two dozen parts on a dozen bones; skinned, the
// renderer reads its bones once a frame and draws it with one call. Identical
// rigs (one species' instances) share one mesh.
class BoneMeshes {
public:
    // Merges under `root`, the root included: one skinned renderer on the
    // root per shader among the parts. Textured parts are left as they are,
    // and so is everything on a rig with more bones than one draw takes.
    static void Merge(Transform& root);
};

}  // namespace sq
