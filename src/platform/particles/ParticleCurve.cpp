/*
 * Interpolates a particle's multiplier over its life; Evaluate relies on time order, so SortKeys
 * has to run first on unordered keys.
 */
#include "platform/particles/ParticleCurve.h"

#include <algorithm>

#include "platform/reflect/TypeInfo.h"

namespace sq {

void ParticleCurve::Key::Reflect(Reflector& r)
{
    r.Field("time", &Key::time);
    r.Field("value", &Key::value);
}

void ParticleCurve::Reflect(Reflector& r)
{
    r.Field("keys", &ParticleCurve::keys);
}

float ParticleCurve::Evaluate(float t) const
{
    if (keys.empty()) return 1.0f;
    if (t <= keys.front().time) return keys.front().value;
    for (size_t i = 1; i < keys.size(); ++i) {
        const Key& b = keys[i];
        // With keys in order, a.time <= t < b.time here, so the divisor is above zero: keys (0, 1)
        // and (0.5, 3) give 2 at t = 0.25.
        if (t < b.time) {
            const Key& a = keys[i - 1];
            return a.value + (b.value - a.value) * (t - a.time) / (b.time - a.time);
        }
    }
    return keys.back().value;
}

bool ParticleCurve::SortKeys()
{
    auto byTime = [](const Key& a, const Key& b) { return a.time < b.time; };
    if (std::is_sorted(keys.begin(), keys.end(), byTime)) return false;
    std::stable_sort(keys.begin(), keys.end(), byTime);
    return true;
}

}  // namespace sq
