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
