#pragma once

#include <vector>

namespace sq {

class Reflector;

// A value along a particle's life, from 0 at birth to 1 at death: keys joined
// by straight lines, the end keys holding before the first and after the
// last. No keys: 1 throughout, so an empty curve changes nothing it scales.
struct ParticleCurve {
    struct Key {
        float time = 0;   // share of the particle's life, 0..1
        float value = 1;  // multiplier at that time

        static void Reflect(Reflector& r);
    };

    std::vector<Key> keys;  // in time order; ParticleSystem sorts them if a file does not

    float Evaluate(float t) const;
    // Puts the keys in time order (keys at one time keep their order); true if that moved any.
    bool SortKeys();

    static void Reflect(Reflector& r);
};

}  // namespace sq
