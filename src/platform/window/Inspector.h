#pragma once

#include <memory>
#include <string>

namespace sq {

class Engine;

// The live inspector of development builds (F1 in the window): the loaded
// scenes' object tree, the selected object's components with every
// reflected field editable, where the last frame's time went step by step,
// and the log. Drawn over the game with Dear ImGui after the frame; while it
// holds the mouse or the keyboard the game does not get them. Only the
// window app makes one: headless runs never touch it.
class Inspector {
public:
    // Null, with the reason, where the window's GL context cannot host it.
    static std::unique_ptr<Inspector> Create(void* sdlWindow, void* glContext, bool gles, std::string* why);
    ~Inspector();
    Inspector(const Inspector&) = delete;
    Inspector& operator=(const Inspector&) = delete;

    // Takes one SDL event; true when the inspector used it and the game must not.
    bool HandleEvent(const void* sdlEvent);
    bool shown() const { return shown_; }
    void SetShown(bool on) { shown_ = on; }
    // Builds and draws the inspector over the finished frame (nothing while hidden).
    void Draw(Engine& engine);

private:
    Inspector();
    struct State;
    std::unique_ptr<State> s_;
    bool shown_ = false;
};

}  // namespace sq
