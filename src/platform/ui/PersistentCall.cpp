/*
 * Turns a listener's text into a target, a call and an argument, and later runs it through
 * reflection. Parse checks only the shape of the text; whether the type, operation and object
 * exist is found out by Invoke, on each run. Invoke finds the operation, then the component, then
 * builds the argument and a place for the result in local Slots, and only then makes the call. A
 * failure at any step before that logs an error and returns false with nothing called.
 */
#include "platform/ui/PersistentCall.h"

#include <cmath>
#include <cstddef>
#include <new>

#include "platform/core/Debug.h"
#include "platform/core/GameObject.h"
#include "platform/reflect/MemberPath.h"
#include "platform/reflect/TypeInfo.h"
#include "platform/reflect/ValueText.h"

namespace sq {

namespace {

std::string_view Trim(std::string_view s)
{
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t'))
        s.remove_prefix(1);
    // Also strips a carriage return, which a line read from a file with Windows line endings
    // leaves at its end.
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r'))
        s.remove_suffix(1);
    return s;
}

// Lets a parser report and leave in one return statement; error may be null when the caller wants
// no message.
bool Fail(std::string* error, std::string message)
{
    if (error) *error = std::move(message);
    return false;
}

// A value of a reflected type in local storage, destroyed on the way out.
class Slot {
public:
    // Meant to be called once per Slot. On false nothing was constructed, at() stays null and the
    // destructor does nothing.
    bool Hold(const TypeInfo& type)
    {
        // The buffer is fixed, so a type must fit its 256 bytes and its alignment, and must be
        // default constructible through reflection.
        if (type.size > sizeof buf_ || type.align > alignof(std::max_align_t) || !type.construct)
            return false;
        type_ = &type;
        type.construct(buf_);
        return true;
    }
    ~Slot()
    {
        if (type_) type_->destruct(buf_);
    }
    void* at() { return type_ ? buf_ : nullptr; }

private:
    const TypeInfo* type_ = nullptr;
    alignas(std::max_align_t) unsigned char buf_[256];
};

// The event's value handed to a parameter of another numeric type: a
// dropdown's index to a float operation, a slider's value to an int one.
bool Convert(const TypeInfo& from, const void* value, const TypeInfo& to, void* out)
{
    // Types are compared by address, which relies on one TypeInfo object per type.
    if (&from == &to) {
        to.copy(out, value);
        return true;
    }
    if (from.kind == ValueKind::Int && to.kind == ValueKind::Float) {
        *static_cast<float*>(out) = static_cast<float>(*static_cast<const int32_t*>(value));
        return true;
    }
    // Rounds to the nearest whole number, halves away from zero: 2.5 gives 3 and -2.5 gives -3,
    // where a plain cast would give 2 and -2.
    if (from.kind == ValueKind::Float && to.kind == ValueKind::Int) {
        *static_cast<int32_t*>(out) = static_cast<int32_t>(std::lround(*static_cast<const float*>(value)));
        return true;
    }
    return false;
}

}  // namespace

void PersistentCall::Reflect(Reflector& r)
{
    r.Field("target", &PersistentCall::target);
    r.Field("call", &PersistentCall::call);
    r.Field("arg", &PersistentCall::arg);
    // Scene files write a listener in one string: "[PATH:]Type.Op[(ARG)]".
    r.Text([](void* value, std::string_view text,
              std::string* error) { return Parse(text, *static_cast<PersistentCall*>(value), error); },
           [](const void* value) { return static_cast<const PersistentCall*>(value)->ToString(); });
}

bool PersistentCall::Parse(std::string_view text, PersistentCall& out, std::string* error)
{
    text = Trim(text);
    // Filled in place of out, so a failed parse leaves the caller's value untouched.
    PersistentCall result;
    // The path is cut off first, so dots or brackets in it are not taken for those of the call. A
    // colon is looked for only after a leading slash, so one inside an argument of a pathless call
    // is harmless.
    if (!text.empty() && text.front() == '/') {
        const size_t colon = text.find(':');
        if (colon == std::string_view::npos)
            return Fail(error, "expected PATH:Type.Operation, got '" + std::string(text) + "'");
        result.target = std::string(Trim(text.substr(0, colon)));
        text = Trim(text.substr(colon + 1));
    }
    if (const size_t open = text.find('('); open != std::string_view::npos) {
        if (text.back() != ')') return Fail(error, "unclosed argument in '" + std::string(text) + "'");
        // In "MenuSnake.SetPanel(2)" open is 18 and the size 21, so 21 - 18 - 2 = 1 character is
        // taken. The closing bracket was checked above, so the length cannot wrap below zero.
        // Empty brackets give an empty arg, the same as none.
        result.arg = std::string(Trim(text.substr(open + 1, text.size() - open - 2)));
        text = Trim(text.substr(0, open));
    }
    const size_t dot = text.find('.');
    // Both sides of the first dot need at least one character; Invoke splits at the same dot.
    if (dot == std::string_view::npos || dot == 0 || dot + 1 == text.size())
        return Fail(error, "expected Type.Operation, got '" + std::string(text) + "'");
    result.call = std::string(text);
    out = std::move(result);
    return true;
}

std::string PersistentCall::ToString() const
{
    std::string s;
    if (!target.empty()) s = target + ":";
    s += call;
    if (!arg.empty()) s += "(" + arg + ")";
    return s;
}

bool PersistentCall::Invoke(const TypeInfo* valueType, const void* value, const Object* context) const
{
    auto error = [&](const std::string& why) {
        Debug::LogError("UI listener " + ToString() + ": " + why, context);
        return false;
    };
    const size_t dot = call.find('.');
    // Checked again because call is also a plain reflected field, which can be filled without
    // going through Parse.
    if (dot == std::string::npos) return error("expected Type.Operation");
    const std::string typeName = call.substr(0, dot);
    const std::string opName = call.substr(dot + 1);
    const TypeInfo* type = TypeRegistry::Find(typeName);
    // The call is made on a component found in the scene, so other reflected types are refused.
    if (!type || !type->isComponent) return error("no component type " + typeName);
    // A fixed argument or the event's value picks the one-argument overload.
    const OperationInfo* op = type->FindOperation(opName, !arg.empty() || valueType ? 1 : 0);
    if (!op) return error(typeName + " has no operation " + opName);

    Component* component = nullptr;
    if (target.empty()) {
        component = MemberPath::FindFirst(*type);
        if (!component) return error("no " + typeName + " in the scene");
    } else {
        std::string why;
        auto* go = static_cast<GameObject*>(ResolveScenePath(target, TypeOf<Ref<GameObject>>(), &why));
        if (!go) return error(why);
        component = go->GetComponent(*type);
        if (!component) return error("no " + typeName + " on " + target);
    }

    if (op->parameters.size() > 1) {
        return error(opName + " takes " + std::to_string(op->parameters.size()) +
                     " arguments; a listener passes one at most");
    }
    // Both live until the function returns, so the argument outlasts the call and each held value
    // is destroyed on the error paths too.
    Slot argument, result;
    void* args[1] = {nullptr};
    if (op->parameters.size() == 1) {
        const TypeInfo& param = *op->parameters[0];
        if (!argument.Hold(param)) return error("argument type " + param.name + " cannot be held");
        // A fixed argument wins over the event's value, which is then ignored.
        if (!arg.empty()) {
            std::string why;
            if (!ParseValue(param, argument.at(), arg, ResolveScenePath, &why))
                return error("argument: " + why);
        } else if (!valueType || !Convert(*valueType, value, param, argument.at())) {
            return error(opName + " needs an argument of type " + param.name);
        }
        args[0] = argument.at();
    }
    // The result is held only so that the operation has somewhere to write it; it is dropped
    // afterwards. Without a result type, at() passes null.
    if (op->result && !result.Hold(*op->result)) return error("result type cannot be held");
    std::string why;
    if (!op->Call(static_cast<Object*>(component), args, result.at(), &why)) return error(why);
    return true;
}

}  // namespace sq
