#pragma once

#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/render/Material.h"
#include "platform/render/RenderHandle.h"

namespace sq {

class MeshFilter;
class Reflector;

// Draws the object's MeshFilter mesh with a material. While enabled on an
// active object it holds an entity in the render world; the renderer reads
// the transform, mesh and material back only when they change.
class MeshRenderer : public Component {
public:
    Material material;
    bool castShadows = true;
    bool receiveShadows = true;

    static void Reflect(Reflector& r);

    // The entity in the render world while enabled; invalid otherwise.
    RenderHandle handle() const { return handle_; }

    void OnEnable() override;
    void OnDisable() override;

private:
    friend class RenderSystem;
    RenderHandle handle_;
    Ref<MeshFilter> filter_;  // the object's filter, once found
    // Where the filter keeps its mesh, noted when the filter is found: only
    // ever prefetched, never read, so a stale address costs nothing.
    const void* meshSlot_ = nullptr;
    uint32_t slot_ = 0;  // its place in the render system's list while registered
};

}  // namespace sq
