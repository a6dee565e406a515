#include "platform/services/AdScheduler.h"

#include <algorithm>

#include "platform/core/Engine.h"

namespace sq {

namespace {

// Sums of frame deltas: a tolerance keeps work due "exactly now" from
// slipping to the next frame through rounding.
constexpr double kDueEpsilon = 1e-6;

bool Later(const auto& a, const auto& b)
{
    return a.due != b.due ? a.due > b.due : a.seq > b.seq;
}

}  // namespace

AdScheduler::AdScheduler() : thread_([this] { Run(); }) {}

AdScheduler::~AdScheduler()
{
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stop_ = true;
    }
    wake_.notify_all();
    if (thread_.joinable()) thread_.join();
}

void AdScheduler::RunUntil(double now)
{
    std::unique_lock<std::mutex> lock(mutex_);
    horizon_ = now;
    open_ = true;
    wake_.notify_all();
    done_.wait(lock, [this] { return !open_; });
}

void AdScheduler::Run()
{
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
        wake_.wait(lock, [this] { return stop_ || open_; });
        if (stop_) return;
        while (!stop_ && !tasks_.empty() && tasks_.front().due <= horizon_ + kDueEpsilon) {
            std::pop_heap(tasks_.begin(), tasks_.end(),
                          [](const Task& a, const Task& b) { return Later(a, b); });
            Task task = std::move(tasks_.back());
            tasks_.pop_back();
            taskTime_ = task.due;
            // The frame waits with the lock released, so the work may
            // schedule more work; whatever falls due by the horizon runs now.
            lock.unlock();
            task.work();
            lock.lock();
        }
        open_ = false;
        done_.notify_all();
    }
}

double AdScheduler::Now() const
{
    if (OnSdkThread()) return taskTime_;
    Engine* e = Engine::currentOrNull();
    return e ? e->realTime() : 0;
}

void AdScheduler::At(double due, std::function<void()> work)
{
    std::lock_guard<std::mutex> lock(mutex_);
    tasks_.push_back({due, nextSeq_++, std::move(work)});
    std::push_heap(tasks_.begin(), tasks_.end(), [](const Task& a, const Task& b) { return Later(a, b); });
}

}  // namespace sq
