#include "platform/audio/ClipWorkers.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#if defined(__linux__)
#include <pthread.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>
#endif

namespace sq {

namespace {

// Leaves a core to the main thread; a handful is plenty for a few dozen clips.
int DefaultThreadCount()
{
    const int cores = static_cast<int>(std::thread::hardware_concurrency());
    return std::clamp(cores - 1, 1, 4);
}

// Set once the process is ending: nobody will hear what is still being
// made, so the jobs left are skipped instead of holding up the exit.
std::atomic<bool> closing{false};

class Pool {
public:
    Pool() { Start(DefaultThreadCount()); }
    ~Pool()
    {
        closing = true;
        StopAll();
    }

    void Post(std::function<void()> task, bool urgent)
    {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            if (urgent) {
                tasks_.push_front(std::move(task));
            } else {
                tasks_.push_back(std::move(task));
            }
        }
        wake_.notify_one();
    }

    void Resize(int count)
    {
        std::lock_guard<std::mutex> resizing(resize_);
        StopAll();
        Start(std::max(0, count));
    }

    int count() const { return count_.load(); }

private:
    void Start(int count)
    {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            stopping_ = false;
        }
        for (int i = 0; i < count; ++i)
            threads_.emplace_back([this] { Run(); });
        count_ = count;
    }

    // Queued tasks stay queued for the next workers.
    void StopAll()
    {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            stopping_ = true;
        }
        wake_.notify_all();
        for (std::thread& t : threads_)
            t.join();
        threads_.clear();
        count_ = 0;
    }

    void Run()
    {
#if defined(__linux__)
        // Below the main thread: making clips ahead of time never slows a frame.
        setpriority(PRIO_PROCESS, static_cast<id_t>(::syscall(SYS_gettid)), 10);
        pthread_setname_np(pthread_self(), "sq-clips");
#endif
        for (;;) {
            std::function<void()> task;
            {
                std::unique_lock<std::mutex> lock(mutex_);
                wake_.wait(lock, [this] { return stopping_ || !tasks_.empty(); });
                if (stopping_) return;
                task = std::move(tasks_.front());
                tasks_.pop_front();
            }
            task();
        }
    }

    std::mutex resize_;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<std::function<void()>> tasks_;
    std::vector<std::thread> threads_;
    std::atomic<int> count_{0};
    bool stopping_ = false;
};

Pool& ThePool()
{
    static Pool pool;
    return pool;
}

// One ForEach call's progress, shared with the helpers it posted; a helper
// that starts after the last job was taken finds nothing left and leaves.
struct Batch {
    std::atomic<size_t> next{0};
    std::atomic<size_t> done{0};
    std::atomic<bool> skipped{false};
    size_t count = 0;
    const std::function<void(size_t)>* job = nullptr;
    std::mutex mutex;
    std::condition_variable finished;

    void Work()
    {
        for (;;) {
            const size_t i = next.fetch_add(1);
            if (i >= count) return;
            if (closing) {
                skipped = true;
            } else {
                (*job)(i);
            }
            if (done.fetch_add(1) + 1 == count) {
                std::lock_guard<std::mutex> lock(mutex);
                finished.notify_all();
            }
        }
    }
};

}  // namespace

void ClipWorkers::Post(std::function<void()> task, bool urgent)
{
    ThePool().Post(std::move(task), urgent);
}

bool ClipWorkers::ForEach(size_t count, const std::function<void(size_t)>& job)
{
    if (count == 0) return true;
    const size_t helpers = std::min(static_cast<size_t>(threadCount()), count - 1);
    if (helpers == 0) {
        for (size_t i = 0; i < count; ++i)
            job(i);
        return true;
    }
    auto batch = std::make_shared<Batch>();
    batch->count = count;
    batch->job = &job;
    for (size_t i = 0; i < helpers; ++i)
        Post([batch] { batch->Work(); }, true);
    batch->Work();
    std::unique_lock<std::mutex> lock(batch->mutex);
    batch->finished.wait(lock, [&] { return batch->done.load() == count; });
    return !batch->skipped;
}

void ClipWorkers::SetThreadCount(int count)
{
    ThePool().Resize(count);
}

int ClipWorkers::threadCount()
{
    return ThePool().count();
}

}  // namespace sq
