/*
 * Enters the camera records and components in the type registry. Component::type() searches that
 * registry by C++ type, and a component it cannot find there gets a stand-by type with no fields
 * or operations. VirtualCameraBase is not listed because it is abstract; VirtualCamera and
 * FreeLookCamera bring in its fields through their own Reflect.
 */
#include "platform/cameras/CameraTypes.h"

#include "platform/cameras/AxisState.h"
#include "platform/cameras/BlendListCamera.h"
#include "platform/cameras/Camera.h"
#include "platform/cameras/CameraBlendDefinition.h"
#include "platform/cameras/CameraBrain.h"
#include "platform/cameras/CameraInstruction.h"
#include "platform/cameras/FreeLookCamera.h"
#include "platform/cameras/LensSettings.h"
#include "platform/cameras/VirtualCamera.h"
#include "platform/reflect/TypeInfo.h"

namespace sq {

void RegisterCameraTypes()
{
    TypeRegistry::Register<LensSettings>();
    TypeRegistry::Register<CameraBlendDefinition>();
    TypeRegistry::Register<AxisState>();
    TypeRegistry::Register<Orbit>();
    TypeRegistry::Register<CameraInstruction>();
    TypeRegistry::Register<Camera>();
    TypeRegistry::Register<CameraBrain>();
    TypeRegistry::Register<VirtualCamera>();
    TypeRegistry::Register<FreeLookCamera>();
    TypeRegistry::Register<BlendListCamera>();
}

}  // namespace sq
