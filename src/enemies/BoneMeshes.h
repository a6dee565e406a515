#pragma once

namespace sq {

class Transform;

// Draws each bone's rigid parts (children that hold only a mesh filter and a
// mesh renderer) as one mesh on the bone itself, their materials' colours
// baked into vertex colours. An animal is two dozen such parts on a dozen
// bones; merged, it costs the renderer and the transform walks half as much
// and looks the same. Identical bones (one species' instances) share one mesh.
class BoneMeshes {
public:
    // Merges under `root`, the root included. Parts with another shader than
    // the bone's largest group are merged among themselves into the first
    // of them; textured parts are left as they are.
    static void Merge(Transform& root);
};

}  // namespace sq
