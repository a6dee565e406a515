#pragma once

#include <string>
#include <string_view>

namespace sq {

class Object;
class Reflector;
class TypeInfo;

// One listener of a control as the scene file stores it: a component
// operation by name, on the component of that type at `target` (or, with no
// target, the first one in the loaded scenes), with a fixed argument or the
// event's own value. The target is looked up each time the call runs, so a
// listener whose object is gone logs an error and does nothing.
//
// Written in a scene file either as an object {"target": "/Canvas/Menu",
// "call": "MenuSnake.SetPanel", "arg": "2"} or as one string
// "[PATH:]Type.Operation[(ARG)]", e.g. "MenuSnake.MainNext" or
// "/Canvas/Menu:MenuSnake.SetPanel(2)".
struct PersistentCall {
    std::string target;  // object path; empty: the first component of the type
    std::string call;    // "Type.Operation"
    std::string arg;     // argument as console text; empty: the event's value, if any

    // Fields, and the one-string form (set on the type while it is described).
    static void Reflect(Reflector& r);

    static bool Parse(std::string_view text, PersistentCall& out, std::string* error);
    std::string ToString() const;

    // Runs the call. `valueType`/`value` are the event's value (null for an
    // event without one); `context` names the control in log lines.
    bool Invoke(const TypeInfo* valueType, const void* value, const Object* context) const;
};

}  // namespace sq
