#include "platform/physics/PhysicsShapes.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include <BulletCollision/CollisionDispatch/btInternalEdgeUtility.h>
#include <BulletCollision/CollisionShapes/btHeightfieldTerrainShape.h>
#include <BulletCollision/CollisionShapes/btTriangleInfoMap.h>
#include <btBulletCollisionCommon.h>

#include "platform/physics/MeshCollider.h"
#include "platform/physics/TerrainCollider.h"

namespace sq::detail {

namespace {

// The copy of a mesh's lists that its Bullet shape reads. A base of the
// shape, so it is made before the shape and outlives it.
struct MeshData {
    std::vector<btScalar> vertices;
    std::vector<int> indices;
    std::unique_ptr<btTriangleIndexVertexArray> view;
};

class OwnedMeshShape final : private MeshData, public btBvhTriangleMeshShape {
public:
    explicit OwnedMeshShape(MeshData data)
        : MeshData(std::move(data)), btBvhTriangleMeshShape(MeshData::view.get(), true)
    {
    }
};

struct HeightData {
    std::vector<float> heights;
};

// Bullet hands every triangle of the grid cells under a query box to its
// callback, one cell wider on each side and whatever their height, and a
// sweep then runs a full time-of-impact test on each (a contact test a full
// GJK). Only triangles that the query box meets, and that it does not lie
// wholly above, are passed on: a capsule gliding over flat ground then tests
// none at all.
class CulledHeightfield final : private HeightData, public btHeightfieldTerrainShape {
public:
    CulledHeightfield(int resolution, std::vector<float> heights, float minHeight, float maxHeight)
        : HeightData{std::move(heights)},
          btHeightfieldTerrainShape(resolution, resolution, HeightData::heights.data(), minHeight, maxHeight,
                                    1, false)
    {
    }

    // Which edges and corners of the grid lie inside the surface, so that
    // contacts found there take the faces' normals and not the edge's (a
    // ball on a slope otherwise reports one tilted by the cell it rolls
    // over). Call once the scaling is final; contacts are adjusted by the
    // world's contact callback.
    void BuildEdgeInfo()
    {
        edges_ = std::make_unique<btTriangleInfoMap>();
        btGenerateInternalEdgeInfo(this, edges_.get());
    }

    void processAllTriangles(btTriangleCallback* callback, const btVector3& aabbMin,
                             const btVector3& aabbMax) const override
    {
        struct Filter final : btTriangleCallback {
            btTriangleCallback* next = nullptr;
            btVector3 lo, hi, centre, half;
            void processTriangle(btVector3* t, int part, int index) override
            {
                for (int axis = 0; axis < 3; ++axis) {
                    const btScalar a = t[0][axis], b = t[1][axis], c = t[2][axis];
                    if (std::max({a, b, c}) < lo[axis] || std::min({a, b, c}) > hi[axis]) return;
                }
                // The box's lowest point along the upward face normal, against the
                // triangle's plane. Above by more than contacts reach: nothing to find.
                btVector3 n = (t[1] - t[0]).cross(t[2] - t[0]);
                const btScalar length = n.length();
                if (length > 1e-12f) {
                    n /= n.y() < 0 ? -length : length;
                    const btScalar lowest =
                        n.dot(centre - t[0]) - (std::fabs(n.x()) * half.x() + std::fabs(n.y()) * half.y() +
                                                std::fabs(n.z()) * half.z());
                    if (lowest > kCullClearance) return;
                }
                next->processTriangle(t, part, index);
            }
        } filter;
        filter.next = callback;
        filter.lo = aabbMin;
        filter.hi = aabbMax;
        filter.centre = (aabbMin + aabbMax) * 0.5f;
        filter.half = (aabbMax - aabbMin) * 0.5f;
        btHeightfieldTerrainShape::processAllTriangles(&filter, aabbMin, aabbMax);
    }

private:
    // Twice the distance at which Bullet keeps contact points.
    static constexpr btScalar kCullClearance = 0.04f;
    std::unique_ptr<btTriangleInfoMap> edges_;
};

}  // namespace

BuiltShape::BuiltShape() = default;
BuiltShape::BuiltShape(BuiltShape&&) noexcept = default;
BuiltShape& BuiltShape::operator=(BuiltShape&&) noexcept = default;
BuiltShape::~BuiltShape() = default;

BuiltShape BuildShape(const Collider& collider, const ColliderGeometry& g, Vector3 scale,
                      std::string* problem)
{
    BuiltShape d;
    const Vector3 s{std::fabs(scale.x), std::fabs(scale.y), std::fabs(scale.z)};
    auto complain = [&](const std::string& what) {
        if (problem && problem->empty()) *problem = what;
    };
    switch (g.kind) {
        case ColliderKind::Box: {
            const btVector3 half(std::max(std::fabs(g.size.x) * s.x * 0.5f, 1e-4f),
                                 std::max(std::fabs(g.size.y) * s.y * 0.5f, 1e-4f),
                                 std::max(std::fabs(g.size.z) * s.z * 0.5f, 1e-4f));
            auto box = std::make_unique<btBoxShape>(half);
            // The margin lies inside the box; thin boxes need a thin one.
            const float smallest = static_cast<float>(std::min({half.x(), half.y(), half.z()}));
            box->setMargin(std::min(0.04f, 0.2f * smallest));
            d.volume = static_cast<float>(8 * half.x() * half.y() * half.z());
            d.shape = std::move(box);
            break;
        }
        case ColliderKind::Sphere: {
            const float r = std::max(std::fabs(g.radius) * std::max({s.x, s.y, s.z}), 1e-4f);
            d.shape = std::make_unique<btSphereShape>(r);
            d.volume = 4.18879f * r * r * r;
            break;
        }
        case ColliderKind::Capsule:
        case ColliderKind::Controller: {
            const int axis = g.kind == ColliderKind::Controller ? 1 : std::clamp(g.direction, 0, 2);
            const float across = axis == 0   ? std::max(s.y, s.z)
                                 : axis == 1 ? std::max(s.x, s.z)
                                             : std::max(s.x, s.y);
            const float r = std::max(std::fabs(g.radius) * across, 1e-4f);
            const float cylinder = std::max(std::fabs(g.height) * s[axis] - 2 * r, 0.0f);
            if (axis == 0) {
                d.shape = std::make_unique<btCapsuleShapeX>(r, cylinder);
            } else if (axis == 1) {
                d.shape = std::make_unique<btCapsuleShape>(r, cylinder);
            } else {
                d.shape = std::make_unique<btCapsuleShapeZ>(r, cylinder);
            }
            d.volume = 3.14159f * r * r * cylinder + 4.18879f * r * r * r;
            break;
        }
        case ColliderKind::ConvexMesh: {
            const auto& mesh = static_cast<const MeshCollider&>(collider);
            if (mesh.vertices.size() < 4) {
                complain("a convex mesh needs at least 4 vertices; it has no shape");
                break;
            }
            auto hull = std::make_unique<btConvexHullShape>();
            for (const Vector3& v : mesh.vertices)
                hull->addPoint(btVector3(v.x * scale.x, v.y * scale.y, v.z * scale.z), false);
            hull->recalcLocalAabb();
            hull->setMargin(0.01f);
            hull->optimizeConvexHull();
            btVector3 lo, hi;
            hull->getAabb(btTransform::getIdentity(), lo, hi);
            const btVector3 e = hi - lo;
            d.volume = static_cast<float>(e.x() * e.y() * e.z());
            d.shape = std::move(hull);
            break;
        }
        case ColliderKind::Mesh: {
            const auto& mesh = static_cast<const MeshCollider&>(collider);
            MeshData data;
            for (const Vector3& v : mesh.vertices) {
                data.vertices.insert(data.vertices.end(), {v.x * scale.x, v.y * scale.y, v.z * scale.z});
            }
            const auto n = static_cast<int32_t>(mesh.vertices.size());
            size_t skipped = mesh.triangles.size() % 3;
            for (size_t i = 0; i + 2 < mesh.triangles.size(); i += 3) {
                const int32_t a = mesh.triangles[i], b = mesh.triangles[i + 1], e = mesh.triangles[i + 2];
                if (a < 0 || b < 0 || e < 0 || a >= n || b >= n || e >= n) {
                    skipped += 3;
                    continue;
                }
                data.indices.insert(data.indices.end(), {a, b, e});
            }
            if (data.indices.empty()) {
                complain("the mesh has no triangles; it has no shape");
                break;
            }
            if (skipped > 0)
                complain("skipped " + std::to_string(skipped) + " triangle indices that name no vertex");
            data.view = std::make_unique<btTriangleIndexVertexArray>(
                static_cast<int>(data.indices.size() / 3), data.indices.data(),
                static_cast<int>(3 * sizeof(int)), static_cast<int>(mesh.vertices.size()),
                data.vertices.data(), static_cast<int>(3 * sizeof(btScalar)));
            d.shape = std::make_unique<OwnedMeshShape>(std::move(data));
            break;
        }
        case ColliderKind::Terrain: {
            const auto& terrain = static_cast<const TerrainCollider&>(collider);
            int res = terrain.fieldResolution();
            const Vector3 size = terrain.fieldSize();
            const std::vector<float>& samples = terrain.fieldHeights();
            std::vector<float> heights;
            if (!terrain.HasValidHeights()) {
                complain("expected resolution^2 = " + std::to_string(static_cast<long long>(res) * res) +
                         " heights with resolution >= 2, got " + std::to_string(samples.size()) +
                         "; using flat ground");
                res = std::max(res, 2);
                heights.assign(static_cast<size_t>(res) * static_cast<size_t>(res), 0.0f);
            } else {
                heights.reserve(samples.size());
                for (float h : samples)
                    heights.push_back(h * size.y * scale.y);
            }
            const auto [lo, hi] = std::minmax_element(heights.begin(), heights.end());
            const float minH = *lo, maxH = std::max(*hi, *lo + 1e-4f);
            const float width = std::fabs(size.x * scale.x), length = std::fabs(size.z * scale.z);
            auto field = std::make_unique<CulledHeightfield>(res, std::move(heights), minH, maxH);
            const float cells = static_cast<float>(res - 1);
            field->setLocalScaling(
                btVector3(std::max(width, 1e-4f) / cells, 1, std::max(length, 1e-4f) / cells));
            field->BuildEdgeInfo();
            // Bullet centres the field on its box; ours starts at the object's origin.
            d.offset = {width * 0.5f, (minH + maxH) * 0.5f, length * 0.5f};
            d.shape = std::move(field);
            break;
        }
    }
    return d;
}

}  // namespace sq::detail
