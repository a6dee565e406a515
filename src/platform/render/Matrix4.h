#pragma once

#include "platform/core/Quaternion.h"
#include "platform/core/Vector3.h"

namespace sq {

// A 4x4 matrix, column-major (m[column * 4 + row]), as the GPU reads it.
// Points are columns: p' = M * p. The world is left-handed (x right, y up,
// z forward), and so is view space: the camera looks down +z.
struct Matrix4 {
    float m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

    static Matrix4 Identity() { return {}; }
    // Translation, rotation and scale: scale first, then rotate, then move.
    static Matrix4 TRS(const Vector3& t, const Quaternion& r, const Vector3& s);
    // World to view for a camera at `position` facing along its rotation.
    static Matrix4 View(const Vector3& position, const Quaternion& rotation);
    // View to clip: vertical field of view (degrees), width over height, clip
    // distances (metres); depth -1 at near, +1 at far, as OpenGL clips.
    static Matrix4 Perspective(float fovDegrees, float aspect, float nearPlane, float farPlane);
    // View to clip for a box of view space (shadow maps).
    static Matrix4 Orthographic(float left, float right, float bottom, float top, float nearPlane,
                                float farPlane);

    float& at(int row, int column) { return m[column * 4 + row]; }
    float at(int row, int column) const { return m[column * 4 + row]; }

    Vector3 MultiplyPoint(const Vector3& p) const;          // affine part only
    Vector3 MultiplyVector(const Vector3& v) const;         // no translation
    Vector3 MultiplyPointProjective(const Vector3& p) const;  // divides by w
    Vector3 translation() const { return {m[12], m[13], m[14]}; }
    // The inverse of a matrix whose last row is 0 0 0 1 (a pose: translation,
    // rotation, scale); the zero matrix when it has no inverse.
    Matrix4 InverseAffine() const;
    // a * b for two such matrices: each column of the result four lanes wide,
    // which the compiler turns into a few vector multiply-adds.
    static Matrix4 MultiplyAffine(const Matrix4& a, const Matrix4& b)
    {
        Matrix4 out;
        for (int c = 0; c < 4; ++c) {
            const float x = b.m[c * 4], y = b.m[c * 4 + 1], z = b.m[c * 4 + 2];
            const float w = c == 3 ? 1.0f : 0.0f;
            for (int r = 0; r < 4; ++r) out.m[c * 4 + r] = a.m[r] * x + a.m[4 + r] * y + a.m[8 + r] * z + a.m[12 + r] * w;
        }
        return out;
    }

    bool operator==(const Matrix4& o) const;
    bool operator!=(const Matrix4& o) const { return !(*this == o); }
};

Matrix4 operator*(const Matrix4& a, const Matrix4& b);

}  // namespace sq
