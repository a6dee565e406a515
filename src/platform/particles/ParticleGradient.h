#pragma once

#include <vector>

#include "platform/core/Color.h"

namespace sq {

class Reflector;

// A colour along a particle's life, from 0 at birth to 1 at death. Between
// two keys the colour (alpha included) blends linearly; before the first key
// and after the last the end keys hold. No keys: white.
struct ParticleGradient {
    struct Key {
        Color color = Color::white();
        float time = 0;  // share of the particle's life, 0..1

        static void Reflect(Reflector& r);
    };

    std::vector<Key> colorKeys;  // in time order; ParticleSystem sorts them if a file does not

    Color Evaluate(float t) const;
    // Puts the keys in time order (keys at one time keep their order); true if that moved any.
    bool SortKeys();

    static void Reflect(Reflector& r);
};

}  // namespace sq
