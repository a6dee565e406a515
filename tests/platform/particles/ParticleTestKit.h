#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/particles/Particle.h"
#include "platform/particles/ParticleSystem.h"

namespace sq::testkit {

constexpr float kFrame = 1.0f / 60;

// Writes the name of every object a particle collision is reported with.
class CollisionRecorder : public Component {
public:
    std::vector<std::string> hits;
    void OnParticleCollision(GameObject& other) override { hits.push_back(other.name); }
};

// A system configured before it first wakes, as a scene file would have it:
// no emission unless `configure` asks for it, particles that live 10 s, and
// no shape (every particle starts at the origin flying along +Z).
inline ParticleSystem& MakeSystem(const std::string& name,
                                  const std::function<void(ParticleSystem&)>& configure,
                                  Transform* parent = nullptr)
{
    GameObject& go = GameObject::Create(name, parent);
    go.SetActive(false);
    ParticleSystem& ps = go.AddComponent<ParticleSystem>();
    ps.main.startLifetime = 10;
    ps.emission.rateOverTime = 0;
    ps.shape.enabled = false;
    configure(ps);
    go.SetActive(true);
    return ps;
}

inline void Frames(Engine& engine, int count)
{
    for (int i = 0; i < count; ++i)
        engine.Frame(kFrame);
}

inline std::vector<Particle> Particles(const ParticleSystem& ps)
{
    std::vector<Particle> out(static_cast<size_t>(ps.particleCount()));
    out.resize(static_cast<size_t>(ps.GetParticles(out)));
    return out;
}

}  // namespace sq::testkit
