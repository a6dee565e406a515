#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace sq {

// The analytics SDK: named design events, appended as JSON lines (time,
// session identifier, name) to analytics.jsonl in the app home. Events are
// batched in memory and written at least every few seconds of real time,
// when the app loses focus, on Application::Quit and when the engine shuts
// down. Events recorded before Initialize are kept and written after it.
class Analytics {
public:
    static void Initialize();
    static bool initialized();

    static void NewDesignEvent(std::string_view eventName);
    static void NewDesignEvent(std::string_view eventName, float value);

    // Writes the batch now (once initialised).
    static void Flush();

    // Told of every design event as it is recorded; the console prints
    // "event: NAME". Process-wide, main thread; an empty function removes it.
    static void SetEventHook(std::function<void(std::string_view name)> hook);

    // The file the events go to.
    static std::string logFile();
    // This run's session identifier.
    static std::string sessionId();
};

}  // namespace sq
