#pragma once

#include <string>
#include <string_view>

#include "platform/reflect/TypeInfo.h"

namespace sq {

// Records to and from JSON text. Writing gives members in declaration order
// and floats in their shortest round-trip form; reading accepts members in any
// order and any whitespace, leaves missing members at their values, and
// reports text that is not JSON of the record's shape as an error.
class JsonUtility {
public:
    static std::string ToJson(const TypeInfo& type, const void* record, bool prettyPrint);
    static bool FromJson(const TypeInfo& type, void* record, std::string_view text, std::string* error);

    template <class T>
    static std::string ToJson(const T& record, bool prettyPrint = false)
    {
        return ToJson(TypeOf<T>(), &record, prettyPrint);
    }
    template <class T>
    static bool FromJsonOverwrite(std::string_view text, T& record, std::string* error = nullptr)
    {
        return FromJson(TypeOf<T>(), &record, text, error);
    }
};

}  // namespace sq
