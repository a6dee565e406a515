#pragma once

#include <functional>
#include <utility>
#include <vector>

#include "platform/reflect/TypeInfo.h"
#include "platform/ui/PersistentCall.h"

namespace sq {

// A control's event: the listeners of the scene file (component operations
// by name) and the listeners added in code. Invoking runs the scene's first,
// then the code's, each in the order they were added; listeners added or
// removed while it runs take effect from the next invocation.
//
// UIEvent<> carries no value (a click); UIEvent<bool>, UIEvent<float> and
// UIEvent<int32_t> carry the control's new value, which scene listeners
// without a fixed argument receive.
template <class... A>
class UIEvent {
    static_assert(sizeof...(A) <= 1, "a control's event carries one value at most");

public:
    using Listener = std::function<void(A...)>;

    std::vector<PersistentCall> persistentCalls;

    // Returns a handle for RemoveListener.
    int AddListener(Listener listener)
    {
        const int handle = ++lastHandle_;
        listeners_.push_back({handle, std::move(listener)});
        return handle;
    }
    void RemoveListener(int handle)
    {
        std::erase_if(listeners_, [handle](const Entry& e) { return e.handle == handle; });
    }
    // The code's listeners; the scene's stay, as an editor keeps them.
    void RemoveAllListeners() { listeners_.clear(); }
    size_t listenerCount() const { return listeners_.size(); }
    size_t persistentCount() const { return persistentCalls.size(); }

    void Invoke(A... args) const { InvokeFrom(nullptr, args...); }
    // `source` names the control in the log lines of failing scene listeners.
    void InvokeFrom(const Object* source, A... args) const
    {
        const std::vector<PersistentCall> calls = persistentCalls;
        for (const PersistentCall& call : calls) {
            if constexpr (sizeof...(A) == 0) {
                call.Invoke(nullptr, nullptr, source);
            } else {
                (call.Invoke(&TypeOf<A>(), &args, source), ...);
            }
        }
        const std::vector<Entry> listeners = listeners_;
        for (const Entry& e : listeners) {
            if (e.listener) e.listener(args...);
        }
    }

private:
    struct Entry {
        int handle;
        Listener listener;
    };
    std::vector<Entry> listeners_;
    int lastHandle_ = 0;
};

}  // namespace sq
