/*
 * Turns a chain of transforms into a tube mesh. Awake hands the mesh to the object's MeshFilter,
 * adding one if needed, and Rebuild refills it from where the points are now. Registration with
 * the render system follows being enabled.
 */
#include "platform/render/Tube.h"

#include <algorithm>

#include "platform/core/GameObject.h"
#include "platform/render/Mesh.h"
#include "platform/render/MeshBuilder.h"
#include "platform/render/MeshFilter.h"
#include "platform/render/RenderSystem.h"
#include "platform/reflect/TypeInfo.h"

namespace sq {

void Tube::Reflect(Reflector& r)
{
    r.Field("points", &Tube::points);
    r.Field("radii", &Tube::radii);
    r.Field("radius", &Tube::radius);
    r.Field("sides", &Tube::sides);
    r.Field("subdivisions", &Tube::subdivisions);
    r.Operation("Rebuild", &Tube::Rebuild);
}

Tube::Tube() : mesh_(std::make_unique<Mesh>())
{
    mesh_->name = "tube";
}

Tube::~Tube() = default;

void Tube::Awake()
{
    MeshFilter* filter = GetComponent<MeshFilter>();
    if (!filter) filter = &gameObject().AddComponent<MeshFilter>();
    filter->mesh = mesh_.get();
    Rebuild();
}

void Tube::OnEnable()
{
    RenderSystem::Get().Register(*this);
}

void Tube::OnDisable()
{
    if (RenderSystem* render = RenderSystem::currentOrNull()) render->Unregister(*this);
}

void Tube::Rebuild()
{
    centres_.clear();
    ringRadii_.clear();
    const Transform& self = transform();
    for (size_t i = 0; i < points.size(); ++i) {
        const Transform* t = points[i].get();
        if (!t) continue;
        centres_.push_back(self.InverseTransformPoint(t->position()));
        // Indexed by the point's own place, so a destroyed point does not shift later radii. With
        // radii {0.2, 0.1} and five points, the last four get 0.1.
        const float r = radii.empty() ? radius : radii[std::min(i, radii.size() - 1)];
        ringRadii_.push_back(std::max(r, 0.0f));
    }
    MeshBuilder::Tube(*mesh_, centres_, ringRadii_, std::clamp(sides, 3, 64), std::clamp(subdivisions, 1, 16));
}

}  // namespace sq
