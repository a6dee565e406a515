#pragma once

#include "platform/core/Object.h"
#include "platform/core/Ref.h"

namespace sq {

// A reference's target kept beside the handle, for a step that follows it
// every frame across a thousand animals: the target is reached from the
// cached pointer while its life record is read alongside, instead of record
// first and target after (two dependent cache misses). Still empty from the
// moment the target dies, and follows the handle when it is pointed elsewhere.
template <class T>
class CachedRef {
public:
    // The handle's target, or null once it is destroyed (or never set).
    T* Get(const Ref<T>& ref)
    {
        const detail::LifeRecord* record = ref.record();
        // A record's target only ever goes from its object to null; compared
        // with the object seen last, a dead target or a handle pointed at
        // something else (even through a reused record) both show.
        if (record != record_ || (record && record->target != object_)) {
            record_ = record;
            object_ = record ? record->target : nullptr;
            target_ = ref.get();
        }
        return target_;
    }

private:
    const detail::LifeRecord* record_ = nullptr;
    const Object* object_ = nullptr;
    T* target_ = nullptr;
};

}  // namespace sq
