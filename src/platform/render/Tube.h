#pragma once

#include <memory>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/core/Transform.h"
#include "platform/core/Vector3.h"

namespace sq {

class Mesh;
class Reflector;

// A smooth tube through a chain of transforms (a snake's body through its
// segments), rebuilt every frame just before drawing so it follows them
// wherever physics or animation moved them. It draws through the object's
// MeshFilter and MeshRenderer, in the object's local space; texture
// coordinates run around the tube (u, 0..1) and along it (v, metres).
class Tube : public Component {
public:
    std::vector<Ref<Transform>> points;  // head to tail; destroyed ones are skipped
    std::vector<float> radii;            // metres, one per point; the last repeats; empty: `radius`
    float radius = 0.1f;                 // metres
    int32_t sides = 12;
    int32_t subdivisions = 4;  // rings between two points

    static void Reflect(Reflector& r);

    Tube();
    ~Tube() override;

    // The generated mesh (owned by the tube).
    Mesh& mesh() const { return *mesh_; }
    // Rebuilds the mesh from where the points are now.
    void Rebuild();

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    std::unique_ptr<Mesh> mesh_;
    std::vector<Vector3> centres_;  // reused every frame
    std::vector<float> ringRadii_;
};

}  // namespace sq
