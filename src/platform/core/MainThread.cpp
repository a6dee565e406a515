/*
 * Keeps one thread id, which Adopt overwrites and IsCurrent compares with the caller's; Fail ends
 * the process.
 */
#include "platform/core/MainThread.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <thread>

namespace sq {

namespace {
// Starts as the thread running static initialization, so IsCurrent has an answer before Adopt.
std::atomic<std::thread::id> g_main{std::this_thread::get_id()};
}  // namespace

void MainThread::Adopt()
{
    g_main.store(std::this_thread::get_id());
}

bool MainThread::IsCurrent()
{
    return std::this_thread::get_id() == g_main.load(std::memory_order_relaxed);
}

void MainThread::Fail(const char* what)
{
    std::fprintf(stderr,
                 "fatal: %s called off the main thread; hand the work over with "
                 "MainThreadDispatcher::Enqueue\n",
                 what);
    // abort need not flush open streams.
    std::fflush(stderr);
    std::abort();
}

}  // namespace sq
