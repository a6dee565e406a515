#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "platform/core/Debug.h"
#include "platform/render/Mesh.h"
#include "platform/render/MeshBuilder.h"

namespace sq {
namespace {

struct ShapeCase {
    const char* name;
    std::function<void(Mesh&)> build;
    Vector3 halfExtents;  // what the bounds must be, by the shape's measures
};

class ShapeTest : public ::testing::TestWithParam<ShapeCase> {};

// Convex shapes about the origin: every triangle's front must face away from
// the centre, and the bounds must be the measures asked for.
TEST_P(ShapeTest, FacesPointOutAndBoundsFitTheMeasures)
{
    Mesh mesh;
    GetParam().build(mesh);
    ASSERT_TRUE(mesh.Validate());
    ASSERT_GE(mesh.triangles.size(), 36u);
    ASSERT_EQ(mesh.normals.size(), mesh.vertices.size());
    ASSERT_EQ(mesh.uv.size(), mesh.vertices.size());
    for (size_t i = 0; i < mesh.triangles.size(); i += 3) {
        const Vector3 a = mesh.vertices[mesh.triangles[i]], b = mesh.vertices[mesh.triangles[i + 1]],
                      c = mesh.vertices[mesh.triangles[i + 2]];
        const Vector3 n = Vector3::Cross(b - a, c - a);
        if (n.sqrMagnitude() < 1e-12f) continue;  // a pole's sliver
        EXPECT_GT(Vector3::Dot(n, (a + b + c) / 3.0f), 0) << "triangle " << i / 3;
        // The stored normals agree with the face's side.
        EXPECT_GT(Vector3::Dot(mesh.normals[mesh.triangles[i]], n), -1e-6f) << "triangle " << i / 3;
    }
    for (const Vector3& n : mesh.normals) EXPECT_NEAR(n.magnitude(), 1, 1e-4f);
    const Vector3 h = GetParam().halfExtents;
    EXPECT_NEAR(mesh.bounds().max.x, h.x, 1e-4f);
    EXPECT_NEAR(mesh.bounds().max.y, h.y, 1e-4f);
    EXPECT_NEAR(mesh.bounds().max.z, h.z, 1e-2f);  // a lathe's ring may fall short of +z between segments
    EXPECT_NEAR(mesh.bounds().min.y, -h.y, 1e-4f);
}

INSTANTIATE_TEST_SUITE_P(
    Shapes, ShapeTest,
    ::testing::Values(ShapeCase{"Box", [](Mesh& m) { MeshBuilder::Box(m, {1, 2, 3}); }, {0.5f, 1, 1.5f}},
                      ShapeCase{"Sphere", [](Mesh& m) { MeshBuilder::Sphere(m, 0.5f, 24, 16); }, {0.5f, 0.5f, 0.5f}},
                      ShapeCase{"Capsule", [](Mesh& m) { MeshBuilder::Capsule(m, 0.5f, 3, 24, 8); }, {0.5f, 1.5f, 0.5f}},
                      ShapeCase{"Cylinder", [](Mesh& m) { MeshBuilder::Cylinder(m, 0.5f, 2, 24); }, {0.5f, 1, 0.5f}},
                      ShapeCase{"Cone", [](Mesh& m) { MeshBuilder::Cone(m, 1, 2, 24); }, {1, 1, 1}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(TerrainTest, ColourComesFromHeightAndSlope)
{
    TerrainPalette palette;
    palette.low = Color::red();
    palette.high = Color::green();
    palette.steep = Color::blue();
    // 4 x 3 heights one metre apart: the left two columns flat at 0 and 0,
    // then a rise of 3 m over one metre (72 degrees) to the third column.
    const std::vector<float> heights = {0, 0, 3, 3, 0, 0, 3, 3, 0, 0, 3, 3};
    Mesh mesh;
    MeshBuilder::Terrain(mesh, heights, 4, 3, 1, palette);
    ASSERT_EQ(mesh.vertices.size(), 12u);
    ASSERT_EQ(mesh.triangles.size(), 3u * 2 * 3 * 2);
    // Column 0 is flat and lowest: pure low colour, normal straight up.
    EXPECT_EQ(mesh.colors[4], Color::red());
    EXPECT_NEAR(mesh.normals[4].y, 1, 1e-6f);
    // Column 2's neighbours differ by 3 m over 2 m (56 degrees): all steep.
    EXPECT_EQ(mesh.colors[6], Color::blue());
    // Column 3 is flat at the top: the high colour.
    EXPECT_EQ(mesh.colors[7], Color::green());
    // Centred on the origin.
    EXPECT_FLOAT_EQ(mesh.bounds().min.x, -1.5f);
    EXPECT_FLOAT_EQ(mesh.bounds().max.z, 1);
}

TEST(TerrainTest, TooFewHeightsGiveAnEmptyMesh)
{
    Mesh mesh;
    MeshBuilder::Terrain(mesh, {1, 2, 3}, 3, 1, 1);
    EXPECT_TRUE(mesh.vertices.empty());
    MeshBuilder::Terrain(mesh, {1, 2, 3}, 2, 2, 1);  // fewer heights than columns x rows
    EXPECT_TRUE(mesh.vertices.empty());
}

TEST(TubeTest, FollowsItsCentresAndReusesItsStorage)
{
    Mesh mesh;
    std::vector<Vector3> centres = {{0, 0, 0}, {0, 0, 1}, {0, 0, 2}};
    const std::vector<float> radii = {0.5f, 0.5f, 0.5f};
    MeshBuilder::Tube(mesh, centres, radii, 8, 4);
    ASSERT_TRUE(mesh.Validate());
    const size_t rings = 2 * 4 + 1;
    ASSERT_EQ(mesh.vertices.size(), rings * 9 + 2);
    for (size_t i = 0; i < rings * 9; ++i) {
        const Vector3 v = mesh.vertices[i];
        EXPECT_NEAR(std::sqrt(v.x * v.x + v.y * v.y), 0.5f, 1e-4f) << i;
    }
    // Texture v runs along the tube in metres.
    EXPECT_NEAR(mesh.uv[(rings - 1) * 9].y, 2, 1e-4f);

    const Vector3* storage = mesh.vertices.data();
    const uint32_t version = mesh.version();
    for (Vector3& c : centres) c.x += 3;
    MeshBuilder::Tube(mesh, centres, radii, 8, 4);
    EXPECT_EQ(mesh.vertices.data(), storage);
    EXPECT_GT(mesh.version(), version);
    EXPECT_NEAR(mesh.bounds().center().x, 3, 1e-4f);
}

TEST(TubeTest, ATaperedEndClosesToAPoint)
{
    Mesh mesh;
    MeshBuilder::Tube(mesh, {{0, 0, 0}, {1, 0, 0}}, {0.3f, 0}, 6, 2);
    ASSERT_TRUE(mesh.Validate());
    const size_t lastRing = 2 * 7;
    for (size_t k = 0; k < 7; ++k) EXPECT_NEAR(Vector3::Distance(mesh.vertices[lastRing + k], {1, 0, 0}), 0, 1e-5f);
}

TEST(ObjTest, ReadsFacesColoursAndNegativeIndices)
{
    Mesh mesh;
    mesh.name = "quad";
    const char* text =
        "# a quad\n"
        "v 0 0 0 1 0 0\nv 1 0 0 1 0 0\nv 1 0 1 1 0 0\nv 0 0 1 1 0 0\n"
        "vt 0 0\nvt 1 1\n"
        "f 1/1 -3/2 3 4\n";
    ASSERT_TRUE(mesh.ParseObj(text, "quad.obj"));
    EXPECT_EQ(mesh.triangles.size(), 6u);  // a four-cornered face in two triangles
    EXPECT_EQ(mesh.vertices[1], (Vector3{1, 0, 0}));
    ASSERT_EQ(mesh.colors.size(), 4u);
    EXPECT_EQ(mesh.colors[0], Color::red());
    EXPECT_EQ(mesh.uv[1], (Vector2{1, 1}));
    // No normals in the file: computed, and these corners wind to face down.
    EXPECT_NEAR(mesh.normals[0].y, -1, 1e-5f);
}

TEST(ObjTest, ADamagedFileLeavesAnEmptyMeshAndSaysWhere)
{
    const char* cases[] = {"v 0 0\n", "v 0 0 0\nf 1 2 3\n", "v 0 0 0\nv 1 0 0\nf 1 2\n", "v 0 0 x\n"};
    for (const char* text : cases) {
        MemoryLogSink log;
        Mesh mesh;
        EXPECT_FALSE(mesh.ParseObj(text, "bad.obj")) << text;
        EXPECT_TRUE(mesh.vertices.empty());
        ASSERT_FALSE(log.entries.empty());
        EXPECT_NE(log.entries.back().message.find("bad.obj: line"), std::string::npos) << log.entries.back().message;
    }
}

}  // namespace
}  // namespace sq
