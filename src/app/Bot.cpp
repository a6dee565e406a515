#include "app/Bot.h"

#include <cmath>
#include <cstdlib>

#include "app/Console.h"
#include "enemies/AnimalAI.h"
#include "gameplay/CollectCoins.h"
#include "platform/cameras/Camera.h"
#include "platform/core/Debug.h"
#include "platform/core/Engine.h"
#include "platform/core/Format.h"
#include "platform/core/GameObject.h"
#include "platform/core/Mathf.h"
#include "platform/core/SceneManager.h"
#include "platform/core/Transform.h"
#include "platform/input/Input.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/Collider.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "records/CurrentPlayerData.h"
#include "records/PlayerGameSettings.h"
#include "snake/SnakeController.h"

namespace sq {

namespace {

constexpr int kBite = 0;  // left mouse button
constexpr int kCast = 1;  // right mouse button
constexpr const char* kRefill = "/Canvas/GamePlayPanel/SpecialAttackBtn/Refill";
constexpr float kAttackPoint = 0.85f;  // m ahead of the snake where a fireball starts, with a margin
constexpr float kIceOffset = 3.0f;     // m ahead of its target where the ice fall comes down
constexpr float kIceFall = 1.55f;      // s from the cast until the shards reach the ground
constexpr float kIceSpread = 1.3f;     // m: half the ice fall's width, less a margin

bool Shown(const char* path)
{
    GameObject* go = Console::FindObject(path);
    return go && go->activeInHierarchy();
}

std::string TextOf(const char* path)
{
    GameObject* go = Console::FindObject(path);
    Text* text = go ? go->GetComponent<Text>() : nullptr;
    return text ? text->text : std::string();
}

Vector3 Flat(Vector3 v)
{
    v.y = 0;
    return v;
}

}  // namespace

Bot::Bot(InputState& input) : Bot(input, Tuning{}) {}

Bot::Bot(InputState& input, Tuning tuning) : input_(input), tuning_(tuning)
{
    seen_.reserve(16);
    tracks_.reserve(16);
}

void Bot::Tap(GameObject& control, const char* what)
{
    std::string why;
    if (EventSystem::Click(control, &why)) notes_.push_back(Cat("taps ", what));
}

void Bot::Release()
{
    for (int button : {kBite, kCast}) {
        if (pressed_[button]) input_.FeedMouseButton(button, false);
        pressed_[button] = false;
    }
    if (shiftPressed_) input_.FeedKey(KeyCode::LeftShift, false);
    shiftPressed_ = false;
}

void Bot::Look(float dt, Vector3 at, Vector3 forward)
{
    seen_.clear();
    for (GameObject* go : GameObject::FindGameObjectsWithTag("Enemy")) {
        const AnimalAI* animal = go->GetComponent<AnimalAI>();
        if (!animal || animal->isDead()) continue;
        Seen s;
        s.object = go;
        s.animal = animal;
        s.position = go->transform().position();
        const Vector3 to = Flat(s.position - at);
        s.distance = to.magnitude();
        s.angle = s.distance > 0 ? Vector3::Angle(Flat(forward), to) : 0.0f;
        s.hitsBack = animal->attackPlayer;
        s.hunts = animal->attackPlayer && animal->followPlayer;
        const bool within = animal->attackPlayer && (s.position - at).magnitude() <= animal->attackRange + 0.05f;
        for (const Track& t : tracks_) {
            if (t.id != go->GetInstanceID()) continue;
            if (dt > 0) s.velocity = Flat(s.position - t.position) / dt;
            // One that does not follow never forgets the time the snake
            // spent within its reach; a hunter starts again each time.
            s.inReach = within ? t.inReach + dt : (s.hunts ? 0.0f : t.inReach);
        }
        // The bite volume reaches the animal's near side: its head when it
        // faces the snake, its rump when it turns away, else its flank.
        float extent = 0.2f;
        if (const BoxCollider* box = go->GetComponent<BoxCollider>()) {
            const Vector3 facing = Flat(go->transform().forward());
            const float towards = s.distance > 0 ? Vector3::Angle(facing, -to) : 0.0f;
            if (towards < 50) {
                extent = box->center.z + box->size.z / 2;
            } else if (towards > 130) {
                extent = box->size.z / 2 - box->center.z;
            } else {
                extent = box->size.x / 2;
            }
        }
        s.reach = tuning_.biteReach + extent - 0.1f;
        s.hunting = s.hunts && (s.position - at).magnitude() <= animal->visionRadius;
        seen_.push_back(s);
    }
    tracks_.clear();
    for (const Seen& s : seen_) tracks_.push_back({s.object->GetInstanceID(), s.position, s.inReach});
}

const Bot::Seen* Bot::ChooseTarget() const
{
    const bool ready = SpecialReady();
    const Seen* best = nullptr;
    float bestScore = Mathf::Infinity;
    for (const Seen& s : seen_) {
        // A hunter on the snake's tail comes first; while the special attack
        // recharges, the animals that do not hunt come before those that do.
        float score = s.distance;
        if (s.hunting) {
            score -= 1000;
        } else if (s.hunts && !ready) {
            score += 100;
        }
        if (s.object->GetInstanceID() == targetId_) score -= 3;  // no dithering between two near ones
        if (score < bestScore) {
            bestScore = score;
            best = &s;
        }
    }
    return best;
}

const Bot::Seen* Bot::GameAim(Vector3 at, Vector3 forward) const
{
    // The snake's special attack takes the farthest living animal ahead of
    // it within its range, so that is where a cast goes.
    const Seen* aim = nullptr;
    float farthest = -1;
    for (const Seen& s : seen_) {
        const float d = (s.position - at).magnitude();
        if (d < 30 && d > farthest && SnakeController::InFront(at, forward, s.position)) {
            farthest = d;
            aim = &s;
        }
    }
    return aim;
}

bool Bot::ShotLands(const Seen& aim, Vector3 at) const
{
    if (aim.distance > tuning_.castRange) return false;
    const SnakeController* snake = GameObject::FindWithTag("Player")->GetComponent<SnakeController>();
    if (snake && snake->specialAttackType == SpecialAttackType::Icefall) {
        // The shards come down a little ahead of where the animal stood:
        // they land on one walking into them or on a hunter coming at the snake.
        const Vector3 landing = Flat(aim.position + Flat(aim.object->transform().forward()).normalized() * kIceOffset);
        Vector3 then = Flat(aim.position + aim.velocity * kIceFall);
        if (aim.hunting) {
            const Vector3 from = Flat(aim.position - at);
            const float stop = Mathf::Max(aim.animal->attackRange, from.magnitude() - aim.velocity.magnitude() * kIceFall);
            then = Flat(at) + from.normalized() * stop;
        }
        return (landing - then).magnitude() < kIceSpread;
    }
    // A fireball started inside the animal's body never meets it.
    return aim.distance >= Mathf::Max(tuning_.castMinimum, kAttackPoint + aim.reach - tuning_.biteReach);
}

bool Bot::SpecialReady() const
{
    GameObject* refill = Console::FindObject(kRefill);
    const Image* image = refill ? refill->GetComponent<Image>() : nullptr;
    if (sinceCast_ < tuning_.castLock) return false;
    return image ? image->fillAmount() >= 0.999f : sinceCast_ >= 6.5f;
}

void Bot::Steer(Vector3 direction, float push, bool sprint)
{
    // The axes are read relative to the camera, as a player reads the screen.
    const Camera* camera = Camera::main();
    const float cameraYaw = camera ? camera->transform().eulerAngles().y : 0.0f;
    const float heading = std::atan2(direction.x, direction.z) * Mathf::Rad2Deg - cameraYaw;
    input_.FeedAxis("Horizontal", std::sin(heading * Mathf::Deg2Rad) * push);
    input_.FeedAxis("Vertical", std::cos(heading * Mathf::Deg2Rad) * push);
    if (sprint != sprinting_) {
        input_.FeedKey(KeyCode::LeftShift, true);
        shiftPressed_ = true;
        sprinting_ = sprint;
    }
}

Vector3 Bot::FleeDirection(Vector3 at) const
{
    Vector3 away;
    for (const Seen& s : seen_) {
        if (!s.hitsBack || s.distance > 8) continue;
        const Vector3 from = Flat(at - s.position);
        away += from.normalized() / Mathf::Max(s.distance, 0.5f);
    }
    away = away.normalized();
    // Circle round the arena rather than into its rim: a sideways lean keeps
    // the hunters behind, a pull inwards the snake on the flat floor.
    away += Vector3::Cross(Vector3::up(), away) * 0.6f;
    const Vector3 in = Flat(centre_ - at);
    if (in.magnitude() > 12) away += in.normalized() * ((in.magnitude() - 12) / 4);
    return away.normalized();
}

GameObject* Bot::CoinOnTheWay(Vector3 at, const Seen& target) const
{
    // A coin is worth a detour only while no hunter is near and the clock
    // has time to spare.
    for (const Seen& s : seen_) {
        if (s.hunting || (s.hitsBack && s.distance < 8)) return nullptr;
    }
    const std::string clock = TextOf("/Canvas/GamePlayPanel/TimerText");
    const size_t colon = clock.find(':');
    if (colon == std::string::npos) return nullptr;
    const int left = std::atoi(clock.c_str()) * 60 + std::atoi(clock.c_str() + colon + 1);
    if (left < 60) return nullptr;
    GameObject* best = nullptr;
    float bestDetour = 6;
    for (CollectCoins* coin : GameObject::FindObjectsOfType<CollectCoins>()) {
        const Vector3 c = coin->transform().position();
        const float detour = Flat(c - at).magnitude() + Flat(target.position - c).magnitude() - target.distance;
        if (detour < bestDetour) {
            bestDetour = detour;
            best = &coin->gameObject();
        }
    }
    return best;
}

void Bot::FindObstacles()
{
    GameObject* level = arena_.empty() ? nullptr : Console::FindObject(arena_);
    if (!level) return;
    centre_ = Flat(level->transform().position());
    Transform* props = level->transform().Find("Ground/Props");
    if (!props) return;
    obstacles_.clear();
    for (Transform* prop : props->children()) {
        for (const Collider* collider : prop->gameObject().GetComponentsInChildren<Collider>()) {
            if (collider->isTrigger) continue;
            if (const BoxCollider* box = dynamic_cast<const BoxCollider*>(collider)) {
                // A long box (a fence, a barn) becomes a row of circles along it.
                const Transform& t = collider->transform();
                const Vector3 scale = t.lossyScale();
                const float across = box->size.x * std::abs(scale.x), along = box->size.z * std::abs(scale.z);
                const Vector3 axis = Flat(across > along ? t.right() : t.forward()).normalized();
                const float length = Mathf::Max(across, along), width = Mathf::Min(across, along);
                const Vector3 middle = Flat(t.TransformPoint(box->center));
                const int32_t n = static_cast<int32_t>(std::ceil(length / Mathf::Max(width, 0.5f)));
                for (int32_t i = 0; i < n; ++i) {
                    const float u = (static_cast<float>(i) + 0.5f) / static_cast<float>(n) - 0.5f;
                    obstacles_.push_back({middle + axis * (u * length), Mathf::Max(width, length / static_cast<float>(n)) / 2});
                }
            } else {
                const Bounds b = collider->bounds();
                obstacles_.push_back({Flat(b.center), Mathf::Max(b.extents().x, b.extents().z)});
            }
        }
    }
    // Crates too: breaking one under the snake can drop it through the ground.
    if (Transform* crates = level->transform().Find("Crates")) {
        for (Transform* crate : crates->children()) obstacles_.push_back({Flat(crate->position()), 0.95f});
    }
}

Vector3 Bot::Around(Vector3 at, Vector3 direction, float ahead) const
{
    // The nearest obstacle across the way ahead turns the way past its side.
    constexpr float kClearance = 0.55f;  // m: the snake's half width and a margin
    const Vector3 from = Flat(at);
    const Obstacle* nearest = nullptr;
    float nearestAlong = Mathf::Infinity;
    for (const Obstacle& o : obstacles_) {
        const Vector3 v = o.centre - from;
        const float along = Vector3::Dot(v, direction);
        if (along <= 0 || along > ahead + o.radius) continue;
        const float side = (v - direction * along).magnitude();
        if (side < o.radius + kClearance && along < nearestAlong) {
            nearestAlong = along;
            nearest = &o;
        }
    }
    // An animal that stands its ground is given a berth of its reach,
    // unless it is the one the snake is after.
    Obstacle standing;
    for (const Seen& s : seen_) {
        if (!s.hitsBack || s.hunts || s.object->GetInstanceID() == targetId_) continue;
        const Vector3 v = Flat(s.position) - from;
        const float along = Vector3::Dot(v, direction);
        const float radius = s.animal->attackRange + 0.25f;
        if (along <= 0 || along > ahead + radius) continue;
        if ((v - direction * along).magnitude() < radius && along < nearestAlong) {
            nearestAlong = along;
            standing = {Flat(s.position), radius - kClearance};
            nearest = &standing;
        }
    }
    if (!nearest) return direction;
    const Vector3 v = nearest->centre - from;
    const float d = v.magnitude();
    const float r = nearest->radius + kClearance;
    const float past = (d > r ? std::asin(r / d) : Mathf::PI / 2) * Mathf::Rad2Deg + 5;
    const float sign = Vector3::Cross(direction, v).y > 0 ? -1.0f : 1.0f;
    return Quaternion::Euler(0, sign * past, 0) * v.normalized();
}

void Bot::Step(float dt)
{
    // A press lasts one frame, as a click does.
    Release();
    sinceCast_ += dt;
    sinceBite_ += dt;

    if (GameObject* play = Console::FindObject("/Canvas/InstructionsPanel/PlayBtn"); play && play->activeInHierarchy()) {
        Tap(*play, "Play");
        return;
    }
    if (GameObject* guide = Console::FindObject("/Canvas/GuidePanel"); guide && guide->activeInHierarchy()) {
        for (Transform* hint : guide->transform().children()) {
            Transform* close = hint->Find("CloseBtn");
            if (hint->gameObject().activeInHierarchy() && close && close->gameObject().activeInHierarchy()) {
                Tap(close->gameObject(), "the hint away");
                return;
            }
        }
    }

    GameObject* snake = GameObject::FindWithTag("Player");
    if (!snake) return;
    if (obstacles_.empty()) FindObstacles();
    const Vector3 at = snake->transform().position();
    const Vector3 forward = snake->transform().forward();
    Look(dt, at, forward);
    const int32_t alive = static_cast<int32_t>(seen_.size());
    if (knownAlive_ >= 0 && alive < knownAlive_) {
        kills_ += knownAlive_ - alive;
        notes_.push_back(Cat("an animal falls; ", alive, " left"));
    }
    knownAlive_ = alive;
    const int32_t coinsLeft = static_cast<int32_t>(GameObject::FindObjectsOfType<CollectCoins>().size());
    if (coinsLeft_ >= 0 && coinsLeft < coinsLeft_) {
        coins_ += coinsLeft_ - coinsLeft;
        notes_.push_back(Cat("picks up a coin"));
    }
    coinsLeft_ = coinsLeft;

    const Seen* target = ChooseTarget();
    if (!target) {
        input_.FeedAxis("Horizontal", 0);
        input_.FeedAxis("Vertical", 0);
        return;
    }
    targetId_ = target->object->GetInstanceID();
    const bool ready = SpecialReady();

    if (ready && sinceCast_ >= tuning_.castLock) {
        if (const Seen* aim = GameAim(at, forward); aim && ShotLands(*aim, at)) {
            input_.FeedMouseButton(kCast, true);
            pressed_[kCast] = true;
            sinceCast_ = 0;
            ++casts_;
            notes_.push_back(Cat("casts at the ", aim->object->name, ", ", static_cast<int>(aim->distance), " m away"));
            input_.FeedAxis("Horizontal", 0);
            input_.FeedAxis("Vertical", 0);
            return;
        }
    }

    // More than one biter close while the special attack recharges: run
    // rather than trade blows.
    int32_t close = 0;
    for (const Seen& s : seen_) {
        if (s.hitsBack && s.distance < s.animal->attackRange + 2.5f) ++close;
    }
    if (!ready && close >= 2) fleeing_ = true;
    if (ready || close == 0) fleeing_ = false;

    bool charging = false;  // into the reach of one that stands, for a single bite
    const Vector3 to = Flat(target->position - at);
    Vector3 direction = to.normalized();
    float push = 1;
    bool sprint = target->distance > tuning_.sprintBeyond;
    if (fleeing_) {
        direction = FleeDirection(at);
        sprint = true;
    } else if (target->hitsBack) {
        // Stand just outside its reach: a hunter comes to the snake. One that
        // stands its ground keeps counting while the snake is inside its
        // reach, so the snake bites it from just beyond, or only casts.
        const float range = target->animal->attackRange;
        // A hunter showing its flank may stop beyond a bite: then the snake
        // steps in, since leaving its reach again restarts its count.
        float hold = Mathf::Min(range + 0.08f, target->reach - 0.1f);
        if (!target->hunts) {
            // Out of reach from where it looks, it gets one bite from inside
            // its reach; hurt, it turns to face the snake, and its head is
            // then within a bite from beyond.
            if (target->reach > range + 0.1f) {
                hold = range + 0.07f;
            } else if (target->inReach < 0.05f) {
                hold = target->reach - 0.3f;
                charging = true;
            } else {
                hold = range + 1.5f;
                if (target->distance < range + 1) {
                    direction = -direction;
                    hold = 0;
                }
            }
        }
        if (charging || hold == 0) {
            push = 1;
        } else if (target->distance > hold + 0.02f) {
            push = Mathf::Clamp((target->distance - hold) / 2, 0.12f, 1.0f);
        } else {
            push = target->angle > 15 ? 0.12f : 0.0f;
        }
        sprint = charging || target->distance < hold + 1.5f || target->distance > hold + 4;
    } else {
        push = target->distance > 1.2f ? 1.0f : 0.2f;
        if (GameObject* coin = CoinOnTheWay(at, *target)) direction = Flat(coin->transform().position() - at).normalized();
    }

    if (!fleeing_ || obstacles_.empty()) direction = Around(at, direction, Mathf::Min(target->distance, 4.0f));
    if (fleeing_) direction = Around(at, direction, 3);

    // An animal about to strike: a short step out of its reach restarts its count.
    if (flinchFor_ <= 0) {
        Vector3 from;
        for (const Seen& s : seen_) {
            // Within an animal's reach it strikes after a while: a hunter
            // after flinchAfter each time, one that stands after its total
            // time, which the first bite has used up.
            const bool within = s.hitsBack && s.distance <= s.animal->attackRange + 0.05f;
            if (within && (s.hunts ? s.inReach >= tuning_.flinchAfter : s.inReach >= 0.3f))
                from += Flat(at - s.position).normalized();
        }
        if (from.sqrMagnitude() > 0) {
            flinchFor_ = tuning_.flinchFor;
            flinchFrom_ = from.normalized();
        }
    }
    if (flinchFor_ > 0) {
        flinchFor_ -= dt;
        direction = flinchFrom_;
        push = 1;
        sprint = true;
    }

    // Pushing without moving: stuck on a tree or a rock. Slip sideways.
    if (push >= 0.5f && !fleeing_) {
        stuckFor_ = Flat(at - lastAt_).magnitude() < 0.4f * dt ? stuckFor_ + dt : 0.0f;
        if (stuckFor_ > 0.5f) {
            sidestepFor_ = 0.8f;
            sidestepSign_ = -sidestepSign_;
            stuckFor_ = 0;
        }
    }
    lastAt_ = at;
    if (sidestepFor_ > 0) {
        sidestepFor_ -= dt;
        direction = Quaternion::Euler(0, 70 * sidestepSign_, 0) * direction;
        push = 1;
    }
    if (push > 0) {
        Steer(direction, push, sprint);
    } else {
        input_.FeedAxis("Horizontal", 0);
        input_.FeedAxis("Vertical", 0);
        if (sprinting_) Steer(direction, 0, false);
    }

    // Bite what is in front of the head and within reach, once per bite.
    if (sinceBite_ >= tuning_.biteEvery) {
        for (const Seen& s : seen_) {
            // Charging, the bite goes early: its damage comes a moment after the press.
            const bool early = charging && &s == target && s.distance <= s.animal->attackRange + 0.35f;
            if ((s.distance <= s.reach || early) && s.angle <= 28) {
                input_.FeedMouseButton(kBite, true);
                pressed_[kBite] = true;
                sinceBite_ = 0;
                if (bites_++ == 0 || bites_ % 10 == 0) notes_.push_back(Cat("bites the ", s.object->name));
                break;
            }
        }
    }
}

std::vector<std::string> Bot::TakeNotes()
{
    std::vector<std::string> out;
    out.swap(notes_);
    return out;
}

void Bot::AddCommand(Console& console)
{
    console.Add({"bot", 2, "bot WORLD LEVEL", [](Console& c, const Console::Line& w) {
                     const std::string world = Console::Unquote(w[1]);
                     const int level = Console::ParseInt(w[2]);
                     if (world != "Forest" && world != "Snow" && world != "Story")
                         throw Console::Error{"no world '" + world + "': Forest, Snow or Story"};
                     if (level < 1 || level > 10) throw Console::Error{"levels go from 1 to 10"};

                     // Launched as the menu launches a level: the carrier goes with it.
                     CurrentPlayerData* carrier = CurrentPlayerData::instance.get();
                     if (!carrier) {
                         GameObject& holder = GameObject::Create("PlayerData");
                         carrier = &holder.AddComponent<CurrentPlayerData>();
                         PlayerGameSettings settings;
                         settings.Init();
                         carrier->SetPlayerSettings(settings);
                     }
                     DontDestroyOnLoad(carrier->gameObject());
                     PlayerGameSettings settings = carrier->GetPlayerSettings();
                     settings.inputDevice = SnakeController::InputDevice::MouseKeyboard;
                     carrier->SetPlayerSettings(settings);
                     const MenuSelections picked = carrier->GetSelections();
                     carrier->SetSelections(picked.snakeNo > 0 ? picked.snakeNo : 1, nullptr, 1, level, world);
                     SceneManager::LoadScene(1);
                     c.Frames(1);

                     Bot bot(c.engine().input());
                     bot.setArena(Cat("/Worlds/", world, "/Level", level));
                     Debug::Log(Cat("Bot: plays ", world, " level ", level));
                     const int limit = static_cast<int>(400 / c.step());
                     int frame = 0;
                     for (; frame < limit; ++frame) {
                         if (Shown("/Canvas/CompletePanel") || Shown("/Canvas/FailPanel")) break;
                         bot.Step(c.step());
                         for (const std::string& note : bot.TakeNotes())
                             Debug::Log("Bot: " + note);
                         c.Frames(1);
                     }
                     bot.Release();
                     const float seconds = static_cast<float>(frame) * c.step();
                     if (Shown("/Canvas/CompletePanel")) {
                         Debug::Log(Cat("Bot: won ", world, " level ", level, " after ", static_cast<int>(seconds),
                                        " s: ", bot.kills(), " kills, ", bot.bites(), " bites, ", bot.casts(),
                                        " casts, ", TextOf("/Canvas/CompletePanel/CoinsAmount"), " coins"));
                         c.Answer("won");
                     } else {
                         GameObject* snake = GameObject::FindWithTag("Player");
                         const SnakeController* player = snake ? snake->GetComponent<SnakeController>() : nullptr;
                         const char* why = player && player->dead() ? "the snake was killed" : "time ran out";
                         Debug::Log(Cat("Bot: did not win ", world, " level ", level, " after ",
                                        static_cast<int>(seconds), " s: ", bot.kills(), " kills, ", why));
                         c.Answer(Shown("/Canvas/FailPanel") ? "lost" : "unfinished");
                     }
                 }});
}

}  // namespace sq
