#include "app/Bot.h"

#include <cmath>

#include "app/Console.h"
#include "enemies/AnimalAI.h"
#include "platform/cameras/Camera.h"
#include "platform/core/Debug.h"
#include "platform/core/Engine.h"
#include "platform/core/Format.h"
#include "platform/core/GameObject.h"
#include "platform/core/Mathf.h"
#include "platform/core/SceneManager.h"
#include "platform/core/Transform.h"
#include "platform/input/Input.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/Text.h"
#include "records/CurrentPlayerData.h"
#include "records/PlayerGameSettings.h"
#include "snake/SnakeController.h"

namespace sq {

namespace {

constexpr int kBite = 0;  // left mouse button
constexpr int kCast = 1;  // right mouse button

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

// The animals still standing, nearest first is left to the caller.
std::vector<GameObject*> LiveAnimals()
{
    std::vector<GameObject*> out;
    for (GameObject* go : GameObject::FindGameObjectsWithTag("Enemy")) {
        const AnimalAI* animal = go->GetComponent<AnimalAI>();
        if (animal && !animal->isDead()) out.push_back(go);
    }
    return out;
}

}  // namespace

Bot::Bot(InputState& input) : Bot(input, Tuning{}) {}

Bot::Bot(InputState& input, Tuning tuning) : input_(input), tuning_(tuning) {}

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

void Bot::Step(float dt)
{
    // A press lasts one frame, as a click does; the next press waits a frame
    // so that the game sees the button go down again.
    const bool bitLast = pressed_[kBite];
    Release();
    sinceCast_ += dt;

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
    const std::vector<GameObject*> animals = LiveAnimals();
    if (knownAlive_ >= 0 && static_cast<int32_t>(animals.size()) < knownAlive_) {
        kills_ += knownAlive_ - static_cast<int32_t>(animals.size());
        notes_.push_back(Cat("an animal falls; ", animals.size(), " left"));
    }
    knownAlive_ = static_cast<int32_t>(animals.size());

    if (!snake || animals.empty()) {
        input_.FeedAxis("Horizontal", 0);
        input_.FeedAxis("Vertical", 0);
        return;
    }
    const Vector3 at = snake->transform().position();
    GameObject* target = nullptr;
    float nearest = Mathf::Infinity;
    for (GameObject* a : animals) {
        Vector3 d = a->transform().position() - at;
        d.y = 0;
        const float dist = d.magnitude();
        if (dist < nearest) {
            nearest = dist;
            target = a;
        }
    }

    // The axes are read relative to the camera, as a player reads the screen.
    const Camera* camera = Camera::main();
    const float cameraYaw = camera ? camera->transform().eulerAngles().y : 0.0f;
    Vector3 d = target->transform().position() - at;
    const float heading = std::atan2(d.x, d.z) * Mathf::Rad2Deg - cameraYaw;
    const float push = nearest > tuning_.biteRange * 0.6f ? 1.0f : 0.25f;
    input_.FeedAxis("Horizontal", std::sin(heading * Mathf::Deg2Rad) * push);
    input_.FeedAxis("Vertical", std::cos(heading * Mathf::Deg2Rad) * push);

    const bool wantSprint = nearest > tuning_.sprintBeyond;
    if (wantSprint != sprinting_) {
        input_.FeedKey(KeyCode::LeftShift, true);
        shiftPressed_ = true;
        sprinting_ = wantSprint;
    }
    // A ready fireball outhits a string of bites, even at close quarters where
    // the snake is being bitten back.
    if (nearest <= tuning_.castRange && sinceCast_ >= tuning_.castEvery) {
        input_.FeedMouseButton(kCast, true);
        pressed_[kCast] = true;
        sinceCast_ = 0;
        ++casts_;
        notes_.push_back(Cat("casts at the ", target->name, ", ", static_cast<int>(nearest), " m away"));
    } else if (nearest <= tuning_.biteRange && !bitLast) {
        input_.FeedMouseButton(kBite, true);
        pressed_[kBite] = true;
        if (bites_++ == 0 || bites_ % 10 == 0) notes_.push_back(Cat("bites the ", target->name));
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
                         Debug::Log(Cat("Bot: did not win ", world, " level ", level, " after ",
                                        static_cast<int>(seconds), " s: ", bot.kills(), " kills"));
                         c.Answer(Shown("/Canvas/FailPanel") ? "lost" : "unfinished");
                     }
                 }});
}

}  // namespace sq
