#include "platform/reflect/StateHash.h"

#include <memory>
#include <string>
#include <string_view>
#include <typeinfo>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "platform/core/Transform.h"
#include "platform/reflect/TypeInfo.h"
#include "platform/reflect/ValueText.h"

namespace sq {

namespace {

// FNV-1a, 64 bits: stable across machines and builds, which std::hash is not.
struct Hasher {
    uint64_t value = 14695981039346656037ull;
    void Add(std::string_view text)
    {
        for (unsigned char c : text) {
            value ^= c;
            value *= 1099511628211ull;
        }
        value ^= 0xff;  // field separator, so "ab"+"c" differs from "a"+"bc"
        value *= 1099511628211ull;
    }
};

void HashFields(Hasher& h, const TypeInfo& type, void* owner);

template <class T>
void HashBits(Hasher& h, const void* value)
{
    h.Add(std::string_view(static_cast<const char*>(value), sizeof(T)));
}

// Numbers by their bits (the console's text rounds vectors to two decimals,
// which would hide a replay drifting by a millimetre); references by the path
// of their target, through the same text the console prints.
void HashValue(Hasher& h, const TypeInfo& type, void* value)
{
    switch (type.kind) {
    case ValueKind::Bool: HashBits<bool>(h, value); break;
    case ValueKind::Int:
    case ValueKind::Enum: h.Add(FormatValue(type, value)); break;
    case ValueKind::Float: HashBits<float>(h, value); break;
    case ValueKind::Vector2: HashBits<Vector2>(h, value); break;
    case ValueKind::Vector2Int: HashBits<Vector2Int>(h, value); break;
    case ValueKind::Vector3: HashBits<Vector3>(h, value); break;
    case ValueKind::Quaternion: HashBits<Quaternion>(h, value); break;
    case ValueKind::Color: HashBits<Color>(h, value); break;
    case ValueKind::String:
    case ValueKind::Ref: h.Add(FormatValue(type, value)); break;
    case ValueKind::Record: HashFields(h, type, value); break;
    case ValueKind::List:
    case ValueKind::Array: {
        const size_t n = type.count(value);
        h.Add(std::to_string(n));
        for (size_t i = 0; i < n; ++i) HashValue(h, *type.element, type.elementAt(value, i));
        break;
    }
    }
}

void HashFields(Hasher& h, const TypeInfo& type, void* owner)
{
    std::vector<const FieldInfo*> fields;
    type.CollectFields(fields);
    for (const FieldInfo* f : fields) {
        if (f->isStatic() || !f->type) continue;
        h.Add(f->name);
        if (void* at = f->At(owner)) {
            HashValue(h, *f->type, at);
            continue;
        }
        // A property: read it into a value of its own type.
        std::vector<unsigned char> storage(f->type->size + f->type->align);
        void* value = storage.data();
        size_t space = storage.size();
        value = std::align(f->type->align, f->type->size, value, space);
        f->type->construct(value);
        f->Read(owner, value);
        HashValue(h, *f->type, value);
        f->type->destruct(value);
    }
}

void HashObject(Hasher& h, GameObject& go)
{
    h.Add(go.name);
    h.Add(go.tag);
    h.Add(std::to_string(go.layer));
    h.Add(go.activeSelf() ? "1" : "0");
    const Transform& t = go.transform();
    HashBits<Vector3>(h, &t.localPosition());
    HashBits<Quaternion>(h, &t.localRotation());
    HashBits<Vector3>(h, &t.localScale());
    for (const auto& c : go.components()) {
        const TypeInfo* type = TypeRegistry::FindByCppType(typeid(*c));
        if (!type) continue;  // not reflected: nothing a scene or the console can see
        h.Add(type->name);
        h.Add(c->enabled() ? "1" : "0");
        HashFields(h, *type, type->asObject ? static_cast<Object*>(c.get()) : c.get());
    }
    for (int i = 0; i < t.childCount(); ++i) HashObject(h, t.GetChild(i).gameObject());
}

}  // namespace

uint64_t StateHash(const Engine& engine)
{
    Hasher h;
    for (Scene* scene : engine.loadedScenes()) {
        h.Add(scene->name());
        for (GameObject* root : scene->rootObjects()) HashObject(h, *root);
    }
    return h.value;
}

}  // namespace sq
