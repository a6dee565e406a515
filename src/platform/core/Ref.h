#pragma once

#include <cstddef>
#include <type_traits>

#include "platform/core/Object.h"
#include "platform/core/RefBase.h"

namespace sq {

// A weak handle to an object or component. It reads as empty once its target
// is destroyed, so a reference to something gone can never be followed into
// freed memory. Copying costs one counter increment.
template <class T>
class Ref : public RefBase {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* target) : RefBase(target ? detail::AcquireLifeRecord(target) : nullptr) {}
    Ref(T& target) : RefBase(detail::AcquireLifeRecord(&target)) {}
    Ref(const Ref& other) : RefBase(other.record_) { Hold(); }
    Ref(Ref&& other) noexcept : RefBase(other.record_) { other.record_ = nullptr; }
    template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
    Ref(const Ref<U>& other) : Ref(other.get())
    {
    }

    Ref& operator=(const Ref& other)
    {
        if (record_ != other.record_) {
            Drop();
            record_ = other.record_;
            Hold();
        }
        return *this;
    }
    Ref& operator=(Ref&& other) noexcept
    {
        if (this != &other) {
            Drop();
            record_ = other.record_;
            other.record_ = nullptr;
        }
        return *this;
    }
    Ref& operator=(T* target) { return *this = Ref(target); }
    Ref& operator=(std::nullptr_t)
    {
        Drop();
        return *this;
    }

    T* get() const { return record_ && record_->target ? static_cast<T*>(record_->target) : nullptr; }
    T* operator->() const { return get(); }
    T& operator*() const { return *get(); }
    explicit operator bool() const { return get() != nullptr; }
    operator T*() const { return get(); }

    bool operator==(const Ref& o) const { return get() == o.get(); }
    bool operator==(const T* p) const { return get() == p; }
    bool operator==(std::nullptr_t) const { return get() == nullptr; }
};

}  // namespace sq
