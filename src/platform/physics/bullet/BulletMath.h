#pragma once

// Conversions between our math types and Bullet's. Private to the physics
// backend: only files under physics/bullet/ and the shape builder see Bullet.

#include <LinearMath/btQuaternion.h>
#include <LinearMath/btTransform.h>
#include <LinearMath/btVector3.h>

#include "platform/core/Quaternion.h"
#include "platform/core/Vector3.h"

namespace sq::detail {

inline btVector3 Bt(Vector3 v)
{
    return {v.x, v.y, v.z};
}
inline btQuaternion Bt(Quaternion q)
{
    return {q.x, q.y, q.z, q.w};
}
inline btTransform Bt(Vector3 p, Quaternion q)
{
    return btTransform(Bt(q), Bt(p));
}
inline Vector3 Sq(const btVector3& v)
{
    return {v.x(), v.y(), v.z()};
}
inline Quaternion Sq(const btQuaternion& q)
{
    return Quaternion{q.x(), q.y(), q.z(), q.w()}.normalized();
}

// Bitwise-equal poses: a transform that was not written reads back the same.
inline bool Same(Vector3 a, Vector3 b)
{
    return a.x == b.x && a.y == b.y && a.z == b.z;
}
inline bool Same(Quaternion a, Quaternion b)
{
    return a.x == b.x && a.y == b.y && a.z == b.z && a.w == b.w;
}

}  // namespace sq::detail
