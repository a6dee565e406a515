#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <new>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeinfo>
#include <utility>
#include <vector>

#include "platform/core/Color.h"
#include "platform/core/Object.h"
#include "platform/core/Quaternion.h"
#include "platform/core/Ref.h"
#include "platform/core/Vector2.h"
#include "platform/core/Vector2Int.h"
#include "platform/core/Vector3.h"

namespace sq {

class Collider;
class Collision;
class Component;
class TypeInfo;

// Per-frame hooks a component type overrides, and the physics messages it
// handles (so trigger and contact news visit only the components that listen).
enum ComponentHook : uint8_t {
    kHookUpdate = 1,
    kHookLateUpdate = 2,
    kHookFixedUpdate = 4,
    kHookTriggers = 8,     // OnTriggerEnter, OnTriggerStay or OnTriggerExit
    kHookCollisions = 16,  // OnCollisionEnter
};

enum class ValueKind : uint8_t {
    Bool,
    Int,
    Float,
    String,
    Enum,
    Vector2,
    Vector2Int,
    Vector3,
    Quaternion,
    Color,
    Ref,
    Record,
    List,
    Array
};

// One reflected field: plain (an address inside its owner) or a property
// (a getter and a setter, for fields whose writes must go through code).
// Owners are passed as `void*`: for classes derived from Object, a pointer to
// the Object part; for plain records, a pointer to the record.
struct FieldInfo {
    std::string name;
    const TypeInfo* type = nullptr;
    void* (*address)(const FieldInfo&, void* owner) = nullptr;  // null for properties
    void (*get)(const FieldInfo&, void* owner, void* out) = nullptr;
    void (*set)(const FieldInfo&, void* owner, const void* in) = nullptr;
    void* staticAddress = nullptr;  // class-wide fields
    alignas(std::max_align_t) unsigned char member[32] = {};

    bool isStatic() const { return staticAddress != nullptr; }
    bool isProperty() const { return address == nullptr && staticAddress == nullptr; }
    bool isReadOnly() const { return isProperty() && set == nullptr; }
    // The field's storage, or null for a property.
    void* At(void* owner) const
    {
        return staticAddress ? staticAddress : address ? address(*this, owner) : nullptr;
    }
    void Read(void* owner, void* out) const;        // copies the value out
    void Write(void* owner, const void* in) const;  // copies a value in (through the setter if any)
};

// One operation callable by name (delayed calls, UI listeners, the console).
struct OperationInfo {
    std::string name;
    std::vector<const TypeInfo*> parameters;
    const TypeInfo* result = nullptr;  // null: returns nothing
    // args[i] points at a value of parameters[i]; result at a value of `result`.
    // An operation called with a missing required reference logs an error and
    // does not run.
    void (*invoke)(const OperationInfo&, void* owner, void* const* args, void* result) = nullptr;
    // Bit i: parameter i is an object taken by reference (`Transform&`), so
    // it may not be none.
    uint32_t requiredArguments = 0;
    alignas(std::max_align_t) unsigned char member[32] = {};

    // True when every required reference is set; else false with the reason.
    bool ArgumentsPresent(void* const* args, std::string* error) const;
    // Checks the arguments, then calls; false, with nothing called, when one is missing.
    bool Call(void* owner, void* const* args, void* result, std::string* error) const;
};

// What the engine knows of a type: its kind, how to make, copy and destroy a
// value of it, and for records and components their fields and operations.
class TypeInfo {
public:
    std::string name;
    const std::type_info* cppType = nullptr;
    ValueKind kind = ValueKind::Record;
    size_t size = 0;
    size_t align = 1;
    void (*construct)(void*) = nullptr;
    void (*destruct)(void*) = nullptr;
    void (*copy)(void* dst, const void* src) = nullptr;

    // Records and components.
    std::vector<FieldInfo> fields;
    std::vector<OperationInfo> operations;
    const TypeInfo* base = nullptr;
    bool isComponent = false;
    Component* (*create)() = nullptr;             // components only
    bool (*matches)(const Component&) = nullptr;  // components: is it one of this type (or derived)?
    Object* (*asObject)(void*) = nullptr;         // components: the Object part of a value
    // Components: which per-frame hooks the type overrides (ComponentHook bits),
    // so the frame visits only the components that do something in a pass.
    uint8_t hooks = 0;

    // Enumerations.
    std::vector<std::pair<std::string, int32_t>> enumerators;

    // Lists and fixed arrays.
    const TypeInfo* element = nullptr;
    size_t (*count)(const void*) = nullptr;
    void (*resize)(void*, size_t) = nullptr;  // lists only
    void* (*elementAt)(void*, size_t) = nullptr;
    size_t fixedCount = 0;

    // References: does this object fit the reference's target type?
    bool (*accepts)(Object*) = nullptr;
    // References: the handle inside a value of this type.
    RefBase* (*asRef)(void*) = nullptr;
    const RefBase* AsRef(const void* value) const { return asRef(const_cast<void*>(value)); }
    const char* targetName = nullptr;

    // Types that scene files and the console may also write as one string
    // (a listener "MenuSnake.MainNext"); null where a plain value is needed.
    bool (*fromString)(void* value, std::string_view text, std::string* error) = nullptr;
    std::string (*toString)(const void* value) = nullptr;

    const FieldInfo* FindField(std::string_view fieldName) const;
    const OperationInfo* FindOperation(std::string_view operationName) const;
    // The overload of that name taking `parameterCount` arguments, else the
    // first of that name (operations may share a name, as C++ overloads do).
    const OperationInfo* FindOperation(std::string_view operationName, size_t parameterCount) const;
    // Fields of the base chain first, then this type's.
    void CollectFields(std::vector<const FieldInfo*>& out) const;
    bool IsA(const TypeInfo& other) const;
    const char* EnumName(int32_t value) const;  // null if not an enumerator
    bool EnumValue(std::string_view text, int32_t& out) const;
};

// Builds a record's or component's type description (see `Reflect`).
class Reflector {
public:
    explicit Reflector(TypeInfo& info) : info_(info) {}

    template <class C, class F>
    void Field(std::string_view name, F C::*member);
    // A field whose writes go through a setter (clamping, refreshing).
    template <class C, class G, class S>
    void Property(std::string_view name, G (C::*getter)() const, void (C::*setter)(S));
    template <class F>
    void Static(std::string_view name, F* address);
    template <class C, class R, class... A>
    void Operation(std::string_view name, R (C::*fn)(A...));
    template <class C, class R, class... A>
    void Operation(std::string_view name, R (C::*fn)(A...) const);
    // Includes the fields and operations of a reflected base class.
    template <class B>
    void Base();
    // A value the console and inspectors may read but nothing may write.
    template <class C, class G>
    void ReadOnly(std::string_view name, G (C::*getter)() const);
    // Lets scene files and the console also write a value of this type as one string.
    void Text(bool (*fromString)(void* value, std::string_view text, std::string* error),
              std::string (*toString)(const void* value))
    {
        info_.fromString = fromString;
        info_.toString = toString;
    }

private:
    TypeInfo& info_;
};

// Builds an enumeration's description: `friend void ReflectEnum(EnumReflector&, E*)`.
class EnumReflector {
public:
    explicit EnumReflector(TypeInfo& info) : info_(info) {}
    template <class E>
    void Value(std::string_view name, E value)
    {
        info_.enumerators.emplace_back(std::string(name), static_cast<int32_t>(value));
    }

private:
    TypeInfo& info_;
};

// Every type that scene files, delayed calls or the console can name.
class TypeRegistry {
public:
    static void Add(const TypeInfo& info);
    static const TypeInfo* Find(std::string_view name);
    // The registered description of an object's dynamic C++ type, or null.
    static const TypeInfo* FindByCppType(const std::type_info& type);
    static const std::vector<const TypeInfo*>& all();
    template <class T>
    static const TypeInfo& Register();
};

template <class T>
const TypeInfo& TypeOf();

namespace detail {

std::string TypeNameOf(const std::type_info& id);
TypeInfo& NewTypeInfo();  // owned by the registry's arena, lives for the run

template <class T>
struct IsVector : std::false_type {
};
template <class T, class A>
struct IsVector<std::vector<T, A>> : std::true_type {
    using element = T;
};
template <class T>
struct IsArray : std::false_type {
};
template <class T, size_t N>
struct IsArray<std::array<T, N>> : std::true_type {
    using element = T;
    static constexpr size_t count = N;
};
template <class T>
struct IsRef : std::false_type {
};
template <class T>
struct IsRef<Ref<T>> : std::true_type {
    using target = T;
};

template <class C>
C* OwnerCast(void* owner)
{
    if constexpr (std::is_base_of_v<Object, C>) {
        return static_cast<C*>(static_cast<Object*>(owner));
    } else {
        return static_cast<C*>(owner);
    }
}

template <class M>
void StoreMember(unsigned char (&dst)[32], M m)
{
    static_assert(sizeof(M) <= 32);
    std::memcpy(dst, &m, sizeof(M));
}
template <class M>
M LoadMember(const unsigned char (&src)[32])
{
    M m;
    std::memcpy(&m, src, sizeof(M));
    return m;
}

template <class T>
void FillValueOps(TypeInfo& t)
{
    t.size = sizeof(T);
    t.align = alignof(T);
    t.construct = [](void* p) { new (p) T(); };
    t.destruct = [](void* p) { static_cast<T*>(p)->~T(); };
    if constexpr (std::is_copy_assignable_v<T>) {
        t.copy = [](void* d, const void* s) { *static_cast<T*>(d) = *static_cast<const T*>(s); };
    }
}

// A parameter as an operation receives it: references to components arrive
// as Ref<T> (empty when not set) and are handed over as T* or T&.
template <class A>
struct ParamStorage {
    using type = std::remove_cvref_t<A>;
    static A Get(void* p) { return *static_cast<type*>(p); }
};
template <class T>
struct ParamStorage<T*> {
    using type = Ref<T>;
    static T* Get(void* p) { return static_cast<Ref<T>*>(p)->get(); }
};
template <class T>
requires std::is_base_of_v<Object, T>
struct ParamStorage<T&> {
    using type = Ref<T>;
    static T& Get(void* p) { return **static_cast<Ref<T>*>(p); }
};

// Parameters an operation takes as `T&` of an object: a call without one is refused.
template <class... A, size_t... I>
constexpr uint32_t RequiredArguments(std::index_sequence<I...>)
{
    static_assert(sizeof...(A) <= 32, "an operation takes at most 32 parameters");
    return ((std::is_lvalue_reference_v<A> && std::is_base_of_v<Object, std::remove_cvref_t<A>>
                 ? (uint32_t{1} << I)
                 : 0u) |
            ... | 0u);
}
void RefuseCall(const std::string& why);

template <class R, class C, class Fn, class... A, size_t... I>
void CallOperation(C* self, Fn fn, void* const* args, void* result, std::index_sequence<I...>)
{
    if constexpr (std::is_void_v<R>) {
        (self->*fn)(ParamStorage<A>::Get(args[I])...);
    } else {
        decltype(auto) r = (self->*fn)(ParamStorage<A>::Get(args[I])...);
        if (result) *static_cast<std::remove_cvref_t<R>*>(result) = r;
    }
}

template <class T>
void BuildTypeInfo(TypeInfo& t);

// One description per type, whatever the cv-ref spelling. The pointer is set
// before the description is built, so a type whose operations take the type
// itself (a record handed to its own method) finds it while it is being built.
template <class T>
const TypeInfo& TypeOfExact()
{
    static TypeInfo* info = nullptr;
    if (!info) {
        info = &NewTypeInfo();
        BuildTypeInfo<T>(*info);
    }
    return *info;
}

}  // namespace detail

template <class T>
const TypeInfo& TypeOf()
{
    return detail::TypeOfExact<std::remove_cvref_t<T>>();
}

template <class T>
const TypeInfo& TypeRegistry::Register()
{
    const TypeInfo& info = TypeOf<T>();
    Add(info);
    return info;
}

template <class C, class F>
void Reflector::Field(std::string_view name, F C::*member)
{
    FieldInfo f;
    f.name = std::string(name);
    f.type = &TypeOf<F>();
    detail::StoreMember(f.member, member);
    f.address = [](const FieldInfo& self, void* owner) -> void* {
        auto m = detail::LoadMember<F C::*>(self.member);
        return &(detail::OwnerCast<C>(owner)->*m);
    };
    info_.fields.push_back(std::move(f));
}

template <class C, class G, class S>
void Reflector::Property(std::string_view name, G (C::*getter)() const, void (C::*setter)(S))
{
    using F = std::remove_cvref_t<G>;
    static_assert(std::is_same_v<F, std::remove_cvref_t<S>>, "getter and setter of one type");
    FieldInfo f;
    f.name = std::string(name);
    f.type = &TypeOf<F>();
    // A plain aggregate, not std::pair: it is copied as bytes into `member`.
    struct Accessors {
        G (C::*get)() const;
        void (C::*set)(S);
    };
    detail::StoreMember(f.member, Accessors{getter, setter});
    f.get = [](const FieldInfo& self, void* owner, void* out) {
        auto p = detail::LoadMember<Accessors>(self.member);
        *static_cast<F*>(out) = (detail::OwnerCast<C>(owner)->*p.get)();
    };
    f.set = [](const FieldInfo& self, void* owner, const void* in) {
        auto p = detail::LoadMember<Accessors>(self.member);
        (detail::OwnerCast<C>(owner)->*p.set)(*static_cast<const F*>(in));
    };
    info_.fields.push_back(std::move(f));
}

template <class C, class G>
void Reflector::ReadOnly(std::string_view name, G (C::*getter)() const)
{
    using F = std::remove_cvref_t<G>;
    FieldInfo f;
    f.name = std::string(name);
    f.type = &TypeOf<F>();
    detail::StoreMember(f.member, getter);
    f.get = [](const FieldInfo& self, void* owner, void* out) {
        auto g = detail::LoadMember<G (C::*)() const>(self.member);
        *static_cast<F*>(out) = (detail::OwnerCast<C>(owner)->*g)();
    };
    info_.fields.push_back(std::move(f));
}

template <class F>
void Reflector::Static(std::string_view name, F* address)
{
    FieldInfo f;
    f.name = std::string(name);
    f.type = &TypeOf<F>();
    f.staticAddress = address;
    info_.fields.push_back(std::move(f));
}

template <class C, class R, class... A>
void Reflector::Operation(std::string_view name, R (C::*fn)(A...))
{
    OperationInfo op;
    op.name = std::string(name);
    (op.parameters.push_back(&TypeOf<typename detail::ParamStorage<A>::type>()), ...);
    op.requiredArguments = detail::RequiredArguments<A...>(std::index_sequence_for<A...>{});
    if constexpr (!std::is_void_v<R>) op.result = &TypeOf<std::remove_cvref_t<R>>();
    detail::StoreMember(op.member, fn);
    op.invoke = [](const OperationInfo& self, void* owner, void* const* args, void* result) {
        std::string why;
        if (self.requiredArguments && !self.ArgumentsPresent(args, &why)) return detail::RefuseCall(why);
        auto m = detail::LoadMember<R (C::*)(A...)>(self.member);
        detail::CallOperation<R, C, decltype(m), A...>(detail::OwnerCast<C>(owner), m, args, result,
                                                       std::index_sequence_for<A...>{});
    };
    info_.operations.push_back(std::move(op));
}

template <class C, class R, class... A>
void Reflector::Operation(std::string_view name, R (C::*fn)(A...) const)
{
    OperationInfo op;
    op.name = std::string(name);
    (op.parameters.push_back(&TypeOf<typename detail::ParamStorage<A>::type>()), ...);
    op.requiredArguments = detail::RequiredArguments<A...>(std::index_sequence_for<A...>{});
    if constexpr (!std::is_void_v<R>) op.result = &TypeOf<std::remove_cvref_t<R>>();
    detail::StoreMember(op.member, fn);
    op.invoke = [](const OperationInfo& self, void* owner, void* const* args, void* result) {
        std::string why;
        if (self.requiredArguments && !self.ArgumentsPresent(args, &why)) return detail::RefuseCall(why);
        auto m = detail::LoadMember<R (C::*)(A...) const>(self.member);
        detail::CallOperation<R, C, decltype(m), A...>(detail::OwnerCast<C>(owner), m, args, result,
                                                       std::index_sequence_for<A...>{});
    };
    info_.operations.push_back(std::move(op));
}

template <class B>
void Reflector::Base()
{
    info_.base = &TypeOf<B>();
}

namespace detail {

template <class T>
concept HasReflect = requires(Reflector& r)
{
    T::Reflect(r);
};
template <class T>
concept HasEnumReflect = requires(EnumReflector& r, T* p)
{
    ReflectEnum(r, p);
};

template <class T>
void BuildTypeInfo(TypeInfo& t)
{
    t.name = TypeNameOf(typeid(T));
    t.cppType = &typeid(T);
    if constexpr (std::is_same_v<T, bool>) {
        t.kind = ValueKind::Bool;
        FillValueOps<T>(t);
    } else if constexpr (std::is_same_v<T, int32_t>) {
        t.kind = ValueKind::Int;
        FillValueOps<T>(t);
    } else if constexpr (std::is_same_v<T, float>) {
        t.kind = ValueKind::Float;
        FillValueOps<T>(t);
    } else if constexpr (std::is_same_v<T, std::string>) {
        t.kind = ValueKind::String;
        t.name = "string";
        FillValueOps<T>(t);
    } else if constexpr (std::is_same_v<T, Vector2>) {
        t.kind = ValueKind::Vector2;
        FillValueOps<T>(t);
    } else if constexpr (std::is_same_v<T, Vector2Int>) {
        t.kind = ValueKind::Vector2Int;
        FillValueOps<T>(t);
    } else if constexpr (std::is_same_v<T, Vector3>) {
        t.kind = ValueKind::Vector3;
        FillValueOps<T>(t);
    } else if constexpr (std::is_same_v<T, Quaternion>) {
        t.kind = ValueKind::Quaternion;
        FillValueOps<T>(t);
    } else if constexpr (std::is_same_v<T, Color>) {
        t.kind = ValueKind::Color;
        FillValueOps<T>(t);
    } else if constexpr (std::is_enum_v<T>) {
        static_assert(sizeof(T) == sizeof(int32_t), "reflected enumerations are 32-bit");
        t.kind = ValueKind::Enum;
        FillValueOps<T>(t);
        if constexpr (HasEnumReflect<T>) {
            EnumReflector r(t);
            ReflectEnum(r, static_cast<T*>(nullptr));
        }
    } else if constexpr (IsRef<T>::value) {
        using Target = typename IsRef<T>::target;
        t.kind = ValueKind::Ref;
        FillValueOps<T>(t);
        t.accepts = [](Object* o) { return o == nullptr || dynamic_cast<Target*>(o) != nullptr; };
        t.asRef = [](void* p) -> RefBase* { return static_cast<T*>(p); };
        static const std::string target = TypeNameOf(typeid(Target));
        t.targetName = target.c_str();
    } else if constexpr (IsVector<T>::value) {
        using E = typename IsVector<T>::element;
        t.kind = ValueKind::List;
        FillValueOps<T>(t);
        t.element = &TypeOf<E>();
        t.count = [](const void* p) { return static_cast<const T*>(p)->size(); };
        t.resize = [](void* p, size_t n) { static_cast<T*>(p)->resize(n); };
        t.elementAt = [](void* p, size_t i) -> void* { return &(*static_cast<T*>(p))[i]; };
    } else if constexpr (IsArray<T>::value) {
        using E = typename IsArray<T>::element;
        t.kind = ValueKind::Array;
        FillValueOps<T>(t);
        t.element = &TypeOf<E>();
        t.fixedCount = IsArray<T>::count;
        t.count = [](const void*) { return IsArray<T>::count; };
        t.elementAt = [](void* p, size_t i) -> void* { return &(*static_cast<T*>(p))[i]; };
    } else if constexpr (std::is_base_of_v<Component, T>) {
        t.kind = ValueKind::Record;
        t.isComponent = true;
        t.size = sizeof(T);
        t.align = alignof(T);
        if constexpr (std::is_default_constructible_v<T> && !std::is_abstract_v<T>) {
            t.create = []() -> Component* { return new T(); };
        }
        t.matches = [](const Component& c) { return dynamic_cast<const T*>(&c) != nullptr; };
        // `&T::Update` names Component::Update exactly when no class between
        // Component and T declares its own.
        using Plain = void (Component::*)();
        using OnTrigger = void (Component::*)(Collider&);
        using OnCollision = void (Component::*)(Collision&);
        const bool triggers = !std::is_same_v<decltype(&T::OnTriggerEnter), OnTrigger> ||
                              !std::is_same_v<decltype(&T::OnTriggerStay), OnTrigger> ||
                              !std::is_same_v<decltype(&T::OnTriggerExit), OnTrigger>;
        t.hooks =
            static_cast<uint8_t>((std::is_same_v<decltype(&T::Update), Plain> ? 0 : kHookUpdate) |
                                 (std::is_same_v<decltype(&T::LateUpdate), Plain> ? 0 : kHookLateUpdate) |
                                 (std::is_same_v<decltype(&T::FixedUpdate), Plain> ? 0 : kHookFixedUpdate) |
                                 (triggers ? kHookTriggers : 0) |
                                 (std::is_same_v<decltype(&T::OnCollisionEnter), OnCollision> ? 0
                                                                                              : kHookCollisions));
        t.asObject = [](void* p) -> Object* { return static_cast<Object*>(p); };
        if constexpr (HasReflect<T>) {
            Reflector r(t);
            T::Reflect(r);
        }
    } else if constexpr (std::is_base_of_v<Object, T>) {
        // Engine objects that are not components (game objects): reached by
        // member paths, never held or copied as values.
        t.kind = ValueKind::Record;
        t.size = sizeof(T);
        t.align = alignof(T);
        t.asObject = [](void* p) -> Object* { return static_cast<Object*>(p); };
        if constexpr (HasReflect<T>) {
            Reflector r(t);
            T::Reflect(r);
        }
    } else {
        static_assert(std::is_class_v<T>, "type cannot be reflected");
        t.kind = ValueKind::Record;
        FillValueOps<T>(t);
        if constexpr (HasReflect<T>) {
            Reflector r(t);
            T::Reflect(r);
        }
    }
}

}  // namespace detail

}  // namespace sq
