#pragma once

#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/render/Mesh.h"
#include "platform/render/ProceduralMesh.h"

namespace sq {

class Reflector;

// Which mesh the object's MeshRenderer draws. Scene files name a shared mesh
// ("mesh": "sphere", see Meshes) or give parameters ("procedural":
// {"shape": "Capsule", "size": [0.4, 1.2, 0.4]}); the parameters win when set.
class MeshFilter : public Component {
public:
    Ref<Mesh> mesh;
    ProceduralMesh procedural;

    static void Reflect(Reflector& r);

    // The mesh drawn: `mesh`, or the one generated from `procedural`.
    Mesh* sharedMesh() const { return mesh.get(); }
    void setSharedMesh(Mesh* m) { mesh = m; }

    void Awake() override;
};

}  // namespace sq
