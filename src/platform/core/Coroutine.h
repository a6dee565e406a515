#pragma once

#include <coroutine>
#include <exception>
#include <functional>
#include <type_traits>
#include <utility>

#include "platform/core/Object.h"

namespace sq {

class Component;

// What a suspended timed sequence is waiting for.
enum class WaitKind : uint8_t { None, NextFrame, GameTime, RealTime, Until, EndOfFrame, Sequence };

// A timed sequence: a member function returning Coroutine that co_awaits the
// waits below. It does nothing until a component starts it; then it runs to
// its first wait at once, and the engine resumes it when the wait is over.
class Coroutine {
public:
    struct promise_type {
        WaitKind wait = WaitKind::None;
        double wakeAt = 0;                             // game or real time, per `wait`
        int waitFrame = 0;                             // frame in which the wait began
        const std::function<bool()>* until = nullptr;  // lives in the sequence's frame
        std::coroutine_handle<promise_type> inner;     // a sequence this one waits for
        detail::LifeRecord* definer = nullptr;         // the component whose member this is
        // Objects the sequence was given (`Transform&`, `Animal*`): it stops
        // when one of them dies, as it does when its own component dies, so
        // it never touches one after a wait. Ref<T> parameters are the way to
        // take an object that may die and go on without it.
        static constexpr int kMaxWatched = 4;
        detail::LifeRecord* watched[kMaxWatched] = {};
        uint8_t watchedCount = 0;

        // A member sequence receives its object first; remember it so the
        // sequence stops if that component dies while another one runs it.
        template <class Self, class... Args>
        promise_type(Self& self, Args&... args)
        {
            static_assert((0 + ... + (IsObjectParameter<Args>() ? 1 : 0)) <= kMaxWatched,
                          "a timed sequence takes at most four objects by reference or pointer; "
                          "pass the others as Ref<T>");
            if constexpr (std::is_base_of_v<Object, std::remove_cvref_t<Self>>) {
                // A const member sequence still watches its component's life.
                definer = detail::AcquireLifeRecord(const_cast<std::remove_cvref_t<Self>*>(&self));
            }
            (Watch(args), ...);
        }
        promise_type() = default;
        ~promise_type();

        // False once the component or an object the sequence was given is gone.
        bool ObjectsAlive() const
        {
            if (definer && !definer->target) return false;
            for (uint8_t i = 0; i < watchedCount; ++i) {
                if (!watched[i]->target) return false;
            }
            return true;
        }

        template <class A>
        static constexpr bool IsObjectParameter()
        {
            using T = std::remove_cvref_t<A>;
            if constexpr (std::is_pointer_v<T>) {
                return std::is_base_of_v<Object, std::remove_cv_t<std::remove_pointer_t<T>>>;
            } else {
                return std::is_base_of_v<Object, T>;
            }
        }

    private:
        template <class A>
        void Watch(A& arg)
        {
            if constexpr (IsObjectParameter<A>()) {
                using T = std::remove_cvref_t<A>;
                Object* o = nullptr;
                if constexpr (std::is_pointer_v<T>) {
                    o = const_cast<Object*>(static_cast<const Object*>(arg));
                } else {
                    o = const_cast<Object*>(static_cast<const Object*>(&arg));
                }
                if (o) watched[watchedCount++] = detail::AcquireLifeRecord(o);
            }
        }

    public:

        Coroutine get_return_object()
        {
            return Coroutine(std::coroutine_handle<promise_type>::from_promise(*this));
        }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception() { std::terminate(); }
    };
    using Handle = std::coroutine_handle<promise_type>;

    Coroutine() = default;
    explicit Coroutine(Handle h) : handle_(h) {}
    Coroutine(Coroutine&& o) noexcept : handle_(std::exchange(o.handle_, {})) {}
    Coroutine& operator=(Coroutine&& o) noexcept
    {
        if (this != &o) {
            Reset();
            handle_ = std::exchange(o.handle_, {});
        }
        return *this;
    }
    ~Coroutine() { Reset(); }

    // Hands the frame to its runner (the engine's scheduler).
    Handle Release() { return std::exchange(handle_, {}); }
    bool valid() const { return static_cast<bool>(handle_); }

    // Waiting for another sequence: it runs on the same runner, and this one
    // resumes the frame after it ends.
    bool await_ready() const noexcept { return false; }
    bool await_suspend(Handle outer);
    void await_resume() const noexcept {}

private:
    void Reset()
    {
        if (handle_) handle_.destroy();
        handle_ = {};
    }
    Handle handle_;
};

namespace detail {
// The current game and real time as the scheduler counts them.
double SchedulerGameTime();
double SchedulerRealTime();
int SchedulerFrame();
}  // namespace detail

// Waits `seconds` of game time; stands still while the time scale is 0.
struct WaitForSeconds {
    float seconds;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Coroutine::Handle h) const noexcept
    {
        h.promise().wait = WaitKind::GameTime;
        h.promise().waitFrame = detail::SchedulerFrame();
        h.promise().wakeAt = detail::SchedulerGameTime() + seconds;
    }
    void await_resume() const noexcept {}
};

// Waits `seconds` of real time, whatever the time scale.
struct WaitForSecondsRealtime {
    float seconds;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Coroutine::Handle h) const noexcept
    {
        h.promise().wait = WaitKind::RealTime;
        h.promise().waitFrame = detail::SchedulerFrame();
        h.promise().wakeAt = detail::SchedulerRealTime() + seconds;
    }
    void await_resume() const noexcept {}
};

// Resumes in the next frame's sequence step.
struct NextFrame {
    bool await_ready() const noexcept { return false; }
    void await_suspend(Coroutine::Handle h) const noexcept
    {
        h.promise().wait = WaitKind::NextFrame;
        h.promise().waitFrame = detail::SchedulerFrame();
    }
    void await_resume() const noexcept {}
};

// Resumes at the end of this frame, after the camera and drawing.
struct WaitForEndOfFrame {
    bool await_ready() const noexcept { return false; }
    void await_suspend(Coroutine::Handle h) const noexcept
    {
        h.promise().wait = WaitKind::EndOfFrame;
        h.promise().waitFrame = detail::SchedulerFrame();
    }
    void await_resume() const noexcept {}
};

// Resumes in the first sequence step at which `predicate` holds.
struct WaitUntil {
    std::function<bool()> predicate;
    bool await_ready() const { return predicate(); }
    void await_suspend(Coroutine::Handle h) const noexcept
    {
        h.promise().wait = WaitKind::Until;
        h.promise().waitFrame = detail::SchedulerFrame();
        h.promise().until = &predicate;
    }
    void await_resume() const noexcept {}
};

}  // namespace sq
