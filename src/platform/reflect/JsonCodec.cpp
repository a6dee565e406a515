/*
 * Turns reflected values into JSON text and back, driven by the kind in their TypeInfo. Write
 * appends text to a string and recurses through lists, arrays and records; Read takes an already
 * parsed document and fills an existing value along the same structure. Read mostly overlays:
 * members absent from an object keep the value they had, so callers choose the defaults by what
 * they pass in. Errors travel back as false plus a message, to which each enclosing level adds its
 * field name or index.
 */
#include "platform/reflect/JsonCodec.h"

#include <cmath>

namespace sq::json {

namespace {

// Starts a new line at four spaces per level; compact output gets nothing at all, so callers need
// not test `pretty` themselves.
void Indent(std::string& out, bool pretty, int depth)
{
    if (!pretty) return;
    out += '\n';
    out.append(static_cast<size_t>(depth) * 4, ' ');
}

void WriteString(std::string& out, std::string_view s)
{
    out += '"';
    for (char c : s) {
        switch (c) {
            case '"':
                out += "\\\"";
                break;
            case '\\':
                out += "\\\\";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\r':
                out += "\\r";
                break;
            case '\t':
                out += "\\t";
                break;
            default:
                if (static_cast<unsigned char>(c) < 0x20) {
                    char buf[8];
                    std::snprintf(buf, sizeof buf, "\\u%04x", c);
                    out += buf;
                } else {
                    out += c;
                }
        }
    }
    out += '"';
}

void WriteFloat(std::string& out, float f)
{
    // JSON has no NaN or infinity; writing 0 keeps the file readable.
    out += std::isfinite(f) ? FormatFloat(f) : "0";
}

// Members come out in the order given. `depth` is the level of the enclosing value, so members sit
// one level deeper and the closing brace returns to it.
void WriteFloats(std::string& out, std::initializer_list<std::pair<const char*, float>> members, bool pretty,
                 int depth)
{
    out += '{';
    bool first = true;
    for (auto& [name, v] : members) {
        if (!first) out += ',';
        first = false;
        Indent(out, pretty, depth + 1);
        WriteString(out, name);
        out += pretty ? ": " : ":";
        WriteFloat(out, v);
    }
    Indent(out, pretty, depth);
    out += '}';
}

}  // namespace

// Appends without clearing `out`, which is what lets the recursion build one text. The caller has
// already written any indentation before the value; `depth` only places the lines inside it.
void Write(std::string& out, const TypeInfo& type, const void* value, bool pretty, int depth)
{
    switch (type.kind) {
        case ValueKind::Bool:
            out += *static_cast<const bool*>(value) ? "true" : "false";
            return;
        case ValueKind::Int:
            out += std::to_string(*static_cast<const int32_t*>(value));
            return;
        case ValueKind::Float:
            WriteFloat(out, *static_cast<const float*>(value));
            return;
        case ValueKind::String:
            WriteString(out, *static_cast<const std::string*>(value));
            return;
        case ValueKind::Enum: {
            // Stored files keep enumerations as their numbers, so renaming one
            // never breaks a player's file.
            int32_t v;
            // Copied as bytes because the object is really some enum type, not an int32_t.
            // Reflected enums therefore have to be four bytes wide.
            std::memcpy(&v, value, sizeof v);
            out += std::to_string(v);
            return;
        }
        case ValueKind::Vector2: {
            auto& v = *static_cast<const Vector2*>(value);
            WriteFloats(out, {{"x", v.x}, {"y", v.y}}, pretty, depth);
            return;
        }
        // Written apart from the float vectors so that integers keep all their digits: 16777217
        // has no exact float. In compact form (3, -1) gives {"x":3,"y":-1}.
        case ValueKind::Vector2Int: {
            auto& v = *static_cast<const Vector2Int*>(value);
            out += '{';
            Indent(out, pretty, depth + 1);
            out += pretty ? "\"x\": " : "\"x\":";
            out += std::to_string(v.x) + ",";
            Indent(out, pretty, depth + 1);
            out += pretty ? "\"y\": " : "\"y\":";
            out += std::to_string(v.y);
            Indent(out, pretty, depth);
            out += '}';
            return;
        }
        case ValueKind::Vector3: {
            auto& v = *static_cast<const Vector3*>(value);
            WriteFloats(out, {{"x", v.x}, {"y", v.y}, {"z", v.z}}, pretty, depth);
            return;
        }
        case ValueKind::Quaternion: {
            auto& q = *static_cast<const Quaternion*>(value);
            WriteFloats(out, {{"x", q.x}, {"y", q.y}, {"z", q.z}, {"w", q.w}}, pretty, depth);
            return;
        }
        case ValueKind::Color: {
            auto& c = *static_cast<const Color*>(value);
            WriteFloats(out, {{"r", c.r}, {"g", c.g}, {"b", c.b}, {"a", c.a}}, pretty, depth);
            return;
        }
        case ValueKind::Ref: {
            const Object* o = type.AsRef(value)->object();
            if (o) {
                // A reference is stored as a path, so reading it back needs a resolver in the
                // options.
                WriteString(out, ObjectPath(o));
            } else {
                out += "null";
            }
            return;
        }
        case ValueKind::List:
        case ValueKind::Array: {
            const size_t n = type.count(value);
            out += '[';
            for (size_t i = 0; i < n; ++i) {
                if (i) out += ',';
                Indent(out, pretty, depth + 1);
                // The cast only satisfies elementAt, which takes a mutable pointer; nothing is
                // modified.
                Write(out, *type.element, type.elementAt(const_cast<void*>(value), i), pretty, depth + 1);
            }
            // An empty list stays "[]" on one line even in pretty output.
            if (n) Indent(out, pretty, depth);
            out += ']';
            return;
        }
        case ValueKind::Record: {
            std::vector<const FieldInfo*> fields;
            type.CollectFields(fields);
            out += '{';
            bool first = true;
            for (const FieldInfo* f : fields) {
                // Properties are left out of the text, although Read accepts them when a file
                // names one.
                if (f->isStatic() || f->isProperty()) continue;
                if (!first) out += ',';
                first = false;
                Indent(out, pretty, depth + 1);
                WriteString(out, f->name);
                out += pretty ? ": " : ":";
                Write(out, *f->type, f->At(const_cast<void*>(value)), pretty, depth + 1);
            }
            // `first` is still true when no field was written, which gives "{}" without a line
            // break.
            if (!first) Indent(out, pretty, depth);
            out += '}';
            return;
        }
    }
}

namespace {

// Returns false so that a caller can set the message and leave in one statement. The message is
// replaced, not extended; callers build the longer text themselves.
bool Fail(std::string& error, const std::string& what)
{
    error = what;
    return false;
}

std::string Kind(const nlohmann::json& j)
{
    return j.type_name();
}

bool ReadFloatMember(const nlohmann::json& j, const char* name, float& out, std::string& error)
{
    // An absent member is a success and leaves `out` alone, which is how partial objects keep
    // their other components.
    if (!j.contains(name)) return true;
    if (!j[name].is_number()) return Fail(error, std::string(name) + ": expected a number");
    out = j[name].get<float>();
    return true;
}

// `out` must already hold the current components, since entries the JSON does not give are left as
// they are. Arrays need between `minimum` and `n` numbers, while an object may name any subset.
// With n = 4 and minimum = 3, [1, 0, 0] sets three entries and keeps the fourth.
bool ReadVector(const nlohmann::json& j, float* out, const char* const* names, size_t n, size_t minimum,
                std::string& error)
{
    if (j.is_array()) {
        if (j.size() < minimum || j.size() > n)
            return Fail(error, "expected " + std::to_string(n) + " numbers");
        for (size_t i = 0; i < j.size(); ++i) {
            if (!j[i].is_number()) return Fail(error, "expected numbers");
            out[i] = j[i].get<float>();
        }
        return true;
    }
    if (j.is_object()) {
        for (size_t i = 0; i < n; ++i) {
            if (!ReadFloatMember(j, names[i], out[i], error)) return false;
        }
        return true;
    }
    return Fail(error, "expected an array or object of numbers, got " + Kind(j));
}

}  // namespace

// Fills `value`, which must be a constructed object of `type`. `error` is written only on failure.
// Lists and records are read in place, so after a false return they may already hold the parts
// that came before the bad one.
bool Read(const nlohmann::json& j, const TypeInfo& type, void* value, const ReadOptions& options,
          std::string& error)
{
    switch (type.kind) {
        case ValueKind::Bool:
            if (!j.is_boolean()) return Fail(error, "expected true or false, got " + Kind(j));
            *static_cast<bool*>(value) = j.get<bool>();
            return true;
        case ValueKind::Int:
            // Both signed and unsigned JSON integers pass this test, but 3.0 is stored as a
            // floating-point number and is refused.
            if (!j.is_number_integer()) return Fail(error, "expected an integer, got " + Kind(j));
            {
                // Unsigned first: a huge unsigned number read as signed would wrap into range.
                if (j.is_number_unsigned() && j.get<uint64_t>() > INT32_MAX)
                    return Fail(error, "integer out of range");
                // Whatever is left fits in 64 signed bits, so the bounds test is exact:
                // -3000000000 is read correctly and then refused.
                const auto v = j.get<int64_t>();
                if (v < INT32_MIN || v > INT32_MAX) return Fail(error, "integer out of range");
                *static_cast<int32_t*>(value) = static_cast<int32_t>(v);
            }
            return true;
        case ValueKind::Float:
            if (!j.is_number()) return Fail(error, "expected a number, got " + Kind(j));
            *static_cast<float*>(value) = j.get<float>();
            return true;
        case ValueKind::String:
            if (!j.is_string()) return Fail(error, "expected a string, got " + Kind(j));
            *static_cast<std::string*>(value) = j.get<std::string>();
            return true;
        case ValueKind::Enum: {
            int32_t v = 0;
            // Accepts the number that Write produces or an enumerator's name. The string test
            // comes before the lookup because get<std::string> throws on other kinds.
            if (j.is_number_integer()) {
                v = j.get<int32_t>();
            } else if (!j.is_string() || !type.EnumValue(j.get<std::string>(), v)) {
                std::string names;
                for (const auto& [n, value] : type.enumerators)
                    names += (names.empty() ? "" : ", ") + n;
                // dump() keeps the quotes around a string, so a wrong name can be told apart from
                // a wrong number in the message.
                return Fail(error, "expected a value of " + type.name +
                                       (names.empty() ? "" : " (" + names + ")") + ", got " + j.dump());
            }
            std::memcpy(value, &v, sizeof v);
            return true;
        }
        case ValueKind::Vector2: {
            static const char* const names[] = {"x", "y"};
            auto& v = *static_cast<Vector2*>(value);
            // Starts from the current value and works on a local copy: {"y": 2} turns (1, 5) into
            // (1, 2), and a failed read leaves the vector untouched.
            float f[2] = {v.x, v.y};
            if (!ReadVector(j, f, names, 2, 2, error)) return false;
            v = {f[0], f[1]};
            return true;
        }
        case ValueKind::Vector2Int: {
            auto& v = *static_cast<Vector2Int*>(value);
            // Finds one component by index in a two-element array or by name in an object.
            auto member = [&](const char* n, size_t i, int& out) {
                const nlohmann::json* e = j.is_array() && j.size() == 2    ? &j[i]
                                          : j.is_object() && j.contains(n) ? &j[n]
                                                                           : nullptr;
                // A name missing from an object keeps the old component; an array of another
                // length, or any other kind, is an error.
                if (!e) return j.is_object();
                if (!e->is_number_integer()) return false;
                out = e->get<int>();
                return true;
            };
            if (!member("x", 0, v.x) || !member("y", 1, v.y))
                return Fail(error, "expected two integers x and y");
            return true;
        }
        case ValueKind::Vector3: {
            static const char* const names[] = {"x", "y", "z"};
            auto& v = *static_cast<Vector3*>(value);
            float f[3] = {v.x, v.y, v.z};
            if (!ReadVector(j, f, names, 3, 3, error)) return false;
            v = {f[0], f[1], f[2]};
            return true;
        }
        case ValueKind::Quaternion: {
            auto& q = *static_cast<Quaternion*>(value);
            // Scene files write rotations as Euler angles [x, y, z]; records
            // written by the engine as {x, y, z, w}.
            if (j.is_array() && j.size() == 3) {
                float f[3];
                static const char* const names[] = {"x", "y", "z"};
                if (!ReadVector(j, f, names, 3, 3, error)) return false;
                // Three angles define the whole rotation, so nothing of the previous value is
                // kept, unlike the four-component form below.
                q = Quaternion::Euler(f[0], f[1], f[2]);
                return true;
            }
            static const char* const names[] = {"x", "y", "z", "w"};
            float f[4] = {q.x, q.y, q.z, q.w};
            if (!ReadVector(j, f, names, 4, 4, error)) return false;
            // Brings components typed by hand or rounded in a file back to unit length: [0, 0, 0,
            // 2] becomes (0, 0, 0, 1).
            q = Quaternion{f[0], f[1], f[2], f[3]}.normalized();
            return true;
        }
        case ValueKind::Color: {
            auto& c = *static_cast<Color*>(value);
            if (j.is_string()) {
                // "#RRGGBB" or "#RRGGBBAA", as artists write colours.
                std::string s = j.get<std::string>();
                if (s.size() != 7 && s.size() != 9) return Fail(error, "expected #RRGGBB or #RRGGBBAA");
                // Checked first because strtoul stops quietly at a bad digit and would return a
                // colour from the digits before it.
                if (s[0] != '#' || s.find_first_not_of("0123456789abcdefABCDEF", 1) != std::string::npos)
                    return Fail(error, "expected #RRGGBB or #RRGGBBAA, got \"" + s + "\"");
                unsigned long bits = std::strtoul(s.c_str() + 1, nullptr, 16);
                // Six digits get an opaque alpha, so both forms unpack alike. "#FF8000" becomes
                // 0xFF8000FF, giving red 1, green 128/255, blue 0 and alpha 1.
                if (s.size() == 7) bits = (bits << 8) | 0xFF;
                c = {((bits >> 24) & 0xFF) / 255.0f, ((bits >> 16) & 0xFF) / 255.0f,
                     ((bits >> 8) & 0xFF) / 255.0f, (bits & 0xFF) / 255.0f};
                return true;
            }
            static const char* const names[] = {"r", "g", "b", "a"};
            float f[4] = {c.r, c.g, c.b, c.a};
            // Three numbers are enough; alpha then keeps its current value.
            if (!ReadVector(j, f, names, 4, 3, error)) return false;
            c = {f[0], f[1], f[2], f[3]};
            return true;
        }
        case ValueKind::Ref: {
            RefBase& ref = *type.asRef(value);
            if (j.is_null()) {
                ref.Reset(nullptr);
                return true;
            }
            if (!j.is_string()) return Fail(error, "expected a path or null, got " + Kind(j));
            // Without a resolver any path is accepted and the reference is cleared, so the rest of
            // the value can still be read.
            if (!options.resolver) {
                ref.Reset(nullptr);
                return true;
            }
            std::string why;
            Object* o = (*options.resolver)(j.get<std::string>(), type, &why);
            // The reference keeps its old target when the path does not resolve.
            if (!o) return Fail(error, "reference '" + j.get<std::string>() + "' does not resolve: " + why);
            ref.Reset(o);
            return true;
        }
        case ValueKind::List:
        case ValueKind::Array: {
            if (!j.is_array()) return Fail(error, "expected an array, got " + Kind(j));
            // A fixed array cannot be resized, so its length must match exactly. Its elements are
            // not reset either: an object that names only some members keeps the others from the
            // old element.
            if (type.kind == ValueKind::List) {
                // Every element starts from its type's defaults: what sat at that
                // index before is not part of what the file says.
                type.resize(value, 0);
                type.resize(value, j.size());
            } else if (j.size() != type.fixedCount) {
                return Fail(error, "expected " + std::to_string(type.fixedCount) + " elements");
            }
            for (size_t i = 0; i < j.size(); ++i) {
                // Each level gets its own message and puts its position in front, which yields
                // text such as "points: [2]: x: expected a number".
                std::string inner;
                if (!Read(j[i], *type.element, type.elementAt(value, i), options, inner)) {
                    return Fail(error, "[" + std::to_string(i) + "]: " + inner);
                }
            }
            return true;
        }
        case ValueKind::Record: {
            // Types with a string form may be written as one string; for those without it, a
            // string falls through to the object check and fails.
            if (j.is_string() && type.fromString) {
                std::string why;
                if (!type.fromString(value, j.get<std::string>(), &why)) return Fail(error, why);
                return true;
            }
            if (!j.is_object()) return Fail(error, "expected an object, got " + Kind(j));
            // Driven by the JSON members, so fields the file does not mention are never touched.
            // nlohmann::json keeps its keys sorted, so fields and setters run in key order and not
            // in the order of the file.
            for (auto it = j.begin(); it != j.end(); ++it) {
                const FieldInfo* f = type.FindField(it.key());
                if (!f) {
                    // Strict reading reports an unknown name; otherwise that member is skipped and
                    // the rest is still read.
                    if (options.strict)
                        return Fail(error, it.key() + ": " + type.name + " has no such field");
                    continue;
                }
                std::string inner;
                if (void* at = f->At(value)) {
                    if (!Read(it.value(), *f->type, at, options, inner))
                        return Fail(error, it.key() + ": " + inner);
                } else {
                    // A property: read into a temporary and hand it to the setter.
                    alignas(std::max_align_t) unsigned char buf[256];
                    if (f->type->size > sizeof buf) return Fail(error, it.key() + ": value too large");
                    f->type->construct(buf);
                    // Loads the current value first, so a partial object changes only the
                    // components it names, as it does for a plain field.
                    f->Read(value, buf);
                    const bool ok = Read(it.value(), *f->type, buf, options, inner);
                    // The setter runs only for a value that was read in full. The result is kept
                    // in `ok` so that the temporary is destroyed on both paths before any return.
                    if (ok) f->Write(value, buf);
                    f->type->destruct(buf);
                    if (!ok) return Fail(error, it.key() + ": " + inner);
                }
            }
            return true;
        }
    }
    // Every case above returns, so only a kind without a case gets here.
    return Fail(error, "unsupported type " + type.name);
}

}  // namespace sq::json
