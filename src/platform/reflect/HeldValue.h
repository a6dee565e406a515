#pragma once

#include <cstddef>
#include <memory>

#include "platform/reflect/TypeInfo.h"

namespace sq {

// A value of a reflected type made at run time (an operation's argument, a
// property read into a copy). It lives at a fixed address until destroyed.
class HeldValue {
public:
    HeldValue() = default;
    explicit HeldValue(const TypeInfo& type) { Hold(type); }
    ~HeldValue() { Free(); }
    HeldValue(const HeldValue&) = delete;
    HeldValue& operator=(const HeldValue&) = delete;

    // Replaces the value with a default one of `type`.
    void Hold(const TypeInfo& type)
    {
        Free();
        size_t space = type.size + alignof(std::max_align_t);
        buffer_.reset(new unsigned char[space]);
        void* p = buffer_.get();
        at_ = std::align(type.align, type.size, p, space);
        type.construct(at_);
        type_ = &type;
    }
    // Null until something is held.
    void* at() const { return at_; }
    const TypeInfo* type() const { return type_; }

private:
    void Free()
    {
        if (type_) type_->destruct(at_);
        type_ = nullptr;
        at_ = nullptr;
        buffer_.reset();
    }

    std::unique_ptr<unsigned char[]> buffer_;
    const TypeInfo* type_ = nullptr;
    void* at_ = nullptr;
};

}  // namespace sq
