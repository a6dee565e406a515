/*
 * Generates a level's ground when it awakes and answers height queries on it. Awake corrects the
 * shape, samples it once, and gives the same samples to the height field and to the drawn mesh.
 * GroundHeight then reads that field through the corrected shape, and returns the object's own
 * height while there is no valid field.
 */
#include "content/world/WorldTerrain.h"

#include <vector>

#include "content/world/TerrainMesh.h"

#include "platform/core/Assets.h"
#include "platform/core/Debug.h"
#include "platform/core/Format.h"
#include "platform/core/GameObject.h"
#include "platform/core/Transform.h"
#include "platform/navigation/NavMeshSource.h"
#include "platform/physics/TerrainCollider.h"

namespace sq {

std::string WorldTerrain::FieldName() const
{
    // Built from this object upwards, each parent put in front: "Ground", "Level3/Ground",
    // "Forest/Level3/Ground". Grounds with the same path get the same name.
    std::string name = gameObject().name;
    for (const Transform* t = transform().parent(); t; t = t->parent()) {
        if (!t->parent()) break;  // the scene root ("Worlds") is the same for all
        name = t->gameObject().name + "/" + name;
    }
    return name;
}

void WorldTerrain::Awake()
{
    TerrainShape s = shape;
    if (s.size.x != s.size.z) {
        Debug::LogWarning("A level's ground is square; its length follows its width", this);
        s.size.z = s.size.x;
    }
    if (s.resolution < 2 || s.resolution > 1025) {
        Debug::LogWarning(Cat("Ground resolution ", s.resolution, " out of 2..1025; using 65"), this);
        s.resolution = 65;
    }
    // The component's own seed replaces the one inside the shape.
    s.seed = seed;
    // The corrected values are kept because GroundHeight works out the field's origin from them.
    shape = s;

    std::vector<float> samples;
    s.Fill(samples);
    // A field set by the scene is kept, and its contents are overwritten below.
    if (!heightField) heightField = Assets::Named<HeightField>(FieldName());
    heightField->Assign(s.resolution, s.size, samples);

    // The field spans +X and +Z from its owner's origin, with the floor at 0.
    if (Transform* terrain = transform().Find("Terrain")) {
        // Moves the field's corner so that its middle is at the centre: a size of 110 and a depth
        // of 4 give (-55, -4, -55). A sample of 0.25 at height 16 then lies at 0.
        terrain->setLocalPosition({-s.size.x / 2, -s.floorDepth, -s.size.z / 2});
        if (auto* collider = terrain->gameObject().GetComponent<TerrainCollider>()) collider->heightField = heightField;
        if (auto* source = terrain->gameObject().GetComponent<NavMeshSource>()) {
            source->shape = NavMeshSourceShape::Terrain;
            source->heightField = heightField;
        }
    } else {
        Debug::LogWarning("The ground has no child \"Terrain\" to walk on", this);
    }

    if (Transform* drawn = transform().Find("TerrainMesh")) {
        TerrainMesh::Build(drawn->gameObject(), FieldName() + "/mesh", samples, s.resolution,
                           s.size.x / static_cast<float>(s.resolution - 1), s.size.y, lowColor, highColor,
                           steepColor);
        // Only lowered, by the same depth as the field; it is not shifted in x and z as the field
        // is.
        drawn->setLocalPosition({0, -s.floorDepth, 0});
    }
}

float WorldTerrain::GroundHeight(float worldX, float worldZ) const
{
    const Vector3 centre = transform().position();
    if (!heightField || !heightField->valid()) return centre.y;
    // The collider's own triangles, so a prop stands exactly on what the snake walks on.
    const Vector3 origin = centre + Vector3{-shape.size.x / 2, -shape.floorDepth, -shape.size.z / 2};
    // Uses the ground's position alone, so the ground must be neither turned nor scaled for the
    // result to match.
    return origin.y + heightField->HeightAt(worldX - origin.x, worldZ - origin.z);
}

void WorldTerrain::Reflect(Reflector& r)
{
    r.Field("seed", &WorldTerrain::seed);
    r.Field("shape", &WorldTerrain::shape);
    r.Field("lowColor", &WorldTerrain::lowColor);
    r.Field("highColor", &WorldTerrain::highColor);
    r.Field("steepColor", &WorldTerrain::steepColor);
    r.Field("heightField", &WorldTerrain::heightField);
    r.Operation("GroundHeight", &WorldTerrain::GroundHeight);
}

}  // namespace sq
