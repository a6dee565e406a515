#include "platform/reflect/StateHash.h"

#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <typeinfo>
#include <unordered_map>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "platform/core/Transform.h"
#include "platform/reflect/TypeInfo.h"

namespace sq {

namespace {

// A word-at-a-time 64-bit mix: stable across machines and builds (which
// std::hash is not) and fast enough to run every frame of a recording.
// It also keeps what it looked up once per hash: each type's fields (base
// chain first) and each component class's reflected type.
struct Hasher {
    uint64_t value = 0x9e3779b97f4a7c15ull;
    std::unordered_map<const TypeInfo*, std::vector<const FieldInfo*>> fields;
    std::unordered_map<const std::type_info*, const TypeInfo*> types;

    void Mix(uint64_t word)
    {
        value ^= word + 0x9e3779b97f4a7c15ull + (value << 6) + (value >> 2);
        value *= 0xff51afd7ed558ccdull;
        value ^= value >> 32;
    }
    void Add(std::string_view bytes)
    {
        size_t i = 0;
        for (; i + 8 <= bytes.size(); i += 8) {
            uint64_t word;
            std::memcpy(&word, bytes.data() + i, 8);
            Mix(word);
        }
        uint64_t tail = 0;
        if (i < bytes.size()) std::memcpy(&tail, bytes.data() + i, bytes.size() - i);
        Mix(tail ^ (static_cast<uint64_t>(bytes.size()) << 56));  // the length ends each piece
    }
    const std::vector<const FieldInfo*>& FieldsOf(const TypeInfo& type)
    {
        auto [it, added] = fields.try_emplace(&type);
        if (added) type.CollectFields(it->second);
        return it->second;
    }
    const TypeInfo* TypeOfComponent(const Component& c)
    {
        auto [it, added] = types.try_emplace(&typeid(c));
        if (added) it->second = TypeRegistry::FindByCppType(typeid(c));
        return it->second;
    }
};

void HashFields(Hasher& h, const TypeInfo& type, void* owner);

template <class T>
void HashBits(Hasher& h, const void* value)
{
    h.Add(std::string_view(static_cast<const char*>(value), sizeof(T)));
}

// Numbers by their bits (the console's text rounds vectors to two decimals,
// which would hide a replay drifting by a millimetre); references by their
// target's instance id, which a replay of the same build gives out in the
// same order (a path would cost a string per reference per frame).
void HashValue(Hasher& h, const TypeInfo& type, void* value)
{
    switch (type.kind) {
    case ValueKind::Bool: HashBits<bool>(h, value); break;
    case ValueKind::Int:
    case ValueKind::Enum: h.Add(std::string_view(static_cast<const char*>(value), type.size)); break;
    case ValueKind::Float: HashBits<float>(h, value); break;
    case ValueKind::Vector2: HashBits<Vector2>(h, value); break;
    case ValueKind::Vector2Int: HashBits<Vector2Int>(h, value); break;
    case ValueKind::Vector3: HashBits<Vector3>(h, value); break;
    case ValueKind::Quaternion: HashBits<Quaternion>(h, value); break;
    case ValueKind::Color: HashBits<Color>(h, value); break;
    case ValueKind::String: h.Add(*static_cast<const std::string*>(value)); break;
    case ValueKind::Ref: {
        const Object* target = type.AsRef(value)->object();
        const int32_t id = target ? target->GetInstanceID() : 0;
        HashBits<int32_t>(h, &id);
        break;
    }
    case ValueKind::Record: HashFields(h, type, value); break;
    case ValueKind::List:
    case ValueKind::Array: {
        const size_t n = type.count(value);
        HashBits<size_t>(h, &n);
        for (size_t i = 0; i < n; ++i) HashValue(h, *type.element, type.elementAt(value, i));
        break;
    }
    }
}

void HashFields(Hasher& h, const TypeInfo& type, void* owner)
{
    // Field names add nothing: a type's fields come in a fixed order.
    for (const FieldInfo* f : h.FieldsOf(type)) {
        if (f->isStatic() || !f->type) continue;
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
    HashBits<int>(h, &go.layer);
    h.Add(go.activeSelf() ? "1" : "0");
    const Transform& t = go.transform();
    HashBits<Vector3>(h, &t.localPosition());
    HashBits<Quaternion>(h, &t.localRotation());
    HashBits<Vector3>(h, &t.localScale());
    for (const auto& c : go.components()) {
        const TypeInfo* type = h.TypeOfComponent(*c);
        if (!type) continue;  // not reflected: nothing a scene or the console can see
        // The transform's reflected values are views of the local pose above.
        if (c.get() == static_cast<const Component*>(&t)) continue;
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
