#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

#include "platform/core/Coroutine.h"
#include "platform/core/Ref.h"

namespace sq {

class Component;
class Object;
struct OperationInfo;

// The engine's timed work: timed sequences, delayed calls by name and
// removals (at the end of the frame or after a delay). The engine owns one
// and drives it at fixed points of the frame; components and Destroy add to
// it. Times are the engine's game and real clocks in seconds (doubles).
class Scheduler {
public:
    // Times are sums of float deltas; a tiny tolerance keeps a wait of
    // exactly N frames from slipping to N + 1 through rounding.
    static constexpr double kTimeEpsilon = 1e-6;

    Scheduler();
    ~Scheduler();
    Scheduler(const Scheduler&) = delete;
    Scheduler& operator=(const Scheduler&) = delete;

    // Timed sequences. A started one runs to its first wait at once.
    void StartSequence(Component& runner, Coroutine sequence);
    // Stops the runner's sequences; one running right now ends at its next wait.
    void StopSequencesOf(const Component& runner);
    // The runner is being freed: its entries are dropped for good.
    void ForgetRunner(const Component& runner);
    // Resumes every sequence whose wait is over: the frame's sequence step, or
    // (endOfFrame) the end-of-frame waits.
    void RunSequences(bool endOfFrame, double gameTime, double realTime);
    // Sequences started and not yet ended.
    size_t sequenceCount() const;
    // Destroys every sequence frame (the engine shutting down).
    void DestroyAllSequences();

    // Delayed calls of a component's operation (no arguments), once at `due`
    // or every `repeat` seconds from it.
    void Invoke(Component& target, const OperationInfo& operation, double due, float repeat);
    // Cancels the target's calls of `operationName`, or all of them when it is empty.
    void CancelInvokes(const Component& target, std::string_view operationName);
    bool IsInvoking(const Component& target, std::string_view operationName) const;
    // Calls every delayed call due at `gameTime`.
    void RunInvokes(double gameTime);

    // Removals: at the end of this frame, or once game time reaches `due`.
    void DestroyAtEndOfFrame(Object& object);
    void DestroyLater(Object& object, double due);
    // Destroys what is due (calling DestroyImmediate), including what those
    // destructions queue in turn.
    void RunDestroys(double gameTime);

private:
    struct SequenceEntry {
        Coroutine::Handle handle;
        const Component* runner;
        bool stopped;
    };
    struct InvokeEntry {
        Ref<Component> target;
        const OperationInfo* operation;
        double due;
        float repeat;  // 0: once
        bool cancelled;
    };
    struct DelayedDestroy {
        Ref<Object> object;
        double due;
    };

    bool AdvanceSequence(Coroutine::Handle h, bool endOfFrame, double gameTime, double realTime);

    std::vector<SequenceEntry> sequences_;
    std::vector<InvokeEntry> invokes_;
    std::vector<DelayedDestroy> delayedDestroys_;
    std::vector<Ref<Object>> destroyQueue_;
    std::vector<Coroutine::Handle> executing_;  // sequences inside resume(), never destroyed there
    int sequenceDepth_ = 0;
    // Some live sequence may wake at the end of this frame (see RunSequences).
    bool endOfFrameWaits_ = false;
};

}  // namespace sq
