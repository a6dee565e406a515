#pragma once

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace sq {

// The ad SDK's thread: it runs the SDK's work when it falls due in the
// engine's real time. The main thread opens a window each frame (RunUntil)
// and waits until the thread has done everything due by then, so the thread
// never runs beside the frame and a run with the same seed is the same run.
class AdScheduler {
public:
    AdScheduler();
    ~AdScheduler();  // the thread stops; work not yet due is dropped
    AdScheduler(const AdScheduler&) = delete;
    AdScheduler& operator=(const AdScheduler&) = delete;

    // Main thread: lets the thread run everything due by `now` (seconds) and waits for it.
    void RunUntil(double now);
    bool OnSdkThread() const { return std::this_thread::get_id() == thread_.get_id(); }
    // The SDK's clock (s): the frame's real time, or inside SDK work the time it fell due.
    double Now() const;
    // Work for the thread at `due` (SDK clock); equal times run in the order given.
    void At(double due, std::function<void()> work);

private:
    struct Task {
        double due;
        uint64_t seq;
        std::function<void()> work;
    };
    void Run();

    mutable std::mutex mutex_;
    std::condition_variable wake_, done_;
    std::vector<Task> tasks_;  // a heap, earliest (due, seq) on top
    uint64_t nextSeq_ = 0;
    double horizon_ = 0;
    double taskTime_ = 0;
    bool open_ = false;
    bool stop_ = false;
    std::thread thread_;  // last: it starts once everything above exists
};

}  // namespace sq
