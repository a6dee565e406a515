#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "platform/reflect/TypeInfo.h"

namespace sq {

class GameObject;
class Object;

// Finds the object a reference names ("/Canvas/Menu/Play", "Button@/Canvas/Menu/Play").
using RefResolver =
    std::function<Object*(std::string_view path, const TypeInfo& refType, std::string* error)>;

// Values as text, the way the console and log lines show them: booleans as
// true/false, floats in their shortest round-trip form, enumerations by name,
// references as their object's path or "none", lists as [a, b, c].
std::string FormatValue(const TypeInfo& type, const void* value);
// Shortest round-trip text of a float ("1", "0.12", "42.7").
std::string FormatFloat(float value);
std::string ObjectPath(const Object* object);

// Reads a value from console text: integers, floats, true/false, none,
// "quoted strings", enumeration names or numbers, (x, y, z) vectors and
// references by path.
bool ParseValue(const TypeInfo& type, void* value, std::string_view text, const RefResolver& resolver,
                std::string* error);

// How every reference text resolves: an asset name ("hiss"), an object path
// ("/Root/Child", then the object or its first component that fits) or
// "Type@/Root/Child". `findObject` finds the object at a path in whatever
// scope the caller reads (the loaded scenes, a file being built).
Object* ResolveReference(std::string_view text, const TypeInfo& refType,
                         const std::function<GameObject*(std::string_view path)>& findObject,
                         std::string* error);
// Splits "/Root/Child/Leaf" into "Root" and "Child/Leaf"; false if not a path.
bool SplitScenePath(std::string_view path, std::string_view& rootName, std::string_view& rest);

// The resolver that looks in the loaded scenes.
Object* ResolveScenePath(std::string_view path, const TypeInfo& refType, std::string* error);

}  // namespace sq
