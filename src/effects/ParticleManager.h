#pragma once

#include <vector>

#include "effects/ParticleEffect.h"
#include "effects/Particles.h"
#include "platform/core/Component.h"
#include "platform/core/Coroutine.h"
#include "platform/core/Quaternion.h"
#include "platform/core/Ref.h"
#include "platform/core/Vector3.h"
#include "platform/reflect/TypeInfo.h"

namespace sq {

class GameObject;
class Transform;

// The gameplay scene's one place that spawns particle effects by kind.
class ParticleManager : public Component {
public:
    // The last manager created.
    static inline Ref<ParticleManager> instance;

    std::vector<Particles> particles;

    static void Reflect(Reflector& r);

    void Awake() override;
    void OnDestroy() override;

    // A copy of the effect at the point's position and orientation, attached
    // to it when makeChild, removed after destroyAfter seconds of game time.
    void PlayAtPoint(ParticleEffect particleEffect, Transform& point, float destroyAfter, bool makeChild);
    // A copy at the point's position and orientation that stays.
    void PlayAtPoint(ParticleEffect particleEffect, Transform& point);
    // A copy at `position`, unrotated, removed after destroyAfter seconds.
    void PlayAtPoint(ParticleEffect particleEffect, Vector3 position, float destroyAfter);
    // Confetti over the point, bursting again after random pauses until
    // they add up to endTime; the caller runs it on its own component.
    Coroutine PlayEndConfetti(Transform& point, float endTime);
    // The template of the first table entry for `effect`, or null.
    GameObject* getParticle(ParticleEffect effect) const;

private:
    // The template for `effect`, or null after logging that the table has none.
    GameObject* TemplateFor(ParticleEffect effect) const;
    GameObject& Spawn(GameObject& original, Vector3 position, Quaternion rotation, Transform* parent);
};

}  // namespace sq
