#include <gtest/gtest.h>

#include "platform/render/Matrix4.h"

namespace sq {
namespace {

void ExpectNear(const Vector3& actual, const Vector3& expected)
{
    EXPECT_NEAR(actual.x, expected.x, 1e-5f);
    EXPECT_NEAR(actual.y, expected.y, 1e-5f);
    EXPECT_NEAR(actual.z, expected.z, 1e-5f);
}

// A pose moves a point as scale, then rotation, then translation would; its
// inverse takes it back. Rotations by Euler angles in this left-handed world:
// y 90 turns +z to +x, x 90 turns +y to +z, z 90 turns +x to +y.
TEST(Matrix4Test, PosesMovePointsAndTheirInversesBringThemBack)
{
    struct Case {
        Vector3 t, euler, s, point, expected;
    } cases[] = {
        {{1, 2, 3}, {0, 0, 0}, {1, 1, 1}, {1, 0, 0}, {2, 2, 3}},
        {{0, 0, 0}, {0, 90, 0}, {1, 1, 1}, {0, 0, 1}, {1, 0, 0}},
        {{0, 0, 0}, {90, 0, 0}, {1, 1, 1}, {0, 1, 0}, {0, 0, 1}},
        {{0, 0, 0}, {0, 0, 90}, {1, 1, 1}, {1, 0, 0}, {0, 1, 0}},
        // Scaled 2, 3, 4 first: (1, 1, 1) -> (2, 3, 4); y 90: (x, y, z) -> (z, y, -x) = (4, 3, -2); moved.
        {{10, 0, 0}, {0, 90, 0}, {2, 3, 4}, {1, 1, 1}, {14, 3, -2}},
    };
    for (const Case& c : cases) {
        const Matrix4 m = Matrix4::TRS(c.t, Quaternion::Euler(c.euler), c.s);
        ExpectNear(m.MultiplyPoint(c.point), c.expected);
        ExpectNear(m.InverseAffine().MultiplyPoint(c.expected), c.point);
        // The product of two poses is the full product's.
        const Matrix4 other = Matrix4::TRS({0, 1, 0}, Quaternion::Euler(30, 0, 0), {1, 2, 1});
        const Matrix4 fast = Matrix4::MultiplyAffine(m, other), full = m * other;
        for (int i = 0; i < 16; ++i) EXPECT_NEAR(fast.m[i], full.m[i], 1e-5f);
    }
    // A matrix that flattens space has no inverse: the zero matrix says so.
    const Matrix4 flat = Matrix4::TRS({1, 2, 3}, Quaternion::identity(), {1, 0, 1}).InverseAffine();
    for (float v : flat.m) EXPECT_EQ(v, 0.0f);
}

}  // namespace
}  // namespace sq
