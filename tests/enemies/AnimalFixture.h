/*
 * Gives the animal tests a small live scene and the means to step and observe it. The engine
 * exists before SetUp runs, which then lays the ground and places the snake. A test builds its
 * animals on top of that, lets frames pass, and reads the result from the components or from the
 * messages gathered in the log. Animals are wired completely before they wake, so a test changes
 * their starting values through the tuning callback and everything later directly on the returned
 * reference.
 */
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "enemies/AnimalAI.h"
#include "enemies/Ragdoll.h"
#include "gameplay/GameManager.h"
#include "platform/animation/Animator.h"
#include "platform/core/Assets.h"
#include "platform/core/Debug.h"
#include "platform/core/Sprite.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Random.h"
#include "platform/core/Time.h"
#include "platform/core/Transform.h"
#include "platform/navigation/NavMeshAgent.h"
#include "platform/navigation/NavMeshSource.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/CharacterJoint.h"
#include "platform/physics/Rigidbody.h"
#include "platform/ui/Image.h"
#include "platform/ui/MinimapMarker.h"
#include "snake/SnakeController.h"

namespace sq {

// A 40 x 40 m floor (top at y = 0) that carries the navigation mesh, the
// snake, and animals built as the level's prefabs build them, stepped at 60
// frames per second.
class AnimalTest : public ::testing::Test {
protected:
    static constexpr float kStep = 1.0f / 60;

    static std::string AssetsDir()
    {
        // getenv gives null when the variable is unset, and a std::string must not be built from
        // null; the fallback is relative to the working directory.
        const char* dir = std::getenv("SQ_ASSETS");
        return dir ? dir : "assets";
    }

    void SetUp() override
    {
        Time::timeScale = 1;
        // A fixed seed makes the random picks repeat from run to run.
        Random::InitState(7);
        GameObject& ground = GameObject::Create("Ground");
        // The box is 1 m thick, so its centre at -0.5 puts the top at -0.5 + 0.5 = 0.
        ground.transform().setPosition({0, -0.5f, 0});
        ground.AddComponent<BoxCollider>().size = {40, 1, 40};
        ground.AddComponent<NavMeshSource>().size = {40, 1, 40};

        GameObject& snakeObject = GameObject::Create("Snake");
        snakeObject.tag = "Player";
        // 10 m beyond the floor's edge at z = 20, away from animals near the origin; a test that
        // wants the snake noticed moves it closer.
        snakeObject.transform().setPosition({0, 0, 30});
        snake = &snakeObject.AddComponent<SnakeController>();
    }

    // The time scale is static and outlives the fixture, so a changed value would carry over into
    // later tests.
    void TearDown() override { Time::timeScale = 1; }

    // What a test changes on an animal before it wakes.
    using Tune = std::function<void(AnimalAI&)>;

    // An animal at `at` with its patrol points, health bar, marker, animator
    // and agent; `tune` sets its scene values before anything runs.
    AnimalAI& MakeAnimal(const Vector3& at, const std::vector<Vector3>& points, const Tune& tune = {},
                         bool withRagdoll = false)
    {
        // Holds back the new components' start until Close, so the references, the ragdoll and the
        // tuned values are all in place when they wake.
        Engine::DeferredLifecycle deferred(engine);
        GameObject& go = GameObject::Create("Boar");
        go.tag = "Enemy";
        go.transform().setPosition(at);
        auto& agent = go.AddComponent<NavMeshAgent>();
        agent.stoppingDistance = 0.5f;
        go.AddComponent<Animator>().setController("Quadruped");
        auto& marker = go.AddComponent<MinimapMarker>();
        marker.icon = Assets::Named<Sprite>("AnimalMarker");
        marker.alternativeIcon = Assets::Named<Sprite>("AnimalMarkerDead");
        auto& animal = go.AddComponent<AnimalAI>();
        animal.animatorParameters = {"magnitude", "Hit", "Dead", "Attack"};
        animal.currentState = State::Idle;
        // Long enough that no random state change disturbs a test, unless the test lowers the
        // timer itself.
        animal.randomStateTimer = 1000;

        GameObject& bar = GameObject::Create("HealthBar", &go.transform());
        bar.transform().setLocalPosition({0, 2, 0});
        animal.healthBar = &bar.AddComponent<Image>();
        // Must stay the bar's first child: the missing-precondition test removes child 0 to
        // provoke the healthBar error.
        GameObject& fill = GameObject::Create("Fill", &bar.transform());
        fill.AddComponent<Image>();

        for (size_t i = 0; i < points.size(); ++i) {
            // Points are not children of the animal, so they stay put while it walks and remain
            // after it is destroyed.
            GameObject& p = GameObject::Create("Point" + std::to_string(i));
            p.transform().setPosition(points[i]);
            animal.movingPoints.emplace_back(&p.transform());
        }
        // Comes before the tuning, so that `tune` can change the ragdoll too.
        if (withRagdoll) AddRagdoll(animal);
        if (tune) tune(animal);
        deferred.Close();
        return animal;
    }

    // The family rig reduced to a body and one leg: a main kinematic body with
    // its collider, and two bones with colliders, bodies and a joint.
    void AddRagdoll(AnimalAI& animal)
    {
        GameObject& go = animal.gameObject();
        auto& mainBody = go.AddComponent<Rigidbody>();
        mainBody.isKinematic = true;
        auto& mainCollider = go.AddComponent<BoxCollider>();
        mainCollider.center = {0, 0.6f, 0};
        mainCollider.size = {0.8f, 1.2f, 1.4f};

        GameObject& rig = GameObject::Create("Rig", &go.transform());
        GameObject& body = GameObject::Create("Body", &rig.transform());
        body.transform().setLocalPosition({0, 0.8f, 0});
        auto& bodyRb = body.AddComponent<Rigidbody>();
        body.AddComponent<BoxCollider>().size = {0.6f, 0.5f, 1.2f};
        GameObject& leg = GameObject::Create("Leg", &body.transform());
        leg.transform().setLocalPosition({0, -0.5f, 0.4f});
        leg.AddComponent<Rigidbody>();
        leg.AddComponent<BoxCollider>().size = {0.2f, 0.5f, 0.2f};
        auto& joint = leg.AddComponent<CharacterJoint>();
        joint.connectedBody = &bodyRb;
        // The leg's centre is 0.5 m below the trunk's, so 0.25 m up is the leg's top, level with
        // the underside of the 0.5 m high trunk box.
        joint.anchor = {0, 0.25f, 0};

        auto& ragdoll = go.AddComponent<Ragdoll>();
        ragdoll.root = &rig.transform();
        ragdoll.playerRB = &mainBody;
        ragdoll.playerCollider = &mainCollider;
        ragdoll.center = &bodyRb;
        animal.ragdoll = &ragdoll;
    }

    // A director that only counts the level's coins, as the animals pay them.
    GameManager& CoinCounter()
    {
        GameManager& director = GameObject::Create("GameManager").AddComponent<GameManager>();
        director.currentCoins = 0;
        return director;
    }

    void Frame(int count = 1)
    {
        for (int i = 0; i < count; ++i) engine.Frame(kStep);
    }
    // Adding 0.5 rounds to the nearest whole frame, so a quotient just under a whole number does
    // not lose one: 0.05 s gives 3 frames, 0.45 s gives 27.
    void Advance(float seconds) { Frame(static_cast<int>(seconds / kStep + 0.5f)); }

    int Count(std::string_view text) const
    {
        // Counts the entries that contain the text, not its occurrences, and matches case; a short
        // text also matches inside longer messages.
        return static_cast<int>(std::count_if(log.entries.begin(), log.entries.end(), [&](const auto& e) {
            return e.message.find(text) != std::string::npos;
        }));
    }
    int Errors() const
    {
        return static_cast<int>(std::count_if(log.entries.begin(), log.entries.end(),
                                              [](const auto& e) { return e.type == LogType::Error; }));
    }

    // Declared before the engine, so it is built first and destroyed last, outliving the engine.
    MemoryLogSink log;
    Engine engine{EngineOptions{AssetsDir(), 0}};
    SnakeController* snake = nullptr;
};

}  // namespace sq
