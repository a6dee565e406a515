#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace sq {

class Console;
class GameObject;
class InputState;

// A player made of code, for testing levels: each frame it looks at the
// level (where the snake, the live animals and the panels are) and answers
// only with what a player has: the "Horizontal" and "Vertical" axes, the
// sprint key, the mouse buttons and taps on visible buttons. It never calls
// a game operation, so a level it wins is a level a person can win.
class Bot {
public:
    struct Tuning {
        float biteRange = 2.4f;   // m from the snake to an animal to bite
        float castRange = 16.0f;  // m within which the special attack is worth casting
        float castEvery = 2.5f;   // s between special attacks
        float sprintBeyond = 7.0f;  // m: farther than this, run
    };

    explicit Bot(InputState& input);
    Bot(InputState& input, Tuning tuning);

    // Sets this frame's input; `dt` is the frame's real seconds.
    void Step(float dt);
    // What the bot did since the last call, in a player's words.
    std::vector<std::string> TakeNotes();

    int32_t bites() const { return bites_; }
    int32_t casts() const { return casts_; }
    int32_t kills() const { return kills_; }

    // `bot WORLD LEVEL`: launches the level as the menu would and plays it to its end.
    static void AddCommand(Console& console);

private:
    void Tap(GameObject& control, const char* what);
    void Release();

    InputState& input_;
    Tuning tuning_;
    std::vector<std::string> notes_;
    int32_t bites_ = 0;
    int32_t casts_ = 0;
    int32_t kills_ = 0;
    int32_t knownAlive_ = -1;
    float sinceCast_ = 100;
    bool sprinting_ = false;
    bool pressed_[2] = {false, false};
    bool shiftPressed_ = false;
};

}  // namespace sq
