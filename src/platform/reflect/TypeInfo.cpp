/*
 * Keeps the registry of type descriptions and answers lookups by name, C++ type, field, operation
 * and enumerator. The header's templates obtain a blank description from NewTypeInfo and fill it
 * in, but registry searches see it only after TypeRegistry::Add lists it. Member lookups climb
 * from the derived type to its bases, so a derived member hides a base member of the same name.
 */
#include "platform/reflect/TypeInfo.h"

#include <cxxabi.h>

#include <cstdlib>
#include <deque>
#include <memory>

#include "platform/core/Component.h"
#include "platform/core/Debug.h"

namespace sq {

namespace {
struct Registry {
    std::deque<TypeInfo> arena;  // stable addresses: type infos live for the run
    std::vector<const TypeInfo*> named;
};
Registry& TheRegistry()
{
    // Built on first use, so types described during static initialization find it ready.
    static Registry r;
    return r;
}
}  // namespace

bool OperationInfo::ArgumentsPresent(void* const* args, std::string* error) const
{
    for (size_t i = 0; i < parameters.size() && i < 32; ++i) {
        // Bit i stands for parameter i: a mask of 2 (binary 10) requires only the second, reported
        // as "argument 2".
        if (!(requiredArguments & (uint32_t{1} << i))) continue;
        const TypeInfo& p = *parameters[i];
        if (args && args[i] && p.asRef(args[i])->object()) continue;
        if (error)
            *error = name + ": argument " + std::to_string(i + 1) + " (" + (p.targetName ? p.targetName : p.name) +
                     ") is none";
        return false;
    }
    return true;
}

bool OperationInfo::Call(void* owner, void* const* args, void* result, std::string* error) const
{
    // invoke repeats this check but only logs a refusal; checking here hands the reason to the
    // caller.
    if (requiredArguments && !ArgumentsPresent(args, error)) return false;
    invoke(*this, owner, args, result);
    return true;
}

namespace detail {

void RefuseCall(const std::string& why)
{
    Debug::LogError("Call refused: " + why);
}

TypeInfo& NewTypeInfo()
{
    return TheRegistry().arena.emplace_back();
}

std::string TypeNameOf(const std::type_info& id)
{
    int status = 0;
    // __cxa_demangle returns a malloc'd buffer, so it must be released with free, not delete.
    std::unique_ptr<char, void (*)(void*)> demangled(
        abi::__cxa_demangle(id.name(), nullptr, nullptr, &status), std::free);
    std::string name = status == 0 && demangled ? demangled.get() : id.name();
    // Our own types are named without the namespace, as scene files write them.
    const std::string prefix = "sq::";
    // Strips inner names too: "sq::Ref<sq::Door>" becomes "Ref<Door>".
    for (size_t at = name.find(prefix); at != std::string::npos; at = name.find(prefix))
        name.erase(at, prefix.size());
    return name;
}

}  // namespace detail

void FieldInfo::Read(void* owner, void* out) const
{
    if (void* at = At(owner)) {
        // Assigns rather than constructs, so `out` must already hold a live value of the field's
        // type.
        type->copy(out, at);
    } else {
        get(*this, owner, out);
    }
}

void FieldInfo::Write(void* owner, const void* in) const
{
    if (void* at = At(owner)) {
        // A read-only property has neither address nor setter, so a write to it is silently
        // dropped.
        type->copy(at, in);
    } else if (set) {
        set(*this, owner, in);
    }
}

const FieldInfo* TypeInfo::FindField(std::string_view fieldName) const
{
    for (const TypeInfo* t = this; t; t = t->base) {
        for (const auto& f : t->fields) {
            if (f.name == fieldName) return &f;
        }
    }
    return nullptr;
}

const OperationInfo* TypeInfo::FindOperation(std::string_view operationName) const
{
    for (const TypeInfo* t = this; t; t = t->base) {
        for (const auto& o : t->operations) {
            if (o.name == operationName) return &o;
        }
    }
    return nullptr;
}

const OperationInfo* TypeInfo::FindOperation(std::string_view operationName, size_t parameterCount) const
{
    for (const TypeInfo* t = this; t; t = t->base) {
        for (const auto& o : t->operations) {
            if (o.name == operationName && o.parameters.size() == parameterCount) return &o;
        }
    }
    // The result may take a different number of arguments than asked for, so callers must check
    // before filling args.
    return FindOperation(operationName);
}

void TypeInfo::CollectFields(std::vector<const FieldInfo*>& out) const
{
    // The deepest base comes first; a field name declared again in a derived type is listed twice.
    if (base) base->CollectFields(out);
    for (const auto& f : fields)
        out.push_back(&f);
}

bool TypeInfo::IsA(const TypeInfo& other) const
{
    for (const TypeInfo* t = this; t; t = t->base) {
        // Comparing addresses is enough because TypeOf keeps one description per type.
        if (t == &other) return true;
    }
    return false;
}

const char* TypeInfo::EnumName(int32_t value) const
{
    for (const auto& [n, v] : enumerators) {
        if (v == value) return n.c_str();
    }
    return nullptr;
}

bool TypeInfo::EnumValue(std::string_view text, int32_t& out) const
{
    for (const auto& [n, v] : enumerators) {
        if (n == text) {
            // `out` is left untouched when no name matches.
            out = v;
            return true;
        }
    }
    return false;
}

void TypeRegistry::Add(const TypeInfo& info)
{
    auto& named = TheRegistry().named;
    for (const TypeInfo* t : named) {
        // Only the same description is skipped; of two sharing a name, Find returns the one added
        // first.
        if (t == &info) return;
    }
    named.push_back(&info);
}

const TypeInfo* TypeRegistry::Find(std::string_view name)
{
    for (const TypeInfo* t : TheRegistry().named) {
        if (t->name == name) return t;
    }
    return nullptr;
}

const TypeInfo* TypeRegistry::FindByCppType(const std::type_info& type)
{
    for (const TypeInfo* t : TheRegistry().named) {
        // Matches the exact type only: an unregistered derived class does not resolve to its
        // registered base.
        if (t->cppType && *t->cppType == type) return t;
    }
    return nullptr;
}

const std::vector<const TypeInfo*>& TypeRegistry::all()
{
    return TheRegistry().named;
}

}  // namespace sq
