#pragma once

#include <functional>
#include <utility>
#include <vector>

namespace sq {

// An ad object's event. The SDK raises it on the main thread through the
// hand-off, or on its own thread when the network profile says so, as real
// SDKs sometimes do; handlers that touch the object world then hand their
// work to the main thread (MainThreadDispatcher). A handler may destroy the
// ad whose event it handles.
template <class... A>
class AdEvent {
public:
    using Handler = std::function<void(A...)>;

    // Returns a handle for Unsubscribe.
    int Subscribe(Handler handler)
    {
        handlers_.push_back({++last_, std::move(handler)});
        return last_;
    }
    AdEvent& operator+=(Handler handler)
    {
        Subscribe(std::move(handler));
        return *this;
    }
    void Unsubscribe(int handle)
    {
        std::erase_if(handlers_, [handle](const Entry& e) { return e.handle == handle; });
    }
    void Clear() { handlers_.clear(); }
    size_t handlerCount() const { return handlers_.size(); }

    // The SDK's side. Runs on a copy: handlers may (un)subscribe or destroy the ad.
    void Raise(A... args) const
    {
        const std::vector<Entry> handlers = handlers_;
        for (const Entry& e : handlers) {
            if (e.handler) e.handler(args...);
        }
    }

private:
    struct Entry {
        int handle;
        Handler handler;
    };
    std::vector<Entry> handlers_;
    int last_ = 0;
};

}  // namespace sq
