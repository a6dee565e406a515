#pragma once

#include "platform/cameras/Camera.h"
#include "platform/cameras/CameraTypes.h"
#include "platform/core/GameObject.h"
#include "platform/reflect/EngineTypes.h"
#include "platform/render/RenderSystem.h"
#include "platform/render/RenderTypes.h"

namespace sq {

// The renderer tests' view: a 1280x720 main camera at the origin looking
// down +z, 60 degrees high, on the running engine's render system.
inline void OpenTestView()
{
    RegisterEngineTypes();
    RegisterCameraTypes();
    RegisterRenderTypes();
    GameObject& cam = GameObject::Create("Main Camera");
    cam.tag = "MainCamera";
    cam.AddComponent<Camera>();
    RenderSystem::Get().SetTargetSize(1280, 720);
}

}  // namespace sq
