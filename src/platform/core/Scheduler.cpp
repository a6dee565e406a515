#include "platform/core/Scheduler.h"

#include <algorithm>

#include "platform/core/Component.h"
#include "platform/core/Debug.h"
#include "platform/core/GameObject.h"
#include "platform/core/Time.h"
#include "platform/reflect/TypeInfo.h"

namespace sq {

Scheduler::Scheduler()
{
    sequences_.reserve(256);
    invokes_.reserve(256);
}

Scheduler::~Scheduler()
{
    DestroyAllSequences();
}

void Scheduler::DestroyAllSequences()
{
    for (auto& e : sequences_) {
        if (e.handle) e.handle.destroy();
    }
    sequences_.clear();
}

size_t Scheduler::sequenceCount() const
{
    size_t n = 0;
    for (const auto& e : sequences_) {
        if (!e.stopped && e.handle) ++n;
    }
    return n;
}

bool Scheduler::AdvanceSequence(Coroutine::Handle h, bool endOfFrame, double gameTime, double realTime)
{
    auto& p = h.promise();
    if (!p.ObjectsAlive()) return false;  // its component, or an object it was given, is gone: stop
    bool due = false;
    switch (p.wait) {
        case WaitKind::Sequence:
            // An inner sequence whose component is gone can never end; the outer stops with it.
            if (!p.inner.done() && !AdvanceSequence(p.inner, endOfFrame, gameTime, realTime)) return false;
            due = p.inner.done();
            break;
        case WaitKind::EndOfFrame:
            due = endOfFrame;
            break;
        case WaitKind::NextFrame:
            due = !endOfFrame && Time::frameCount > p.waitFrame;
            break;
        case WaitKind::GameTime:
            due = !endOfFrame && Time::frameCount > p.waitFrame && gameTime + kTimeEpsilon >= p.wakeAt;
            break;
        case WaitKind::RealTime:
            due = !endOfFrame && Time::frameCount > p.waitFrame && realTime + kTimeEpsilon >= p.wakeAt;
            break;
        case WaitKind::Until:
            due = !endOfFrame && Time::frameCount > p.waitFrame && (*p.until)();
            break;
        case WaitKind::None:
            due = !endOfFrame;
            break;
    }
    if (due) {
        p.wait = WaitKind::None;
        h.resume();
    }
    return true;
}

namespace {
// Only these waits can be over at the end of a frame (a sequence waited on
// may itself wait for it).
bool MayWakeAtEndOfFrame(Coroutine::Handle h)
{
    const WaitKind w = h.promise().wait;
    return w == WaitKind::EndOfFrame || w == WaitKind::Sequence;
}

// Sequence frames sit apart on the heap: asking for the one this many places
// ahead lets the waits on memory overlap, as the per-frame dispatch does.
constexpr size_t kPrefetchAhead = 8;
}  // namespace

void Scheduler::RunSequences(bool endOfFrame, double gameTime, double realTime)
{
    // Most frames no sequence waits for the end of the frame: skip the
    // second walk over every frame then.
    if (endOfFrame && !endOfFrameWaits_) return;
    bool endOfFrameWaits = false;
    ++sequenceDepth_;
    for (size_t i = 0; i < sequences_.size(); ++i) {
        if (i + kPrefetchAhead < sequences_.size()) {
            if (Coroutine::Handle ahead = sequences_[i + kPrefetchAhead].handle) {
                // The frame's head and its promise span two cache lines.
                const char* frame = static_cast<const char*>(ahead.address());
                __builtin_prefetch(frame);
                __builtin_prefetch(frame + 64);
            }
        }
        if (sequences_[i].stopped || !sequences_[i].handle) continue;
        Coroutine::Handle h = sequences_[i].handle;
        executing_.push_back(h);
        const bool alive = AdvanceSequence(h, endOfFrame, gameTime, realTime);
        executing_.pop_back();
        if (!alive || h.done() || sequences_[i].stopped) {
            h.destroy();
            sequences_[i].handle = {};
            sequences_[i].stopped = true;
        } else if (MayWakeAtEndOfFrame(h)) {
            endOfFrameWaits = true;
        }
    }
    // The frame's walk saw every live sequence; one started after it says so itself.
    if (!endOfFrame) endOfFrameWaits_ = endOfFrameWaits;
    --sequenceDepth_;
    if (sequenceDepth_ == 0) {
        sequences_.erase(std::remove_if(sequences_.begin(), sequences_.end(),
                                        [](const SequenceEntry& e) { return e.stopped; }),
                         sequences_.end());
    }
}

void Scheduler::StartSequence(Component& runner, Coroutine sequence)
{
    if (!runner.attached() || !runner.gameObject().activeInHierarchy()) {
        Debug::LogWarning("A timed sequence could not be started because its runner's object is inactive",
                          &runner);
        return;
    }
    Coroutine::Handle h = sequence.Release();
    if (!h) return;
    sequences_.push_back({h, &runner, false});
    const size_t index = sequences_.size() - 1;
    // Runs to its first wait at once, as the caller expects.
    ++sequenceDepth_;
    executing_.push_back(h);
    h.resume();
    executing_.pop_back();
    --sequenceDepth_;
    if (h.done() || sequences_[index].stopped) {
        h.destroy();
        sequences_[index].handle = {};
        sequences_[index].stopped = true;
    } else if (MayWakeAtEndOfFrame(h)) {
        endOfFrameWaits_ = true;
    }
}

void Scheduler::StopSequencesOf(const Component& runner)
{
    for (auto& e : sequences_) {
        if (e.runner != &runner || e.stopped) continue;
        e.stopped = true;
        // A sequence that is running right now is destroyed once it yields.
        if (std::find(executing_.begin(), executing_.end(), e.handle) == executing_.end() && e.handle) {
            e.handle.destroy();
            e.handle = {};
        }
    }
}

void Scheduler::ForgetRunner(const Component& runner)
{
    StopSequencesOf(runner);
    for (auto& s : sequences_) {
        if (s.runner == &runner) s.runner = nullptr;
    }
}

void Scheduler::Invoke(Component& target, const OperationInfo& operation, double due, float repeat)
{
    invokes_.push_back({Ref<Component>(&target), &operation, due, repeat, false});
}

void Scheduler::CancelInvokes(const Component& target, std::string_view operationName)
{
    for (auto& i : invokes_) {
        if (i.target.get() == &target && (operationName.empty() || i.operation->name == operationName))
            i.cancelled = true;
    }
}

bool Scheduler::IsInvoking(const Component& target, std::string_view operationName) const
{
    for (auto& i : invokes_) {
        if (!i.cancelled && i.target.get() == &target &&
            (operationName.empty() || i.operation->name == operationName))
            return true;
    }
    return false;
}

void Scheduler::RunInvokes(double gameTime)
{
    const size_t n = invokes_.size();
    for (size_t i = 0; i < n; ++i) {
        if (invokes_[i].cancelled) continue;
        Component* target = invokes_[i].target.get();
        if (!target) {
            invokes_[i].cancelled = true;
            continue;
        }
        if (gameTime + kTimeEpsilon < invokes_[i].due) continue;
        const OperationInfo* op = invokes_[i].operation;
        if (invokes_[i].repeat > 0) {
            invokes_[i].due += invokes_[i].repeat;
        } else {
            invokes_[i].cancelled = true;
        }
        // The call may add delayed calls (the vector may move); nothing of
        // the entry is used after it.
        op->invoke(*op, static_cast<Object*>(target), nullptr, nullptr);
    }
    invokes_.erase(
        std::remove_if(invokes_.begin(), invokes_.end(), [](const InvokeEntry& e) { return e.cancelled; }),
        invokes_.end());
}

void Scheduler::DestroyAtEndOfFrame(Object& object)
{
    destroyQueue_.emplace_back(&object);
}

void Scheduler::DestroyLater(Object& object, double due)
{
    delayedDestroys_.push_back({Ref<Object>(&object), due});
}

void Scheduler::RunDestroys(double gameTime)
{
    for (auto& d : delayedDestroys_) {
        if (d.object && gameTime + kTimeEpsilon >= d.due) {
            destroyQueue_.push_back(d.object);
            d.object = nullptr;
        }
    }
    delayedDestroys_.erase(std::remove_if(delayedDestroys_.begin(), delayedDestroys_.end(),
                                          [](const DelayedDestroy& d) { return !d.object; }),
                           delayedDestroys_.end());
    // Destroying may queue more (OnDestroy destroying others); take them too.
    for (size_t i = 0; i < destroyQueue_.size(); ++i) {
        Object* o = destroyQueue_[i].get();
        if (o) DestroyImmediate(*o);
    }
    destroyQueue_.clear();
}

}  // namespace sq
