#pragma once

#include <string_view>

namespace sq {

class Object;
class TypeInfo;

// How a reference to an asset is written in scene files and console lines:
// by its name ("hiss", "SnakeSkin2"). The module that owns a kind of asset
// registers the lookup for the reference's target type ("AudioClip").
class AssetResolvers {
public:
    using Lookup = Object* (*)(std::string_view name);
    static void Register(std::string_view targetTypeName, Lookup lookup);
    // The asset of that name for a reference of `refType`, or null.
    static Object* Find(const TypeInfo& refType, std::string_view name);
};

}  // namespace sq
