#include "snake/FireballFlight.h"

#include "gameplay/QuestManager.h"
#include "platform/core/GameObject.h"
#include "platform/core/Quaternion.h"
#include "platform/core/Time.h"
#include "platform/core/Transform.h"
#include "platform/particles/ParticleSystem.h"
#include "platform/physics/Collider.h"
#include "snake/AnimalLink.h"

namespace sq {

namespace {

// Seconds the spent ball's last flames, tail and burst need to fade before
// the copy goes.
constexpr float kFadeTime = 1.0f;

// The middle of what a flame can hit on the animal: its own collider's box
// while it stands, its pivot otherwise.
Vector3 BodyMiddle(const Transform& animal)
{
    const Collider* body = animal.gameObject().GetComponent<Collider>();
    if (body && body->isActiveAndEnabled()) return body->bounds().center;
    return animal.position();
}

}  // namespace

void FireballFlight::Awake()
{
    target_ = ChooseTarget(transform().position(), transform().forward());
    // Turned before the first flames leave, so that none strays over the animal.
    if (target_) transform().LookAt(BodyMiddle(*target_));
}

Transform* FireballFlight::ChooseTarget(Vector3 origin, Vector3 forward) const
{
    const QuestManager* quests = QuestManager::instance.get();
    if (!quests || forward.sqrMagnitude() == 0) return nullptr;
    const Vector3 heading = forward.normalized();
    float nearest = assistRadius;
    Transform* chosen = nullptr;
    for (const EnemyWithDistance& entry : quests->GetEnemiesWithDistances()) {
        if (!entry.enemy || !AnimalLink::IsLiving(entry.enemy->gameObject())) continue;
        const Vector3 to = BodyMiddle(*entry.enemy) - origin;
        const float along = Vector3::Dot(to, heading);
        if (along <= 0 || along > range) continue;
        const float off = (to - heading * along).magnitude();
        if (off <= nearest) {
            nearest = off;
            chosen = entry.enemy.get();
        }
    }
    return chosen;
}

void FireballFlight::Update()
{
    if (hit_ || out_ || transform().parent()) return;
    const float dt = Time::deltaTime;
    if (target_ && AnimalLink::IsLiving(target_->gameObject())) {
        const Vector3 to = BodyMiddle(*target_) - transform().position();
        if (to.sqrMagnitude() > 0) {
            transform().setRotation(
                Quaternion::RotateTowards(transform().rotation(), Quaternion::LookRotation(to), turnRate * dt));
        }
    }
    transform().setPosition(transform().position() + transform().forward() * (speed * dt));
    flown_ += speed * dt;
    if (flown_ >= range) GoOut();
}

void FireballFlight::OnParticleCollision(GameObject& other)
{
    // The fallen lie low around the snake: the ball flies on over them to
    // the living animal it was cast at.
    if (hit_ || AnimalLink::IsFallen(other)) return;
    hit_ = true;
    // The ball is spent where it struck: its other flames would strike again.
    if (flames) flames->Stop(false, ParticleSystem::StopBehavior::StopEmittingAndClear);
    if (tail) tail->Stop(false);
    if (burst) burst->Play(false);
    if (ball) ball->SetActive(false);
    Destroy(gameObject(), kFadeTime);
}

void FireballFlight::GoOut()
{
    out_ = true;
    if (flames) flames->Stop(false);
    if (tail) tail->Stop(false);
    if (ball) ball->SetActive(false);
    Destroy(gameObject(), kFadeTime);
}

void FireballFlight::Reflect(Reflector& r)
{
    r.Field("speed", &FireballFlight::speed);
    r.Field("turnRate", &FireballFlight::turnRate);
    r.Field("assistRadius", &FireballFlight::assistRadius);
    r.Field("range", &FireballFlight::range);
    r.Field("flames", &FireballFlight::flames);
    r.Field("tail", &FireballFlight::tail);
    r.Field("burst", &FireballFlight::burst);
    r.Field("ball", &FireballFlight::ball);
    r.Field("target", &FireballFlight::target_);
    r.Field("hit", &FireballFlight::hit_);
}

}  // namespace sq
