/*
 * Keeps a pivot at a fixed height above the player and chooses each frame how it turns. Start
 * looks up the touch field, the snake controller and the player by search, and Update then reads
 * their state. Until a player is found, Update leaves the pivot alone; findPlayer can be called
 * again later to supply one.
 */
#include "camera/cameraPivot.h"

#include "platform/core/GameObject.h"
#include "platform/core/Mathf.h"
#include "platform/core/Time.h"

namespace sq {

void cameraPivot::Awake()
{
    instance = this;
}

void cameraPivot::OnDestroy()
{
    // A newer pivot may have taken over instance, and destroying an older one must not clear it.
    if (instance.get() == this) instance = nullptr;
}

void cameraPivot::findPlayer()
{
    GameObject* go = GameObject::FindWithTag("Player");
    player = go ? &go->transform() : nullptr;
}

void cameraPivot::Start()
{
    touchField = GameObject::FindObjectOfType<FixedTouchField>();
    movebehaviour = GameObject::FindObjectOfType<SnakeController>();
    findPlayer();
    if (!player) return;
    transform().setPosition(player->position() + Vector3{0, heightOffset, 0});
    rotationTarget = player->rotation();
    // Begins already aligned with the player, so the first frames show no catching-up turn.
    transform().setRotation(rotationTarget);
}

void cameraPivot::Update()
{
    if (!player) return;
    const float dt = Time::deltaTime;
    transform().setPosition(player->position() + Vector3{0, heightOffset, 0});
    rotationTarget = player->rotation();
    if (idle) {
        // At speed 2 the angle grows by 10 per second, whatever the frame rate.
        transform().Rotate(Vector3::up(), dt * speed * 5);
        return;
    }
    const bool moving = movebehaviour && movebehaviour->currentSpeed() > 0;
    const bool pressed = touchField && touchField->Pressed;
    // A finger on the field takes precedence over realigning, so the player can look around while
    // moving.
    if (moving && !pressed) {
        transform().setRotation(Quaternion::Lerp(transform().rotation(), rotationTarget, Mathf::Clamp01(dt * speed)));
    } else {
        // The field zeroes its drag when not pressed, so a standing player with no finger down
        // leaves the pivot still. A drag of 10 at deltaTime 0.02 and speed 2 turns it by 0.4.
        const float drag = touchField ? touchField->TouchDist.x : 0.0f;
        transform().Rotate(Vector3::up(), drag * dt * speed);
    }
}

void cameraPivot::Reflect(Reflector& r)
{
    r.Static("instance", &cameraPivot::instance);
    r.Field("player", &cameraPivot::player);
    r.Field("touchField", &cameraPivot::touchField);
    r.Field("speed", &cameraPivot::speed);
    r.Field("heightOffset", &cameraPivot::heightOffset);
    r.Field("idle", &cameraPivot::idle);
    r.Field("movebehaviour", &cameraPivot::movebehaviour);
    r.Operation("findPlayer", &cameraPivot::findPlayer);
}

}  // namespace sq
