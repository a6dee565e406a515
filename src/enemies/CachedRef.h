#pragma once

#include <cstdint>

#include "platform/core/Object.h"
#include "platform/core/Ref.h"

namespace sq {

// A reference's target kept beside the handle, for a step that follows it
// every frame across a thousand animals: while no object has been destroyed
// and the handle still names the same record, the target found last is still
// the handle's, and neither the record nor anything else is read to know it.
// Otherwise it is looked up again, so a dead target reads as empty and a
// handle pointed elsewhere is followed.
template <class T>
class CachedRef {
public:
    // The handle's target, or null once it is destroyed (or never set).
    T* Get(const Ref<T>& ref)
    {
        const detail::LifeRecord* record = ref.record();
        const uint64_t destroyed = Object::destroyedCount();
        if (record != record_ || destroyed != destroyed_) {
            record_ = record;
            destroyed_ = destroyed;
            target_ = ref.get();
            ++refreshes_;
        }
        return target_;
    }
    // How many times the target was looked up again: what is derived from
    // it (its object, its state) is stale once this moves.
    uint64_t refreshes() const { return refreshes_; }

private:
    const detail::LifeRecord* record_ = nullptr;
    uint64_t destroyed_ = UINT64_MAX;
    T* target_ = nullptr;
    uint64_t refreshes_ = 0;
};

}  // namespace sq
