/*
 * Turns single values into the text used in log lines. Each overload returns a new string and
 * keeps no state, and the header's templates cover enumerations, other integer types and joining
 * several values.
 */
#include "platform/core/Format.h"

#include <charconv>
#include <cstdio>

namespace sq {

std::string Str(int value)
{
    return std::to_string(value);
}

std::string Str(bool value)
{
    return value ? "True" : "False";
}

std::string Str(float value)
{
    char buf[32];
    // to_chars writes no terminating zero, so r.ptr marks where the text ends.
    const auto r = std::to_chars(buf, buf + sizeof buf, value);
    return std::string(buf, r.ptr);
}

std::string Str(double value)
{
    char buf[32];
    const auto r = std::to_chars(buf, buf + sizeof buf, value);
    return std::string(buf, r.ptr);
}

std::string Str(char value)
{
    return std::string(1, value);
}

std::string Str(const char* value)
{
    // Building a std::string from a null pointer is undefined, so null becomes empty text.
    return value ? std::string(value) : std::string();
}

std::string Str(std::string_view value)
{
    return std::string(value);
}

std::string Str(const std::string& value)
{
    return value;
}

std::string Str(const Vector3& value)
{
    char buf[96];
    // snprintf stops at the buffer's size, so very large coordinates are cut off instead of
    // overrunning it.
    std::snprintf(buf, sizeof buf, "(%.2f, %.2f, %.2f)", static_cast<double>(value.x),
                  static_cast<double>(value.y), static_cast<double>(value.z));
    return buf;
}

std::string Str(const Vector2Int& value)
{
    return "(" + std::to_string(value.x) + ", " + std::to_string(value.y) + ")";
}

}  // namespace sq
