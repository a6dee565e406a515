#pragma once

#include <cstddef>
#include <functional>

namespace sq {

// The few threads that make generated sounds, shared by the whole process.
// Tasks here are pure sample arithmetic: they never touch the object world,
// log or read files, so which thread runs one never changes what it makes.
class ClipWorkers {
public:
    // Runs `task` on a worker when one is free (urgent tasks go first).
    // Without workers the task waits for SetThreadCount to give some.
    static void Post(std::function<void()> task, bool urgent = false);
    // Runs job(0) .. job(count - 1) on this thread and on any idle worker and
    // returns when every one has run. Safe to call from inside a task. False
    // only while the process exits: then jobs not yet begun are skipped.
    [[nodiscard]] static bool ForEach(size_t count, const std::function<void(size_t)>& job);
    // Replaces the workers by `count` new ones (0: everything runs on the
    // thread that asks), after each old one has finished its task.
    static void SetThreadCount(int count);
    static int threadCount();
};

}  // namespace sq
