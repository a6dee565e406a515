#pragma once

#include <concepts>
#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>

#include "platform/core/Vector2Int.h"
#include "platform/core/Vector3.h"
#include "platform/reflect/TypeInfo.h"

namespace sq {

// Values as the game's log lines write them: integers in decimal, booleans as
// "True"/"False", floats in their shortest round-trip form ("1", "0.12",
// "42.7"), vectors as "(x, y, z)" with two decimals, enumerations by name.
std::string Str(int value);
std::string Str(bool value);
std::string Str(float value);
std::string Str(double value);
std::string Str(char value);
std::string Str(const char* value);
std::string Str(std::string_view value);
std::string Str(const std::string& value);
std::string Str(const Vector3& value);
std::string Str(const Vector2Int& value);  // "(x, y)"

// Other integer widths (counts, sizes, identifiers) in decimal. Without this a
// size_t would be ambiguous between the int, bool and float overloads.
template <class I>
requires(std::integral<I> && !std::same_as<I, bool> && !std::same_as<I, char> &&
         !std::same_as<I, int>) std::string Str(I value)
{
    return std::to_string(value);
}

// A reflected enumeration by its name; a value without a name as its number.
template <class E>
requires std::is_enum_v<E> std::string Str(E value)
{
    const auto number = static_cast<int32_t>(value);
    const char* name = TypeOf<E>().EnumName(number);
    return name ? std::string(name) : std::to_string(number);
}

// Str of each argument, concatenated: Cat("FrameRate: ", 30) == "FrameRate: 30".
template <class... Args>
std::string Cat(const Args&... args)
{
    std::string out;
    (out += ... += Str(args));
    return out;
}

}  // namespace sq
