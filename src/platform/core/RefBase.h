#pragma once

#include "platform/core/Object.h"

namespace sq {

// The part of every weak handle that does not depend on its target type, so
// that code which only knows "a reference" (reflection, scene files, the
// console) reads and writes one without pretending it is some other Ref<T>.
class RefBase {
public:
    // The target, or null once it is destroyed (or never set).
    Object* object() const { return record_ && record_->target ? record_->target : nullptr; }
    // Points the handle at `target` (null empties it). The caller checks that
    // the target fits the handle's type; reflection does so through `accepts`.
    void Reset(Object* target)
    {
        detail::LifeRecord* next = target ? detail::AcquireLifeRecord(target) : nullptr;
        Drop();
        record_ = next;
    }
    // The raw record, for the engine's reflection.
    detail::LifeRecord* record() const { return record_; }

protected:
    RefBase() = default;
    explicit RefBase(detail::LifeRecord* record) : record_(record) {}
    ~RefBase() { Drop(); }

    void Hold()
    {
        if (record_) ++record_->holders;
    }
    void Drop()
    {
        if (record_) detail::ReleaseLifeRecord(record_);
        record_ = nullptr;
    }

    detail::LifeRecord* record_ = nullptr;
};

}  // namespace sq
