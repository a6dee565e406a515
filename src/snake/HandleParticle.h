#pragma once

#include "platform/core/Component.h"
#include "platform/reflect/TypeInfo.h"
#include "snake/SpecialAttackType.h"

namespace sq {

class GameObject;

// On a special attack's effect: an animal its particles hit takes the blow,
// and every hit sounds where it landed.
class HandleParticle : public Component {
public:
    SpecialAttackType particleType = SpecialAttackType::Fireball;

    static void Reflect(Reflector& r);

    void OnParticleCollision(GameObject& other) override;
};

}  // namespace sq
