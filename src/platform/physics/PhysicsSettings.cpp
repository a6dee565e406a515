/*
 * Keeps the layer collision matrix and fills the settings from a JSON file. The constructor lets
 * every layer pair collide, and Load then changes only what the file names validly, so a bad
 * member costs that member alone. Load switches layer pairs off through SetCollides and never on,
 * so loading a second file adds to the ignored pairs.
 */
#include "platform/physics/PhysicsSettings.h"

#include <filesystem>
#include <fstream>

#include <nlohmann/json.hpp>

#include "platform/core/Debug.h"

namespace sq {

PhysicsSettings::PhysicsSettings()
{
    collides_.fill(0xFFFFFFFFu);
}

// Writes both halves of the matrix, so Collides needs to read just one entry. SetCollides(8, 9,
// false) clears bit 9 of entry 8 and bit 8 of entry 9. When a equals b, both lines touch the same
// bit, which does no harm.
void PhysicsSettings::SetCollides(int a, int b, bool collide)
{
    if (!ValidLayer(a) || !ValidLayer(b)) return;
    const auto ua = static_cast<size_t>(a), ub = static_cast<size_t>(b);
    if (collide) {
        collides_[ua] |= 1u << b;
        collides_[ub] |= 1u << a;
    } else {
        collides_[ua] &= ~(1u << b);
        collides_[ub] &= ~(1u << a);
    }
}

void PhysicsSettings::Load(const std::string& path)
{
    // With an error code, a failing file check returns false and does not throw.
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec)) return;
    std::ifstream in(path, std::ios::binary);
    // The last argument turns parse exceptions off; malformed text gives a discarded value, tested
    // next.
    nlohmann::json doc = nlohmann::json::parse(in, nullptr, false);
    if (doc.is_discarded() || !doc.is_object()) {
        Debug::LogError("Physics settings " + path + " are not a JSON object; using the defaults");
        return;
    }
    auto bad = [&](const std::string& what) {
        Debug::LogError("Physics settings " + path + ": " + what + "; left at its default");
    };

    if (auto it = doc.find("gravity"); it != doc.end()) {
        if (it->is_array() && it->size() == 3 && (*it)[0].is_number() && (*it)[1].is_number() &&
            (*it)[2].is_number()) {
            gravity = {(*it)[0].get<float>(), (*it)[1].get<float>(), (*it)[2].get<float>()};
        } else {
            bad("\"gravity\" must be three numbers");
        }
    }
    if (auto it = doc.find("queriesHitTriggers"); it != doc.end()) {
        if (it->is_boolean()) {
            queriesHitTriggers = it->get<bool>();
        } else {
            bad("\"queriesHitTriggers\" must be true or false");
        }
    }
    if (auto it = doc.find("ignoreLayerCollisions"); it != doc.end()) {
        if (!it->is_array()) {
            bad("\"ignoreLayerCollisions\" must be a list of layer pairs");
        } else {
            for (const auto& pair : *it) {
                // The order of the tests matters: the size is known before the elements are
                // indexed, and their type before get<int>, which throws on a value that is not a
                // number.
                const bool ok = pair.is_array() && pair.size() == 2 && pair[0].is_number_integer() &&
                                pair[1].is_number_integer() && ValidLayer(pair[0].get<int>()) &&
                                ValidLayer(pair[1].get<int>());
                if (!ok) {
                    Debug::LogError("Physics settings " + path + ": skipping " + pair.dump() +
                                    " in \"ignoreLayerCollisions\" (want [a, b] with layers 0 to 31)");
                    continue;
                }
                SetCollides(pair[0].get<int>(), pair[1].get<int>(), false);
            }
        }
    }
}

}  // namespace sq
