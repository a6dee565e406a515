#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/core/Vector3.h"

namespace sq {

class AnimalAI;
class Console;
class GameObject;
class InputState;

// A player made of code, for testing levels: each frame it looks at the
// level (where the snake, the live animals, the coins and the panels are,
// what the HUD's special-attack button and clock show, which species bite
// back) and answers only with what a player has: the "Horizontal" and
// "Vertical" axes, the sprint key, the mouse buttons and taps on visible
// buttons. It never calls a game operation, so a level it wins is a level a
// person can win.
//
// How it plays: it takes the animals one at a time, the one hunting it
// first; it casts only when the HUD shows the special attack refilled and
// the shot would land on the animal the game aims at (the farthest one
// ahead); it bites only an animal in front of its head and within reach; it
// lets an animal that bites back come to it, and steps out of its reach for
// a moment before it has stood there long enough to strike (an animal
// strikes only after a while within reach, so a step out starts its count
// again); while the special attack recharges it stays out of a hunter's
// sight or, with more than one biter close, sprints away until it is ready.
class Bot {
public:
    struct Tuning {
        float biteReach = 1.35f;    // m from the snake to the far side of its bite volume
        float castRange = 22.0f;    // m within which the special attack is worth casting
        float castMinimum = 1.75f;  // m: nearer than this a fireball starts inside the animal
        float sprintBeyond = 7.0f;  // m: farther than this, run
        float biteEvery = 1.0f;     // s of one bite with its recovery
        float castLock = 1.3f;      // s the snake stands still while casting
        float flinchAfter = 0.2f;   // s an animal may stand within its reach before the bot steps out
        float flinchFor = 0.06f;    // s of the step out
    };

    explicit Bot(InputState& input);
    Bot(InputState& input, Tuning tuning);

    // Sets this frame's input; `dt` is the frame's real seconds.
    void Step(float dt);
    // What the bot did since the last call, in a player's words.
    std::vector<std::string> TakeNotes();
    // The level being played: a fleeing bot circles its middle, and every
    // move goes round its crates and the props that block.
    void setArena(const std::string& path) { arena_ = path; }

    int32_t bites() const { return bites_; }
    int32_t casts() const { return casts_; }
    int32_t kills() const { return kills_; }
    int32_t coins() const { return coins_; }

    // `bot WORLD LEVEL`: launches the level as the menu would and plays it to its end.
    static void AddCommand(Console& console);

private:
    // One animal as the bot sees it this frame.
    struct Seen {
        GameObject* object = nullptr;
        const AnimalAI* animal = nullptr;
        Vector3 position;
        Vector3 velocity;  // m/s, from the last frame's position
        float distance = 0;  // m, on the ground
        float angle = 0;     // degrees between the snake's heading and the animal
        float reach = 0;     // m within which a bite lands on it
        bool hitsBack = false;
        bool hunts = false;  // follows the snake once it sees it
        bool hunting = false;  // sees the snake now and comes for it
        float inReach = 0;     // s it has stood within its own attack range of the snake
    };
    struct Obstacle {
        Vector3 centre;  // on the ground
        float radius = 0;  // m
    };
    struct Track {
        int32_t id = 0;
        Vector3 position;
        float inReach = 0;
    };

    void Tap(GameObject& control, const char* what);
    void Release();
    void Look(float dt, Vector3 at, Vector3 forward);
    const Seen* ChooseTarget() const;
    const Seen* GameAim(Vector3 at, Vector3 forward) const;
    bool ShotLands(const Seen& aim, Vector3 at) const;
    bool SpecialReady() const;
    void Steer(Vector3 direction, float push, bool sprint);
    Vector3 FleeDirection(Vector3 at) const;
    GameObject* CoinOnTheWay(Vector3 at, const Seen& target) const;
    void FindObstacles();
    Vector3 Around(Vector3 at, Vector3 direction, float ahead) const;

    InputState& input_;
    Tuning tuning_;
    std::vector<std::string> notes_;
    std::vector<Seen> seen_;
    std::vector<Track> tracks_;
    std::vector<Obstacle> obstacles_;
    std::string arena_;
    Vector3 centre_;
    int32_t bites_ = 0;
    int32_t casts_ = 0;
    int32_t kills_ = 0;
    int32_t coins_ = 0;
    int32_t knownAlive_ = -1;
    int32_t targetId_ = 0;
    int32_t coinsLeft_ = -1;
    float sinceCast_ = 100;
    float sinceBite_ = 100;
    float stuckFor_ = 0;
    float sidestepFor_ = 0;
    float sidestepSign_ = 1;
    float flinchFor_ = 0;
    Vector3 flinchFrom_;
    Vector3 lastAt_;
    bool fleeing_ = false;
    bool sprinting_ = false;
    bool pressed_[2] = {false, false};
    bool shiftPressed_ = false;
};

}  // namespace sq
