#include "platform/cameras/BlendListCamera.h"

#include <cmath>

#include "platform/core/GameObject.h"
#include "platform/reflect/TypeInfo.h"

namespace sq {

void CameraInstruction::Reflect(Reflector& r)
{
    r.Field("camera", &CameraInstruction::camera);
    r.Field("hold", &CameraInstruction::hold);
    r.Field("blend", &CameraInstruction::blend);
}

void BlendListCamera::Reflect(Reflector& r)
{
    r.Base<VirtualCameraBase>();
    r.Field("instructions", &BlendListCamera::instructions);
    r.Field("loop", &BlendListCamera::loop);
}

std::vector<CameraInstruction> BlendListCamera::Steps() const
{
    // Every instruction of a child keeps its place in the timeline, live or
    // not: a child switched off mid-list must not shift the steps after it.
    std::vector<CameraInstruction> steps;
    for (const CameraInstruction& i : instructions) {
        VirtualCameraBase* c = i.camera.get();
        if (c && c->parentCamera() == this) steps.push_back(i);
    }
    if (!instructions.empty()) return steps;
    for (const auto* c : gameObject().GetComponentsInChildren<VirtualCameraBase>()) {
        if (c == this || c->parentCamera() != this) continue;
        CameraInstruction step;
        step.camera = const_cast<VirtualCameraBase*>(c);
        step.hold = 0;
        step.blend.style = BlendStyle::Cut;
        steps.push_back(step);
    }
    return steps;
}

void BlendListCamera::OnTransitionFromCamera(VirtualCameraBase*)
{
    elapsed_ = 0;
    current_ = -1;
    looped_ = false;
}

VirtualCameraBase* BlendListCamera::liveChild() const
{
    const auto steps = Steps();
    if (current_ < 0 || current_ >= static_cast<int>(steps.size())) return nullptr;
    return steps[static_cast<size_t>(current_)].camera.get();
}

namespace {

bool Live(const CameraInstruction& step)
{
    const VirtualCameraBase* c = step.camera.get();
    return c && c->isActiveAndEnabled();
}

// The live step at or before `index`, else the first live one after it; -1 for none.
int LiveAtOrBefore(const std::vector<CameraInstruction>& steps, int index)
{
    for (int i = index; i >= 0; --i) {
        if (Live(steps[static_cast<size_t>(i)])) return i;
    }
    for (int i = index + 1; i < static_cast<int>(steps.size()); ++i) {
        if (Live(steps[static_cast<size_t>(i)])) return i;
    }
    return -1;
}

}  // namespace

void BlendListCamera::UpdateCameraState(float dt)
{
    const std::vector<CameraInstruction> steps = Steps();
    if (LiveAtOrBefore(steps, 0) < 0) {
        current_ = -1;
        Publish(OwnState());
        return;
    }
    elapsed_ += dt;
    // Each instruction lasts its blend plus its hold; the last one lasts for
    // ever unless the list loops.
    float total = 0;
    for (const auto& s : steps)
        total += (s.blend.IsCut() ? 0 : s.blend.time) + s.hold;
    if (loop && total > 0 && elapsed_ >= total) {
        elapsed_ = std::fmod(elapsed_, total);
        looped_ = true;
    }
    size_t index = 0;
    float into = elapsed_;
    for (; index + 1 < steps.size(); ++index) {
        const float length = (steps[index].blend.IsCut() ? 0 : steps[index].blend.time) + steps[index].hold;
        if (into < length) break;
        into -= length;
    }
    for (const auto& s : steps) {
        if (Live(s)) s.camera->UpdateCameraState(dt);
    }

    // The step of a switched-off child holds the live view before it.
    const int shown = LiveAtOrBefore(steps, static_cast<int>(index));
    current_ = shown;
    const CameraInstruction& now = steps[static_cast<size_t>(shown)];
    CameraState state = now.camera->state();
    // The first instruction cuts in (the brain blended to the list itself);
    // later ones blend from the live one before.
    const bool first = index == 0 && !looped_;
    if (shown == static_cast<int>(index) && !first && !now.blend.IsCut() && into < now.blend.time) {
        const int wrapped = index == 0 ? static_cast<int>(steps.size()) - 1 : static_cast<int>(index) - 1;
        const int before = LiveAtOrBefore(steps, wrapped);
        if (before >= 0 && before != shown)
            state = CameraState::Lerp(steps[static_cast<size_t>(before)].camera->state(), state,
                                      now.blend.Progress(into));
    }
    Publish(state);
}

}  // namespace sq
