/*
 * Puts scene parameters to use: on waking, a procedural shape other than None replaces whatever
 * `mesh` held.
 */
#include "platform/render/MeshFilter.h"

#include "platform/render/Meshes.h"
#include "platform/reflect/TypeInfo.h"

namespace sq {

void MeshFilter::Reflect(Reflector& r)
{
    r.Field("mesh", &MeshFilter::mesh);
    r.Field("procedural", &MeshFilter::procedural);
}

void MeshFilter::Awake()
{
    if (procedural.shape != MeshShape::None) mesh = Meshes::Generate(procedural);
}

}  // namespace sq
