#include "platform/services/PlatformServices.h"

#include <sys/wait.h>

#include <atomic>
#include <cerrno>

#include "platform/core/Engine.h"
#include "platform/core/MainThread.h"
#include "platform/services/AdRuntime.h"
#include "platform/services/AnalyticsLog.h"
#include "platform/services/MainThreadDispatcher.h"
#include "platform/services/ReachabilityProbe.h"

namespace sq {

namespace {
// Read from the SDK's thread; written only while no such thread runs.
std::atomic<PlatformServices*> g_live{nullptr};
}  // namespace

PlatformServices::PlatformServices() : analytics_(std::make_unique<AnalyticsLog>())
{
    g_live.store(this);
    if (Engine* e = Engine::currentOrNull()) {
        lastFocus_ = e->input().focused();
        lastWindowFocus_ = e->input().windowFocused();
    }
}

PlatformServices::~PlatformServices()
{
    // The SDK's thread goes first, so nothing posts while the rest shuts down.
    ads_.reset();
    g_live.store(nullptr);
    analytics_.reset();  // flushes what is left
    reachability_.reset();
    ReapChildren();
}

PlatformServices& PlatformServices::current()
{
    MainThread::Check("a device or analytics call");
    return Engine::current().SubsystemOf<PlatformServices>(SubsystemSlot::Services);
}

PlatformServices* PlatformServices::live()
{
    return g_live.load();
}

bool MainThreadDispatcher::OnMainThread()
{
    return MainThread::IsCurrent();
}

AdRuntime& PlatformServices::ads()
{
    if (!ads_) {
        Engine* e = Engine::currentOrNull();
        ads_ = std::make_unique<AdRuntime>(*this, e ? e->options().seed : 0);
    }
    return *ads_;
}

AnalyticsLog& PlatformServices::analytics()
{
    return *analytics_;
}

ReachabilityProbe& PlatformServices::reachabilityProbe()
{
    if (!reachability_) reachability_ = std::make_unique<ReachabilityProbe>();
    return *reachability_;
}

NetworkReachability PlatformServices::deviceReachability()
{
    return probeReachability ? reachabilityProbe().current() : reachability;
}

void PlatformServices::Post(std::function<void()> action)
{
    std::lock_guard<std::mutex> lock(postedMutex_);
    posted_.push_back(std::move(action));
}

void PlatformServices::DrainPosted()
{
    {
        std::lock_guard<std::mutex> lock(postedMutex_);
        running_.swap(posted_);
    }
    for (auto& action : running_) {
        if (action) action();
    }
    running_.clear();
}

void PlatformServices::BeginFrame()
{
    Engine& e = Engine::current();
    InputState& input = e.input();
    // App-state notifications follow the window: a full-screen ad is part
    // of the app, and showing one must not look like a return to it.
    const bool window = input.pendingWindowFocus();
    if (window != lastWindowFocus_) {
        lastWindowFocus_ = window;
        if (ads_) ads_->FocusChanged(window);
    }
    if (ads_) ads_->RunUntil(e.realTime());
    // What a phone does around a full-screen ad: focus lost while it shows.
    input.FeedOverlay(display.overlays > 0);
    // Focus changes apply in this frame's input, right after: a phone app
    // sent to the background may be killed before another frame, so the
    // analytics batch is written now.
    const bool focus = input.pendingFocus();
    if (focus != lastFocus_) {
        lastFocus_ = focus;
        if (!focus) analytics_->Flush();
    }
    DrainPosted();
    analytics_->Tick(e.realTime());
    ReapChildren();
}

void PlatformServices::AdoptChild(pid_t pid)
{
    children_.push_back(pid);
}

void PlatformServices::ReapChildren()
{
    std::erase_if(children_, [](pid_t pid) {
        int status = 0;
        const pid_t r = waitpid(pid, &status, WNOHANG);
        return r == pid || (r < 0 && errno == ECHILD);
    });
}

}  // namespace sq
