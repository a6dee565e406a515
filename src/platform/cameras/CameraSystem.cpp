/*
 * Holds the lists of enabled cameras, virtual cameras and brains, and updates the brains in the
 * late part of the frame. The lists hold bare pointers and own nothing, so a component must
 * unregister before it goes away. During their update the brains call back into HighestPriority to
 * learn which virtual camera to follow.
 */
#include "platform/cameras/CameraSystem.h"

#include <algorithm>

#include "platform/cameras/Camera.h"
#include "platform/cameras/CameraBrain.h"
#include "platform/cameras/VirtualCameraBase.h"
#include "platform/core/Engine.h"

namespace sq {

CameraSystem& CameraSystem::current()
{
    return Engine::current().SubsystemOf<CameraSystem>(SubsystemSlot::Cameras);
}

CameraSystem* CameraSystem::currentOrNull()
{
    Engine* e = Engine::currentOrNull();
    return e ? static_cast<CameraSystem*>(e->subsystem(SubsystemSlot::Cameras)) : nullptr;
}

void CameraSystem::LateFrame(float unscaledDt)
{
    // An update may add or remove brains, so the loop walks a copy and looks each one up in the
    // real list first; a removed brain is not touched.
    const std::vector<CameraBrain*> brains = brains_;
    for (CameraBrain* b : brains) {
        if (std::find(brains_.begin(), brains_.end(), b) != brains_.end()) b->UpdateBrain(unscaledDt);
    }
}

VirtualCameraBase* CameraSystem::HighestPriority() const
{
    VirtualCameraBase* best = nullptr;
    for (VirtualCameraBase* c : virtualCameras_) {
        if (c->parentCamera()) continue;
        // Of two cameras at priority 10 with stamps 3 and 7, the one stamped 7 wins.
        if (!best || c->priority > best->priority ||
            (c->priority == best->priority && c->activationStamp() > best->activationStamp()))
            best = c;
    }
    return best;
}

uint64_t CameraSystem::Register(VirtualCameraBase& c)
{
    if (std::find(virtualCameras_.begin(), virtualCameras_.end(), &c) == virtualCameras_.end())
        virtualCameras_.push_back(&c);
    // Registering twice adds no second entry but still gives a new, higher stamp. The first stamp
    // is 1.
    return ++nextStamp_;
}

void CameraSystem::Unregister(VirtualCameraBase& c)
{
    std::erase(virtualCameras_, &c);
}

void CameraSystem::Register(Camera& c)
{
    if (std::find(cameras_.begin(), cameras_.end(), &c) == cameras_.end()) cameras_.push_back(&c);
}

void CameraSystem::Unregister(Camera& c)
{
    std::erase(cameras_, &c);
}

void CameraSystem::Register(CameraBrain& b)
{
    if (std::find(brains_.begin(), brains_.end(), &b) == brains_.end()) brains_.push_back(&b);
}

void CameraSystem::Unregister(CameraBrain& b)
{
    std::erase(brains_, &b);
}

}  // namespace sq
