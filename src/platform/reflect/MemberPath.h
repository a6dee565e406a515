#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace sq {

class Component;
class TypeInfo;
struct FieldInfo;

// A member named the way game code reaches it from a component:
// "[/PATH:]Type.member.member". `Type` alone is the first component of that
// type on an active object, in scene order, else the first on an inactive one;
// "/PATH:Type" is the one on the object at PATH. Each step after the type is a
// field or property of a record or component, a reference followed to its
// object, `transform` or `gameObject` of any component, or `enabled` of a
// component. The console and inspectors read and write through it.
class MemberPath {
public:
    // Parses the text and finds the component; false with the reason.
    bool Parse(std::string_view text, std::string* error);

    // Null when no component of the type is loaded (class-wide members still resolve).
    Component* component() const { return component_; }
    const TypeInfo& type() const { return *type_; }
    // The steps after the type ("transform", "position").
    const std::vector<std::string>& members() const { return members_; }

    // The member's value as the console shows it (see FormatValue).
    bool Read(std::string& text, std::string* error) const;
    // Sets the member from console text; references resolve in the loaded
    // scenes and properties are written through their setters.
    bool Write(std::string_view text, std::string* error) const;

    // The first component of a type on an active object, in scene order,
    // else the first on an inactive one; null if there is none.
    static Component* FindFirst(const TypeInfo& type);

private:
    struct Place;
    bool Walk(Place& place, std::string* error) const;

    Component* component_ = nullptr;
    const TypeInfo* type_ = nullptr;
    std::vector<std::string> members_;
};

}  // namespace sq
