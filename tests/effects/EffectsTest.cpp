#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../snake/SnakeFixture.h"
#include "effects/ParticleManager.h"
#include "effects/SoundManager.h"
#include "enemies/AnimalAI.h"
#include "platform/audio/AudioClips.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Random.h"
#include "platform/particles/ParticleSystem.h"
#include "platform/physics/BoxCollider.h"
#include "snake/AutoAttack.h"
#include "snake/HandleParticle.h"

namespace sq {
namespace {

class EffectsTest : public SnakeTest {
protected:
    GameObject& Template(const std::string& name)
    {
        GameObject& go = GameObject::Create(name);
        go.AddComponent<ParticleSystem>();
        go.SetActive(false);
        return go;
    }
    GameObject& Animal(const std::string& name, const std::string& tag = "Enemy")
    {
        GameObject& go = GameObject::Create(name);
        go.tag = tag;
        go.AddComponent<AnimalAI>();
        return go;
    }
};

// Two entries for one kind: the first is spawned. A kind without an entry
// spawns nothing and the caller goes on.
TEST_F(EffectsTest, FirstTableEntryWinsAndAMissingKindSpawnsNothing)
{
    auto& manager = GameObject::Create("Particles").AddComponent<ParticleManager>();
    GameObject& first = Template("First");
    GameObject& second = Template("Second");
    manager.particles = {{&first, ParticleEffect::Charge}, {&second, ParticleEffect::Charge}};
    EXPECT_EQ(manager.getParticle(ParticleEffect::Charge), &first);
    EXPECT_EQ(manager.getParticle(ParticleEffect::Icefall), nullptr);

    const size_t before = GameObject::AllObjects().size();
    manager.PlayAtPoint(ParticleEffect::Icefall, Vector3{0, 15, 0}, 3);
    EXPECT_EQ(GameObject::AllObjects().size(), before);
    manager.PlayAtPoint(ParticleEffect::Charge, Vector3{0, 15, 0}, 0.5f);
    EXPECT_EQ(GameObject::AllObjects().size(), before + 1);
    Run(0.6f);
    EXPECT_EQ(GameObject::AllObjects().size(), before);  // removed after its time
}

// The confetti bursts again after each pause of 0.55 to 1 s until the pauses
// reach the end time: with 2 s, two to four replays; with 0, none.
TEST_F(EffectsTest, ConfettiReplays)
{
    auto& manager = GameObject::Create("Particles").AddComponent<ParticleManager>();
    GameObject& confetti = Template("Confetti");
    confetti.GetComponent<ParticleSystem>()->main.looping = false;
    manager.particles = {{&confetti, ParticleEffect::Confetti}};
    for (float endTime : {2.0f, 0.0f}) {
        for (uint32_t seed : {1u, 2u, 3u}) {
            Random::InitState(seed);
            snake->gameObject().SetActive(true);
            snake->StartCoroutine(manager.PlayEndConfetti(snake->transform(), endTime));
            ParticleSystem* copy = nullptr;
            for (GameObject* go : GameObject::AllObjects()) {
                if (go != &confetti && go->name.starts_with("Confetti")) copy = go->GetComponent<ParticleSystem>();
            }
            ASSERT_NE(copy, nullptr);
            int replays = 0;
            for (int frame = 0; frame < 300; ++frame) {
                engine.Frame(kStep);
                if (copy->time() < kStep * 1.5f && frame > 0) ++replays;
            }
            if (endTime > 0) {
                EXPECT_GE(replays, 2) << seed;
                EXPECT_LE(replays, 4) << seed;
            } else {
                EXPECT_EQ(replays, 0);
            }
            Destroy(copy->gameObject());
            engine.Frame(kStep);
        }
    }
}

// A particle hit hurts a living animal tagged "Enemy" by 100 and sounds at
// the hit; a sound kind missing from the table logs "No clip Found For" + name.
TEST_F(EffectsTest, ParticleHitsHurtEnemiesAndSound)
{
    auto& sound = GameObject::Create("Sound").AddComponent<SoundManager>();
    sound.audioSource = &sound.gameObject().AddComponent<AudioSource>();
    auto& effect = GameObject::Create("Fireball").AddComponent<HandleParticle>();
    GameObject& wolf = Animal("Wolf");
    GameObject& tame = Animal("Dog", "Untagged");
    effect.OnParticleCollision(wolf);
    EXPECT_TRUE(wolf.GetComponent<AnimalAI>()->isDead());
    EXPECT_EQ(log.Count("No clip Found ForFireballFire"), 1);
    effect.OnParticleCollision(tame);
    EXPECT_FALSE(tame.GetComponent<AnimalAI>()->isDead());

    auto clip = AudioClip::Create("boom", std::vector<float>(480, 0.1f), 1, 48000);
    AudioClip* boom = AudioClips::Add(std::move(clip));
    sound.clips = {{boom, SoundEffect::Icefall}, {nullptr, SoundEffect::Icefall}};
    effect.particleType = SpecialAttackType::Icefall;
    effect.OnParticleCollision(tame);
    EXPECT_EQ(log.Count("Playing Icefall at (0.00, 0.00, 0.00)"), 1);
}

// Without automatic attacks, one bite hurts the first living animal that
// reaches the attack volume during the damage window, once.
TEST_F(EffectsTest, ManualAttackHurtsOneAnimalOnce)
{
    snake->attackAfter = 0.1f;
    snake->attackAnimLength = 1;
    Activate();
    auto& volume = GameObject::Create("AttackVolume").AddComponent<AutoAttack>();
    volume.snakeController = snake;
    GameObject& a = Animal("A");
    GameObject& b = Animal("B");
    const float full = a.GetComponent<AnimalAI>()->health;
    snake->Attack(nullptr);
    volume.OnTriggerStay(*a.AddComponent<BoxCollider>().GetComponent<Collider>());
    EXPECT_FLOAT_EQ(a.GetComponent<AnimalAI>()->health, full);  // window not open yet
    Run(0.15f);
    Collider& ca = *a.GetComponent<Collider>();
    Collider& cb = b.AddComponent<BoxCollider>();
    volume.OnTriggerStay(ca);
    volume.OnTriggerStay(ca);
    volume.OnTriggerEnter(cb);
    EXPECT_FLOAT_EQ(a.GetComponent<AnimalAI>()->health, full - 20);
    EXPECT_FLOAT_EQ(b.GetComponent<AnimalAI>()->health, full);
}

}  // namespace
}  // namespace sq
