/*
 * Gives snake tests a ready scene and a captured log. SetUp builds the snake switched off, so a
 * test can set its fields first; Activate then switches it on and steps one frame, and Run steps
 * further. Results are read from the snake, the bars, the log and Get.
 */
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/core/Debug.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Time.h"
#include "platform/core/Transform.h"
#include "platform/ui/Image.h"
#include "snake/SnakeController.h"

namespace sq {

// Collects the log lines of a test.
class LogLines : public LogSink {
public:
    LogLines() { Debug::AddSink(this); }
    ~LogLines() override { Debug::RemoveSink(this); }
    void Write(LogType, std::string_view message, const Object*) override { lines.emplace_back(message); }
    // Matches whole lines only; a line with extra text around the words does not count.
    int Count(std::string_view line) const
    {
        int n = 0;
        for (const auto& l : lines) n += l == line ? 1 : 0;
        return n;
    }
    std::vector<std::string> lines;
};

// One snake with its HUD bars, in an engine stepped at 60 frames per second.
class SnakeTest : public ::testing::Test {
protected:
    static constexpr float kStep = 1.0f / 60;

    void SetUp() override
    {
        // The time scale is static and outlives a test, so it is reset here.
        Time::timeScale = 1;
        healthBar = &GameObject::Create("HealthBar").AddComponent<Image>();
        shieldBar = &GameObject::Create("ShieldBar").AddComponent<Image>();
        GameObject& go = GameObject::Create("Snake");
        go.tag = "Player";
        go.SetActive(false);
        snake = &go.AddComponent<SnakeController>();
        snake->healthBarFill = healthBar;
        snake->shieldBarFill = shieldBar;
    }

    void Activate()
    {
        snake->gameObject().SetActive(true);
        engine.Frame(kStep);
    }

    void Run(float seconds)
    {
        // Rounds to the nearest whole frame: 0.51 s is 30.6 frames, so 31 run.
        const int frames = static_cast<int>(seconds / kStep + 0.5f);
        for (int i = 0; i < frames; ++i) engine.Frame(kStep);
    }

    // A reflected field of the snake, read as the console reads it.
    template <class T>
    T Get(std::string_view field) const
    {
        const FieldInfo* info = snake->type().FindField(field);
        EXPECT_NE(info, nullptr) << field;
        // T must be the field's own type, as the cast checks nothing; an unknown name fails the
        // test and yields T{}.
        return info ? *static_cast<T*>(info->At(static_cast<Object*>(snake))) : T{};
    }

    Engine engine;
    LogLines log;
    Image* healthBar = nullptr;
    Image* shieldBar = nullptr;
    SnakeController* snake = nullptr;
};

}  // namespace sq
