#pragma once

#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Quaternion.h"
#include "platform/core/Transform.h"
#include "platform/core/Vector3.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/CapsuleCollider.h"
#include "platform/physics/CharacterController.h"
#include "platform/physics/Collision.h"
#include "platform/physics/ControllerColliderHit.h"
#include "platform/physics/PhysicsTypes.h"
#include "platform/physics/Rigidbody.h"

namespace sq::testkit {

constexpr float kFrame = 1.0f / 60;

// Writes what the physics told its object, as "enter Coin", "stay Coin", ...
class Recorder : public Component {
public:
    std::vector<std::string> log;
    std::vector<ControllerColliderHit> hits;
    std::vector<Collision> collisions;

    void OnTriggerEnter(Collider& other) override { log.push_back("enter " + other.gameObject().name); }
    void OnTriggerStay(Collider& other) override { log.push_back("stay " + other.gameObject().name); }
    void OnTriggerExit(Collider& other) override { log.push_back("exit " + other.gameObject().name); }
    void OnCollisionEnter(Collision& c) override { collisions.push_back(c); }
    void OnControllerColliderHit(ControllerColliderHit& hit) override { hits.push_back(hit); }

    // The log with each run of equal lines squeezed to one: "enter A", "stay A", "exit A".
    std::vector<std::string> Phases() const
    {
        std::vector<std::string> out;
        for (const auto& line : log) {
            if (out.empty() || out.back() != line) out.push_back(line);
        }
        return out;
    }
};

inline GameObject& MakeBox(const std::string& name, Vector3 position, Vector3 size,
                           Quaternion rotation = Quaternion::identity(), Transform* parent = nullptr)
{
    GameObject& go = GameObject::Create(name, parent);
    go.transform().SetPositionAndRotation(position, rotation);
    go.AddComponent<BoxCollider>().size = size;
    return go;
}

// A dynamic arm 2 m long along +X, 0.1 m thick, with its middle at `middle`.
inline Rigidbody& MakeArm(Vector3 middle)
{
    GameObject& arm = GameObject::Create("Arm");
    arm.transform().setPosition(middle);
    auto& bone = arm.AddComponent<CapsuleCollider>();
    bone.direction = 0;
    bone.height = 2;
    bone.radius = 0.1f;
    return arm.AddComponent<Rigidbody>();
}

// A standard upright capsule of height 2 and radius 0.5 standing with its
// centre at `centre`.
inline CharacterController& MakeWalker(const std::string& name, Vector3 centre)
{
    GameObject& go = GameObject::Create(name);
    go.transform().setPosition(centre);
    return go.AddComponent<CharacterController>();
}

inline void Frames(Engine& engine, int count)
{
    for (int i = 0; i < count; ++i)
        engine.Frame(kFrame);
}

}  // namespace sq::testkit
