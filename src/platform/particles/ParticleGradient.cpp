/*
 * Turns a share of life into a colour by walking the keys in order; ParticleSystem::Sanitize calls
 * SortKeys so that Evaluate can rely on that order.
 */
#include "platform/particles/ParticleGradient.h"

#include <algorithm>

#include "platform/reflect/TypeInfo.h"

namespace sq {

void ParticleGradient::Key::Reflect(Reflector& r)
{
    r.Field("color", &Key::color);
    r.Field("time", &Key::time);
}

void ParticleGradient::Reflect(Reflector& r)
{
    r.Field("colorKeys", &ParticleGradient::colorKeys);
}

Color ParticleGradient::Evaluate(float t) const
{
    if (colorKeys.empty()) return Color::white();
    if (t <= colorKeys.front().time) return colorKeys.front().color;
    for (size_t i = 1; i < colorKeys.size(); ++i) {
        const Key& b = colorKeys[i];
        // Two keys at one time make a hard switch: with keys at 0, 0.5 and 0.5, t = 0.5 passes
        // both later keys and takes the last one's colour.
        if (t < b.time) {
            const Key& a = colorKeys[i - 1];
            return Color::Lerp(a.color, b.color, (t - a.time) / (b.time - a.time));
        }
    }
    return colorKeys.back().color;
}

bool ParticleGradient::SortKeys()
{
    auto byTime = [](const Key& a, const Key& b) { return a.time < b.time; };
    if (std::is_sorted(colorKeys.begin(), colorKeys.end(), byTime)) return false;
    std::stable_sort(colorKeys.begin(), colorKeys.end(), byTime);
    return true;
}

}  // namespace sq
