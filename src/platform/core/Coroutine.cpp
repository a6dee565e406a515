#include "platform/core/Coroutine.h"

namespace sq {

Coroutine::promise_type::~promise_type()
{
    if (definer) detail::ReleaseLifeRecord(definer);
    for (uint8_t i = 0; i < watchedCount; ++i)
        detail::ReleaseLifeRecord(watched[i]);
}

bool Coroutine::await_suspend(Handle outer)
{
    // The inner sequence runs to its first wait at once, like any sequence
    // that starts; one that never waits lets the outer go straight on.
    if (!handle_) return false;
    handle_.resume();
    if (handle_.done()) return false;
    auto& p = outer.promise();
    p.wait = WaitKind::Sequence;
    p.waitFrame = detail::SchedulerFrame();
    p.inner = handle_;
    return true;
}

}  // namespace sq
