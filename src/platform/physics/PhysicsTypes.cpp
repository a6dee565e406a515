/*
 * Enters the physics component types, from Collider and its various shapes to the body and the
 * joint, into the TypeRegistry in one call.
 */
#include "platform/physics/PhysicsTypes.h"

#include "platform/physics/BoxCollider.h"
#include "platform/physics/CapsuleCollider.h"
#include "platform/physics/CharacterController.h"
#include "platform/physics/CharacterJoint.h"
#include "platform/physics/MeshCollider.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/SphereCollider.h"
#include "platform/physics/TerrainCollider.h"
#include "platform/reflect/TypeInfo.h"

namespace sq {

// Each type is named by hand as a template argument, so a new one needs its own line here and its
// header above.
void RegisterPhysicsTypes()
{
    TypeRegistry::Register<Collider>();
    TypeRegistry::Register<BoxCollider>();
    TypeRegistry::Register<SphereCollider>();
    TypeRegistry::Register<CapsuleCollider>();
    TypeRegistry::Register<MeshCollider>();
    TypeRegistry::Register<TerrainCollider>();
    TypeRegistry::Register<CharacterController>();
    TypeRegistry::Register<Rigidbody>();
    TypeRegistry::Register<CharacterJoint>();
}

}  // namespace sq
