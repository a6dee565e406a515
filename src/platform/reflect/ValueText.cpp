/*
 * Turns reflected values into text and back. FormatValue and ParseValue both switch on the kind in
 * a TypeInfo, cast the untyped pointer to match and call themselves for list elements, so the
 * pointer must really hold a value of the given type, and a text form changed in one needs a
 * matching change in the other. References leave as names or paths through ObjectPath and come
 * back through the caller's resolver; ResolveScenePath is one that runs ResolveReference over the
 * loaded scenes. Failed reads return false or null, and a null error pointer means the caller
 * wants no message.
 */
#include "platform/reflect/ValueText.h"

#include <charconv>
#include <cstdlib>

#include "platform/core/Asset.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "platform/reflect/AssetResolvers.h"

namespace sq {

// std::to_chars writes the fewest digits that read back as the same float, ignores the locale and
// adds no terminating zero, so the string is cut at r.ptr. That form fits easily in 32 characters.
std::string FormatFloat(float value)
{
    char buf[32];
    auto r = std::to_chars(buf, buf + sizeof buf, value);
    return std::string(buf, r.ptr);
}

std::string ObjectPath(const Object* object)
{
    if (!object) return "none";
    if (auto* asset = dynamic_cast<const Asset*>(object)) return asset->name;
    if (auto* go = dynamic_cast<const GameObject*>(object)) return go->path();
    if (auto* c = dynamic_cast<const Component*>(object)) {
        // An unattached component has no object to ask, hence the test before gameObject(). The
        // path leaves out the component's type, so read back it gives the object or its first
        // fitting component.
        if (!c->attached()) return "none";
        return c->gameObject().path();
    }
    return "none";
}

std::string FormatValue(const TypeInfo& type, const void* value)
{
    switch (type.kind) {
        case ValueKind::Bool:
            return *static_cast<const bool*>(value) ? "true" : "false";
        case ValueKind::Int:
            return std::to_string(*static_cast<const int32_t*>(value));
        case ValueKind::Float:
            return FormatFloat(*static_cast<const float*>(value));
        case ValueKind::String:
            return *static_cast<const std::string*>(value);
        case ValueKind::Enum: {
            int32_t v;
            // The value is some enum type, so its bytes are copied instead of read through an int
            // pointer. This needs enums stored in exactly 32 bits; ParseValue writes them back the
            // same way.
            std::memcpy(&v, value, sizeof v);
            const char* n = type.EnumName(v);
            return n ? n : std::to_string(v);
        }
        case ValueKind::Vector2: {
            auto& v = *static_cast<const Vector2*>(value);
            return "(" + FormatFloat(v.x) + ", " + FormatFloat(v.y) + ")";
        }
        case ValueKind::Vector2Int: {
            auto& v = *static_cast<const Vector2Int*>(value);
            return "(" + std::to_string(v.x) + ", " + std::to_string(v.y) + ")";
        }
        case ValueKind::Vector3: {
            auto& v = *static_cast<const Vector3*>(value);
            return "(" + FormatFloat(v.x) + ", " + FormatFloat(v.y) + ", " + FormatFloat(v.z) + ")";
        }
        case ValueKind::Quaternion: {
            auto e = static_cast<const Quaternion*>(value)->eulerAngles();
            return "(" + FormatFloat(e.x) + ", " + FormatFloat(e.y) + ", " + FormatFloat(e.z) + ")";
        }
        case ValueKind::Color: {
            auto& c = *static_cast<const Color*>(value);
            return "(" + FormatFloat(c.r) + ", " + FormatFloat(c.g) + ", " + FormatFloat(c.b) + ", " +
                   FormatFloat(c.a) + ")";
        }
        case ValueKind::Ref:
            return ObjectPath(type.AsRef(value)->object());
        case ValueKind::List:
        case ValueKind::Array: {
            std::string out = "[";
            const size_t n = type.count(value);
            for (size_t i = 0; i < n; ++i) {
                if (i) out += ", ";
                out += FormatValue(*type.element, type.elementAt(const_cast<void*>(value), i));
            }
            return out + "]";
        }
        case ValueKind::Record: {
            // A type's own text wins over the field listing. Without it a record reads like {x: 1,
            // name: hiss}, and ParseValue takes a record only through fromString.
            if (type.toString) return type.toString(value);
            std::vector<const FieldInfo*> fields;
            type.CollectFields(fields);
            std::string out = "{";
            bool first = true;
            for (const FieldInfo* f : fields) {
                if (f->isStatic() || f->isProperty()) continue;
                if (!first) out += ", ";
                first = false;
                out += f->name + ": " + FormatValue(*f->type, f->At(const_cast<void*>(value)));
            }
            return out + "}";
        }
    }
    return "";
}

namespace {

std::string_view Trim(std::string_view s)
{
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t'))
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r'))
        s.remove_suffix(1);
    return s;
}

std::string_view Unquote(std::string_view s)
{
    s = Trim(s);
    // A lone '"' would match as both the first and the last character, hence the length test.
    // Spaces inside the quotes survive, and no escapes are decoded.
    if (s.size() >= 2 && s.front() == '"' && s.back() == '"') return s.substr(1, s.size() - 2);
    return s;
}

bool ParseFloat(std::string_view s, float& out)
{
    s = Trim(s);
    // std::from_chars accepts a minus sign but not a plus, so "+1.5" would fail without this.
    if (!s.empty() && s.front() == '+') s.remove_prefix(1);
    auto r = std::from_chars(s.data(), s.data() + s.size(), out);
    // The whole text has to be used up: "12px" stops at 'p' and fails. Empty text fails as well.
    return r.ec == std::errc() && r.ptr == s.data() + s.size();
}

bool ParseInt(std::string_view s, int32_t& out)
{
    s = Trim(s);
    if (!s.empty() && s.front() == '+') s.remove_prefix(1);
    auto r = std::from_chars(s.data(), s.data() + s.size(), out);
    // "3.5" stops at the '.' and fails, and so does a number beyond 32 bits.
    return r.ec == std::errc() && r.ptr == s.data() + s.size();
}

// "(1, 2, 3)", "1,2,3" or "1 2 3" into up to n floats.
bool ParseFloats(std::string_view s, float* out, size_t n)
{
    s = Trim(s);
    if (!s.empty() && (s.front() == '(' || s.front() == '[')) s.remove_prefix(1);
    if (!s.empty() && (s.back() == ')' || s.back() == ']')) s.remove_suffix(1);
    size_t i = 0;
    while (true) {
        s = Trim(s);
        if (i == n) return false;  // more numbers than the value has
        // Either separator ends a number. For "1, 2" the cut is at the comma, leaving " 2" to be
        // trimmed; for "1 , 2" it is at the space, and the comma left in front is dropped below.
        size_t end = s.find_first_of(", ");
        std::string_view part = s.substr(0, end);
        if (!ParseFloat(part, out[i])) return false;
        ++i;
        if (end == std::string_view::npos) break;
        s.remove_prefix(end + 1);
        s = Trim(s);
        if (!s.empty() && s.front() == ',') s.remove_prefix(1);
    }
    // Too few numbers fail here. Earlier slots may be filled even then, so callers pass a local
    // array and copy it only on success.
    return i == n;
}

bool Fail(std::string* error, std::string message)
{
    if (error) *error = std::move(message);
    return false;
}

}  // namespace

bool ParseValue(const TypeInfo& type, void* value, std::string_view text, const RefResolver& resolver,
                std::string* error)
{
    text = Trim(text);
    switch (type.kind) {
        case ValueKind::Bool:
            if (text == "true" || text == "True" || text == "1") {
                *static_cast<bool*>(value) = true;
                return true;
            }
            if (text == "false" || text == "False" || text == "0") {
                *static_cast<bool*>(value) = false;
                return true;
            }
            return Fail(error, "expected true or false, got '" + std::string(text) + "'");
        case ValueKind::Int:
            if (ParseInt(text, *static_cast<int32_t*>(value))) return true;
            return Fail(error, "expected an integer, got '" + std::string(text) + "'");
        case ValueKind::Float:
            if (ParseFloat(text, *static_cast<float*>(value))) return true;
            return Fail(error, "expected a number, got '" + std::string(text) + "'");
        case ValueKind::String:
            *static_cast<std::string*>(value) = std::string(Unquote(text));
            return true;
        case ValueKind::Enum: {
            int32_t v;
            std::string_view t = Unquote(text);
            if (type.EnumValue(t, v) || ParseInt(t, v)) {
                std::memcpy(value, &v, sizeof v);
                return true;
            }
            return Fail(error, "'" + std::string(t) + "' is not a value of " + type.name);
        }
        case ValueKind::Vector2: {
            float f[2];
            if (!ParseFloats(text, f, 2)) return Fail(error, "expected (x, y)");
            *static_cast<Vector2*>(value) = {f[0], f[1]};
            return true;
        }
        case ValueKind::Vector2Int: {
            float f[2];
            // The parts are read as floats and cut toward zero: (2.7, -2.7) is stored as (2, -2).
            if (!ParseFloats(text, f, 2)) return Fail(error, "expected (x, y)");
            *static_cast<Vector2Int*>(value) = {static_cast<int>(f[0]), static_cast<int>(f[1])};
            return true;
        }
        case ValueKind::Vector3: {
            float f[3];
            if (!ParseFloats(text, f, 3)) return Fail(error, "expected (x, y, z)");
            *static_cast<Vector3*>(value) = {f[0], f[1], f[2]};
            return true;
        }
        case ValueKind::Quaternion: {
            float f[3];
            if (!ParseFloats(text, f, 3)) return Fail(error, "expected Euler angles (x, y, z)");
            *static_cast<Quaternion*>(value) = Quaternion::Euler(f[0], f[1], f[2]);
            return true;
        }
        case ValueKind::Color: {
            // Alpha starts at 1 for three-part colours. "(1, 0.5, 0)" fails as four numbers after
            // filling f[0] to f[2], then passes as three, and f[3] is still 1.
            float f[4] = {0, 0, 0, 1};
            if (!ParseFloats(text, f, 4) && !ParseFloats(text, f, 3))
                return Fail(error, "expected (r, g, b, a)");
            *static_cast<Color*>(value) = {f[0], f[1], f[2], f[3]};
            return true;
        }
        case ValueKind::Ref: {
            RefBase& ref = *type.asRef(value);
            std::string_view t = Unquote(text);
            if (t == "none" || t == "null" || t.empty()) {
                ref.Reset(nullptr);
                return true;
            }
            Object* o = resolver ? resolver(t, type, error) : nullptr;
            // A resolver reports its own reason, so its message is kept; the general one is for
            // when there is no resolver.
            if (!o)
                return resolver ? false : Fail(error, "cannot resolve reference '" + std::string(t) + "'");
            ref.Reset(o);
            return true;
        }
        case ValueKind::List:
        case ValueKind::Array: {
            std::string_view t = text;
            if (!t.empty() && t.front() == '[') t.remove_prefix(1);
            if (!t.empty() && t.back() == ']') t.remove_suffix(1);
            std::vector<std::string_view> parts;
            t = Trim(t);
            // Elements are split at top-level commas; quoted strings and
            // parenthesised vectors keep their own.
            int depth = 0;
            bool quoted = false;
            size_t start = 0;
            for (size_t i = 0; i <= t.size(); ++i) {
                // The step past the end closes the last element. In "(1, 2), 3" the comma at depth
                // 1 is passed over and the one at depth 0 cuts, giving "(1, 2)" and "3".
                if (i == t.size() || (t[i] == ',' && depth == 0 && !quoted)) {
                    std::string_view part = Trim(t.substr(start, i - start));
                    // Empty text and a trailing comma add no last element, so "[]" has 0 parts and
                    // "[1, 2,]" has 2. An empty part between commas is kept and goes to the
                    // element's own parsing.
                    if (!part.empty() || i < t.size()) parts.push_back(part);
                    start = i + 1;
                    continue;
                }
                if (t[i] == '"') quoted = !quoted;
                // A bracket inside quotes is plain text and must not change the depth, or "a("
                // would swallow the commas after it.
                if (!quoted && (t[i] == '(' || t[i] == '[')) ++depth;
                if (!quoted && (t[i] == ')' || t[i] == ']')) --depth;
            }
            if (type.kind == ValueKind::List) {
                // A list takes its length from the text and is resized first, so each index has an
                // element to parse into. An array's length is fixed, and a mismatch fails before
                // its elements are touched.
                type.resize(value, parts.size());
            } else if (parts.size() != type.fixedCount) {
                return Fail(error, "expected " + std::to_string(type.fixedCount) + " elements");
            }
            for (size_t i = 0; i < parts.size(); ++i) {
                if (!ParseValue(*type.element, type.elementAt(value, i), parts[i], resolver, error))
                    return false;
            }
            return true;
        }
        case ValueKind::Record:
            if (type.fromString) return type.fromString(value, Unquote(text), error);
            return Fail(error, type.name + " cannot be written as one value");
    }
    return false;
}

namespace {
GameObject* FindByPath(std::string_view path)
{
    std::string_view rootName, rest;
    if (!SplitScenePath(path, rootName, rest)) return nullptr;
    for (Scene* scene : Engine::current().loadedScenes()) {
        for (GameObject* root : scene->rootObjects()) {
            if (root->name != rootName) continue;
            if (rest.empty()) return root;
            // Root names can repeat, within a scene or across scenes, so a root without the wanted
            // child does not end the search; the first full match wins.
            if (Transform* t = root->transform().Find(rest)) return &t->gameObject();
        }
    }
    return nullptr;
}
}  // namespace

bool SplitScenePath(std::string_view path, std::string_view& rootName, std::string_view& rest)
{
    if (path.empty() || path.front() != '/') return false;
    path.remove_prefix(1);
    const size_t slash = path.find('/');
    // Both results are views into the caller's text and live only as long as it does. With no
    // second slash substr takes all that is left: "/Root" gives "Root" and an empty rest.
    rootName = path.substr(0, slash);
    rest = slash == std::string_view::npos ? std::string_view() : path.substr(slash + 1);
    return true;
}

Object* ResolveReference(std::string_view path, const TypeInfo& refType,
                         const std::function<GameObject*(std::string_view)>& findObject, std::string* error)
{
    const char* target = refType.targetName ? refType.targetName : "object";
    // Assets are named, scene objects are paths.
    if (!path.empty() && path.front() != '/' && path.find('@') == std::string_view::npos) {
        if (Object* asset = AssetResolvers::Find(refType, path)) return asset;
        if (error) *error = "no " + std::string(target) + " named '" + std::string(path) + "'";
        return nullptr;
    }
    std::string_view typeName;
    // For "Button@/Canvas/Menu/Play" the '@' is at 6: typeName becomes "Button" and path
    // "/Canvas/Menu/Play".
    if (size_t at = path.find('@'); at != std::string_view::npos) {
        typeName = path.substr(0, at);
        path.remove_prefix(at + 1);
    }
    GameObject* go = findObject(path);
    if (!go) {
        if (error) *error = "no object at '" + std::string(path) + "'";
        return nullptr;
    }
    if (!typeName.empty()) {
        const TypeInfo* t = TypeRegistry::Find(typeName);
        Component* c = t ? go->GetComponent(*t) : nullptr;
        if (!c) {
            if (error) *error = "no " + std::string(typeName) + " on '" + std::string(path) + "'";
            return nullptr;
        }
        if (!refType.accepts(c)) {
            if (error) *error = std::string(typeName) + " does not fit a reference to " + target;
            return nullptr;
        }
        return c;
    }
    // With no type named, the object itself is preferred, then its components in order. Where
    // several fit, the first is taken; the Type@ form picks by type.
    if (refType.accepts(go)) return go;
    for (const auto& c : go->components()) {
        if (refType.accepts(c.get())) return c.get();
    }
    if (error) *error = "'" + std::string(path) + "' has no " + target;
    return nullptr;
}

Object* ResolveScenePath(std::string_view path, const TypeInfo& refType, std::string* error)
{
    return ResolveReference(path, refType, FindByPath, error);
}

}  // namespace sq
