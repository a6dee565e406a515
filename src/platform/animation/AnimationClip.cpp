#include "platform/animation/AnimationClip.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Mathf.h"

namespace sq {

namespace {

// The pair of keys around `time` and how far between them it lies; a lone
// key, or a time outside the keys, gives the same key twice.
template <class Key>
void Bracket(const std::vector<Key>& keys, float time, const Key*& a, const Key*& b, float& u)
{
    auto after =
        std::upper_bound(keys.begin(), keys.end(), time, [](float t, const Key& k) { return t < k.time; });
    if (after == keys.begin()) {
        a = b = &keys.front();
        u = 0;
        return;
    }
    if (after == keys.end()) {
        a = b = &keys.back();
        u = 0;
        return;
    }
    b = &*after;
    a = &*(after - 1);
    const float span = b->time - a->time;
    u = span > 0 ? (time - a->time) / span : 1.0f;
}

template <class Key>
void SortKeys(std::vector<Key>& keys)
{
    // Stable: two keys at one instant make a step, and must keep their order.
    std::stable_sort(keys.begin(), keys.end(), [](const Key& x, const Key& y) { return x.time < y.time; });
}

template <class Key>
float LastTime(const std::vector<Key>& keys)
{
    return keys.empty() ? 0.0f : keys.back().time;
}

}  // namespace

AnimationClip::Bone& AnimationClip::BoneAt(std::string_view path)
{
    for (Bone& b : bones) {
        if (b.path == path) return b;
    }
    Bone& bone = bones.emplace_back();
    bone.path = std::string(path);
    return bone;
}

void AnimationClip::Finish()
{
    float last = 0;
    for (Bone& b : bones) {
        SortKeys(b.position);
        SortKeys(b.rotation);
        SortKeys(b.euler);
        SortKeys(b.scale);
        b.rotationArcs.assign(b.rotation.size(), RotationArc{});
        for (size_t i = 0; i < b.rotation.size(); ++i) {
            Quaternion& q = b.rotation[i].value;
            q = q.normalized();
            if (i == 0) continue;
            const Quaternion& prev = b.rotation[i - 1].value;
            if (Quaternion::Dot(prev, q) < 0) q = {-q.x, -q.y, -q.z, -q.w};
            const float d = Mathf::Clamp(Quaternion::Dot(prev, q), -1.0f, 1.0f);
            RotationArc& arc = b.rotationArcs[i - 1];
            arc.angle = std::acos(d);
            arc.cosAngle = d;
            // Below this the sine is too small to divide by and a straight blend is exact enough.
            arc.inverseSin = d > 0.9995f ? 0.0f : 1.0f / std::sin(arc.angle);
        }
        last = std::max(
            {last, LastTime(b.position), LastTime(b.rotation), LastTime(b.euler), LastTime(b.scale)});
    }
    std::stable_sort(events.begin(), events.end(), [](const Event& x, const Event& y) { return x.time < y.time; });
    if (!(length > 0)) length = std::max(last, events.empty() ? 0.0f : events.back().time);
}

Vector3 AnimationClip::Sample(const std::vector<VectorKey>& keys, float time)
{
    if (keys.empty()) return Vector3::zero();
    const VectorKey *a, *b;
    float u;
    Bracket(keys, time, a, b, u);
    return Vector3::LerpUnclamped(a->value, b->value, u);
}

Quaternion AnimationClip::Sample(const std::vector<RotationKey>& keys, float time)
{
    if (keys.empty()) return Quaternion::identity();
    const RotationKey *a, *b;
    float u;
    Bracket(keys, time, a, b, u);
    return a == b ? a->value : Quaternion::SlerpUnclamped(a->value, b->value, u);
}

Quaternion AnimationClip::SampleRotation(const Bone& bone, float time)
{
    if (bone.rotation.empty()) return Quaternion::Euler(Sample(bone.euler, time));
    if (bone.rotationArcs.size() != bone.rotation.size()) return Sample(bone.rotation, time);  // not finished
    const RotationKey *a, *b;
    float u;
    Bracket(bone.rotation, time, a, b, u);
    if (a == b) return a->value;
    const RotationArc& arc = bone.rotationArcs[static_cast<size_t>(a - bone.rotation.data())];
    float wa = 1.0f - u, wb = u;
    if (arc.inverseSin > 0) {
        // sin((1-u)θ) = sinθ cos(uθ) - cosθ sin(uθ): one angle to take the sine and cosine of.
        const float s = std::sin(u * arc.angle), c = std::cos(u * arc.angle);
        wb = s * arc.inverseSin;
        wa = c - arc.cosAngle * wb;
    }
    const Quaternion& p = a->value;
    const Quaternion& q = b->value;
    return Quaternion::Normalize(
        {p.x * wa + q.x * wb, p.y * wa + q.y * wb, p.z * wa + q.z * wb, p.w * wa + q.w * wb});
}

}  // namespace sq
