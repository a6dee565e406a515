#pragma once

#include <cstdint>
#include <string>

#include "content/world/TerrainShape.h"
#include "platform/core/Color.h"
#include "platform/core/Component.h"
#include "platform/core/HeightField.h"
#include "platform/core/Ref.h"
#include "platform/reflect/TypeInfo.h"

namespace sq {

// The ground of one level, generated when the level is first activated: it
// fills the level's shared height field from its world's shape and seed, so
// that the terrain collider and the navigation source of the child "Terrain"
// and the drawn mesh of the child "TerrainMesh" are the same ground. Sits at
// the arena's centre; the children are placed by it.
class WorldTerrain : public Component {
public:
    int32_t seed = 1;
    TerrainShape shape;
    Color lowColor{0.373f, 0.659f, 0.290f, 1};    // flat low ground
    Color highColor{0.243f, 0.498f, 0.212f, 1};   // flat high ground
    Color steepColor{0.541f, 0.416f, 0.271f, 1};  // slopes
    // The shared asset; when the scene names none, one named after this
    // object's place in the scene ("Forest/Level3/Ground").
    Ref<HeightField> heightField;

    static void Reflect(Reflector& r);

    void Awake() override;

    // Height (m) of the ground at a world position, from the generated field.
    float GroundHeight(float worldX, float worldZ) const;

private:
    std::string FieldName() const;
};

}  // namespace sq
