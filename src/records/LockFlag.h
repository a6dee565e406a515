#pragma once

#include <type_traits>

#include "platform/reflect/TypeInfo.h"

namespace sq {

// One stored "still locked" boolean. std::vector<bool> packs its elements into
// bits, which the engine's reflection cannot address one by one, so the lists
// of lock flags hold these instead. It converts to and from bool and the
// engine reads and writes it as a bool: in files it is true or false.
struct LockFlag {
    bool value = false;

    constexpr LockFlag() = default;
    constexpr LockFlag(bool locked) : value(locked) {}
    constexpr operator bool() const { return value; }
};

static_assert(sizeof(LockFlag) == sizeof(bool) && std::is_standard_layout_v<LockFlag>,
              "the engine addresses a LockFlag as its bool");

namespace detail {
// A LockFlag and its first member share their address, so the engine's
// bool handling works on it unchanged.
template <>
inline void BuildTypeInfo<LockFlag>(TypeInfo& t)
{
    t.name = "bool";
    t.kind = ValueKind::Bool;
    FillValueOps<LockFlag>(t);
}
}  // namespace detail

}  // namespace sq
