#pragma once

#include "effects/SoundEffect.h"
#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/reflect/TypeInfo.h"

namespace sq {

class Collider;
class GameObject;

// A crate that the snake smashes by touching it: swapped for its loose pieces,
// which are removed after a while.
class Breakable : public Component {
public:
    Ref<GameObject> destroyedVersion;  // the broken model, copied in the crate's place
    float removeAfter = 5;             // seconds the pieces lie about
    SoundEffect soundEffect = SoundEffect::CrateBreak;
    float volume = 1;  // 0..1

    static void Reflect(Reflector& r);

    void OnTriggerEnter(Collider& other) override;

    bool isBroken() const { return broken_; }

private:
    bool broken_ = false;
};

}  // namespace sq
