/*
 * Resolves text such as Type.member.member to a value in the live scene and reads or writes it as
 * console text. Parse splits the text and finds the starting component; Read and Write then each
 * call Walk, which follows the steps afresh and leaves the result in a Place. Parse must have
 * succeeded first, because Walk starts from the type it stored. The component pointer is kept
 * between calls without owning it, so a path has to be parsed again once that component is
 * destroyed.
 */
#include "platform/reflect/MemberPath.h"

#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/core/Transform.h"
#include "platform/reflect/HeldValue.h"
#include "platform/reflect/TypeInfo.h"
#include "platform/reflect/ValueText.h"

namespace sq {

namespace {

// Callers may pass a null error to learn only the outcome; the false result lets them report and
// leave in one return.
bool Fail(std::string* error, std::string what)
{
    if (error) *error = std::move(what);
    return false;
}

std::string Unquote(std::string_view s)
{
    // The length test keeps a lone quote from counting as both ends, where size() - 2 would wrap
    // around.
    if (s.size() >= 2 && s.front() == '"' && s.back() == '"') s = s.substr(1, s.size() - 2);
    return std::string(s);
}

}  // namespace

// Where a walk ended: the value's storage (in place, or a copy read through
// a property) and the last step, so a write can go through a setter.
struct MemberPath::Place {
    const TypeInfo* type = nullptr;
    void* at = nullptr;
    const FieldInfo* lastField = nullptr;
    // Null for a class-wide member reached while no component is loaded.
    void* lastOwner = nullptr;
    // When set, this is the whole result: type and at do not describe it, so Read and Write test
    // it before they look at them.
    Component* enabledOf = nullptr;  // the last step was `enabled`
    // Copies read through properties along the way; owners of later steps
    // may live in them, so none is freed before the walk's result is used.
    std::vector<std::unique_ptr<HeldValue>> copies;
};

Component* MemberPath::FindFirst(const TypeInfo& type)
{
    Component* inactive = nullptr;
    for (GameObject* go : GameObject::AllObjects()) {
        Component* c = go->GetComponent(type);
        if (!c) continue;
        if (go->activeInHierarchy()) return c;
        // Only the first inactive hit is kept; an active one later in the scan still wins.
        if (!inactive) inactive = c;
    }
    return inactive;
}

bool MemberPath::Parse(std::string_view text, std::string* error)
{
    // Old results go first, so a failed Parse does not leave the previous path in place.
    component_ = nullptr;
    type_ = nullptr;
    members_.clear();
    std::string s = Unquote(text);
    std::string path;
    // The last colon splits path from member, and only text starting with a slash has a path:
    // /Door:Light.enabled gives /Door and Light.enabled.
    if (size_t colon = s.rfind(':'); colon != std::string::npos && !s.empty() && s[0] == '/') {
        path = s.substr(0, colon);
        s = s.substr(colon + 1);
    }
    std::vector<std::string> parts;
    size_t start = 0;
    // Running i up to s.size() itself closes the last part, which has no dot after it:
    // Light.enabled gives Light at i = 5 and enabled at i = 13.
    for (size_t i = 0; i <= s.size(); ++i) {
        if (i == s.size() || s[i] == '.') {
            parts.push_back(s.substr(start, i - start));
            start = i + 1;
        }
    }
    if (parts.size() < 2 || parts[0].empty())
        return Fail(error, "expected Type.member, got '" + std::string(text) + "'");
    const TypeInfo* type = TypeRegistry::Find(parts[0]);
    if (!type || !type->isComponent) return Fail(error, "unknown component type '" + parts[0] + "'");
    type_ = type;
    members_.assign(parts.begin() + 1, parts.end());
    if (!path.empty()) {
        std::string why;
        auto* go = static_cast<GameObject*>(ResolveScenePath(path, TypeOf<Ref<GameObject>>(), &why));
        if (!go) return Fail(error, "no object at " + path);
        component_ = go->GetComponent(*type_);
        if (!component_) return Fail(error, "no " + type_->name + " on " + path);
    } else {
        component_ = FindFirst(*type_);
    }
    return true;
}

bool MemberPath::Walk(Place& place, std::string* error) const
{
    const TypeInfo* ownerType = type_;
    // The cast to Object matters because the pointer then travels as void; game objects and
    // transforms reached later are stored the same way.
    void* owner = component_ ? static_cast<Object*>(component_) : nullptr;
    for (size_t i = 0; i < members_.size(); ++i) {
        const std::string& m = members_[i];
        const bool last = i + 1 == members_.size();
        // Steps every component (and game object) offers, as game code has them.
        Object* object = owner && ownerType->asObject ? ownerType->asObject(owner) : nullptr;
        auto* asComponent = ownerType->isComponent ? static_cast<Component*>(object) : nullptr;
        auto* asGameObject = ownerType == &TypeOf<GameObject>() ? static_cast<GameObject*>(object) : nullptr;
        if (ownerType->isComponent && m == "enabled") {
            if (!owner) return Fail(error, "no " + ownerType->name + " in the scene");
            if (!last) return Fail(error, "enabled has no members");
            place.enabledOf = asComponent;
            return true;
        }
        // A field the type itself declares under one of these names wins over the built-in step.
        if ((ownerType->isComponent || asGameObject) && (m == "transform" || m == "gameObject") &&
            !ownerType->FindField(m)) {
            if (!owner) return Fail(error, "no " + ownerType->name + " in the scene");
            GameObject& go = asGameObject ? *asGameObject : asComponent->gameObject();
            if (m == "transform") {
                ownerType = &TypeOf<Transform>();
                owner = static_cast<Object*>(&go.transform());
            } else {
                ownerType = &TypeOf<GameObject>();
                owner = static_cast<Object*>(&go);
            }
            if (last) {
                // The object itself reads as its path, as a reference would.
                place.copies.push_back(std::make_unique<HeldValue>(
                    m == "transform" ? TypeOf<Ref<Transform>>() : TypeOf<Ref<GameObject>>()));
                HeldValue& ref = *place.copies.back();
                ref.type()->asRef(ref.at())->Reset(static_cast<Object*>(owner));
                place.type = ref.type();
                place.at = ref.at();
                place.lastField = nullptr;
                place.lastOwner = nullptr;
                return true;
            }
            continue;
        }
        const FieldInfo* f = ownerType->FindField(m);
        if (!f) return Fail(error, ownerType->name + " has no member '" + m + "'");
        if (!f->isStatic() && !owner) return Fail(error, "no " + ownerType->name + " in the scene");
        place.lastField = f;
        place.lastOwner = owner;
        // At gives null for a member without storage of its own, such as a property; its value is
        // then read into a copy that place keeps alive.
        if (void* at = f->At(owner)) {
            place.type = f->type;
            place.at = at;
        } else {
            place.copies.push_back(std::make_unique<HeldValue>(*f->type));
            place.type = f->type;
            place.at = place.copies.back()->at();
            f->Read(owner, place.at);
        }
        if (last) return true;
        // Go on into a record, or through a reference to its object.
        if (place.type->kind == ValueKind::Record) {
            ownerType = place.type;
            owner = place.at;
        } else if (place.type->kind == ValueKind::Ref) {
            Object* o = place.type->asRef(place.at)->object();
            if (!o) return Fail(error, m + " is none");
            if (auto* comp = dynamic_cast<Component*>(o)) {
                // The object's actual type is used, not the one the reference was declared with,
                // so members of a derived component can be named.
                ownerType = &comp->type();
            } else if (dynamic_cast<GameObject*>(o)) {
                ownerType = &TypeOf<GameObject>();
            } else {
                return Fail(error, m + " is not a component or game object");
            }
            owner = o;
        } else {
            return Fail(error, m + " has no members");
        }
        place.lastField = nullptr;
    }
    return Fail(error, "expected Type.member");
}

bool MemberPath::Read(std::string& text, std::string* error) const
{
    Place place;
    if (!Walk(place, error)) return false;
    text = place.enabledOf ? (place.enabledOf->enabled() ? "true" : "false") : FormatValue(*place.type, place.at);
    return true;
}

bool MemberPath::Write(std::string_view text, std::string* error) const
{
    Place place;
    if (!Walk(place, error)) return false;
    if (place.enabledOf) {
        bool v = false;
        if (!ParseValue(TypeOf<bool>(), &v, text, nullptr, error)) return false;
        place.enabledOf->setEnabled(v);
        return true;
    }
    // Only the object's own steps end without a field: they name the object.
    if (!place.lastField) return Fail(error, members_.back() + " is read-only");
    // Parsing works on a copy, so text that does not parse leaves the member as it was.
    HeldValue value(*place.type);
    place.type->copy(value.at(), place.at);
    if (!ParseValue(*place.type, value.at(), text, ResolveScenePath, error)) return false;
    // Checked after parsing, so text that is wrong for the type is reported before the member is
    // called read-only.
    if (place.lastField->isReadOnly()) return Fail(error, place.lastField->name + " is read-only");
    place.lastField->Write(place.lastOwner, value.at());
    return true;
}

}  // namespace sq
