/*
 * Places a level's props on rings at random and keeps the blocking ones apart. Awake first gathers
 * the level's points as circles, then draws a spot for each prop, tests it against those circles
 * and adds each accepted blocking prop to them, so kinds listed earlier claim room before later
 * ones. A single seeded sequence runs through all kinds, so a change to one kind can move those
 * after it. Heights come from the WorldTerrain on the same object, whose Awake must have filled
 * its field first, or the props stand at the centre's height.
 */
#include "content/world/PropScatter.h"

#include <cmath>

#include "content/world/WorldRandom.h"
#include "content/world/WorldTerrain.h"
#include "platform/core/Debug.h"
#include "platform/core/Format.h"
#include "platform/core/GameObject.h"
#include "platform/core/Mathf.h"
#include "platform/core/Quaternion.h"
#include "platform/core/Transform.h"
#include "platform/reflect/Resources.h"

namespace sq {

namespace {

struct Spot {
    float x, z, room;
};

// Compares squared distances, so no root is needed. Circles that just touch are free: with rooms 2
// and 1, a distance of 3 passes and 2.9 fails.
bool Free(const std::vector<Spot>& taken, float x, float z, float room)
{
    for (const Spot& s : taken) {
        const float dx = s.x - x, dz = s.z - z, need = s.room + room;
        if (dx * dx + dz * dz < need * need) return false;
    }
    return true;
}

// Every point of the level the props must leave room around: the spawn point,
// the animals and their patrol points, the coins and crates.
void LevelPoints(const Transform& level, const Transform& ground, std::vector<Spot>& out)
{
    for (Transform* child : level.children()) {
        // Skips the ground's whole subtree, so the terrain children and props under it take no
        // room.
        if (child == &ground) continue;
        const Vector3 p = child->position();
        out.push_back({p.x, p.z, 0});
        LevelPoints(*child, ground, out);
    }
}

}  // namespace

void PropScatter::Awake()
{
    const WorldTerrain* terrain = gameObject().GetComponent<WorldTerrain>();
    Transform* props = transform().Find("Props");
    if (!props) {
        GameObject& made = GameObject::Create("Props");
        made.transform().SetParent(&transform(), false);
        props = &made.transform();
    }

    std::vector<Spot> taken;
    if (Transform* level = transform().parent()) LevelPoints(*level, transform(), taken);
    const Vector3 centre = transform().position();
    // The cast through uint32_t keeps a negative seed from being sign-extended: -1 counts as
    // 4294967295.
    WorldRandom random(static_cast<uint64_t>(static_cast<uint32_t>(seed)) * 2654435761ull + 17);

    for (const PropKind& kind : kinds) {
        GameObject* prefab = Resources::Load(kind.prefab);
        if (!prefab) continue;  // Resources logs the missing prefab
        if (kind.count < 0 || kind.maxRadius < kind.minRadius) {
            Debug::LogWarning(Cat("Prop kind ", kind.prefab, ": count ", kind.count, ", radii ", kind.minRadius,
                                  " to ", kind.maxRadius, " make no props"),
                              this);
            continue;
        }
        for (int32_t i = 0; i < kind.count; ++i) {
            // A retry goes on along the same sequence, and a prop that finds no room in its last
            // try is dropped without a message. At least one try is made, even with attempts at 0.
            for (int32_t attempt = 0; attempt < std::max(attempts, 1); ++attempt) {
                float angle, radius;
                if (kind.evenly) {
                    // Each prop has its own slot and strays up to 0.15 of a slot either way: with
                    // a count of 12, slots are 30 degrees apart and the stray is at most 4.5.
                    // minRadius plays no part here.
                    angle = (static_cast<float>(i) + 0.15f * random.Range(-1, 1)) * 2 * Mathf::PI /
                            static_cast<float>(kind.count);
                    radius = kind.maxRadius;
                } else {
                    angle = random.Range(0, 2 * Mathf::PI);
                    // Even over the ring's area, not crowded at its inner edge.
                    const float a = kind.minRadius * kind.minRadius, b = kind.maxRadius * kind.maxRadius;
                    // For radii 0 and 10 a draw of 50 gives 7.07, the circle that holds half the
                    // area.
                    radius = std::sqrt(random.Range(a, b));
                }
                const float x = centre.x + kind.center.x + radius * std::cos(angle);
                const float z = centre.z + kind.center.z + radius * std::sin(angle);
                const float scale = random.Range(kind.minScale, kind.maxScale);
                const float turn = random.Range(0, 360);
                // Room grows with the prop: a clearance of 2 at scale 1.5 keeps 3 m.
                const float room = kind.blocks ? kind.clearance * scale : 0;
                if (kind.blocks && !Free(taken, x, z, room)) continue;

                float yaw = turn;
                // The angle runs from +x towards +z but yaw from +z towards +x, hence 90 minus the
                // angle.
                if (kind.evenly) yaw = 90 - angle * Mathf::Rad2Deg;  // along the ring
                // Comes second, so it wins when both flags are set.
                if (kind.facesIn) {
                    yaw = std::atan2(centre.x + kind.center.x - x, centre.z + kind.center.z - z) * Mathf::Rad2Deg;
                }
                const float y = terrain ? terrain->GroundHeight(x, z) : centre.y;
                GameObject& prop = Instantiate(*prefab, {x, y, z}, Quaternion::Euler(0, yaw, 0), props);
                prop.transform().setLocalScale(prop.transform().localScale() * scale);
                if (kind.blocks) taken.push_back({x, z, room});
                ++placed_;
                break;
            }
        }
    }
}

void PropScatter::Reflect(Reflector& r)
{
    r.Field("seed", &PropScatter::seed);
    r.Field("kinds", &PropScatter::kinds);
    r.Field("attempts", &PropScatter::attempts);
    r.Operation("placedCount", &PropScatter::placedCount);
}

}  // namespace sq
