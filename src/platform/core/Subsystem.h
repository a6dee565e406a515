#pragma once

namespace sq {

// An engine module that takes part in the frame (physics, navigation,
// animation, particles, audio, user interface, cameras, rendering, services).
// The frame calls each slot at its one fixed point; see Engine::Frame.
class Subsystem {
public:
    virtual ~Subsystem() = default;
    virtual void BeginFrame() {}                                 // before input: hand-offs from other threads
    virtual void RouteInput() {}                                 // after input: pointer events to handlers
    virtual void FixedStep(float /*dt*/) {}                      // simulation step and its callbacks
    virtual void Advance(float /*dt*/, float /*unscaledDt*/) {}  // after sequences
    virtual void LateFrame(float /*unscaledDt*/) {}              // after LateUpdate: cameras, drawing, mixing
    virtual void SceneUnloaded() {}
    // A teardown (a destroy, a scene unload) has run every OnDisable and
    // OnDestroy of the objects it takes, which are marked dying but not yet
    // freed: news held back during the walk can go out now.
    virtual void AfterTeardown() {}
    // Work a freshly loaded scene needs before it plays (the navigation
    // bake), done as part of the load: in the frame the scene arrives, after
    // its objects are awake, enabled and started (what a Start switches on
    // belongs to the scene), before its first Update; so it never costs a
    // frame of play. Called again while it returns less than 1; what it
    // returns (0..1) is how far it has got. An asynchronous load is done once
    // every module's work is.
    virtual float LoadWork() { return 1; }
};

enum class SubsystemSlot {
    Services,
    UserInterface,
    Physics,
    Animation,
    Navigation,
    Particles,
    Cameras,
    Render,
    Audio,
    Count
};

}  // namespace sq
