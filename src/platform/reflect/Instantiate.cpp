/*
 * Copies a tree of game objects in three passes under a deferred lifecycle. CloneNode first builds
 * the objects and bare components, recording each original and its copy in a remap table and a
 * list of component pairs. CopyFields then fills every pair through reflection, and a last pass
 * uses RemapRefs to turn references to originals into references to their copies. The lifecycle is
 * closed only after that, and the overload taking a position places the root before closing its
 * own.
 */
#include <unordered_map>

#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/reflect/TypeInfo.h"

namespace sq {

namespace {

using RemapTable = std::unordered_map<const Object*, Object*>;

// Appends to `remap` and `pairs` across the whole recursion, parents before children. Components
// are only created here, since a field may refer to an object further down the tree that has no
// copy yet.
GameObject& CloneNode(const GameObject& from, Transform* parent, RemapTable& remap,
                      std::vector<std::pair<const Component*, Component*>>& pairs)
{
    GameObject& go = GameObject::Create(from.name, parent);
    go.tag = from.tag;
    go.layer = from.layer;
    const Transform& ft = from.transform();
    go.transform().setLocalPosition(ft.localPosition());
    go.transform().setLocalRotation(ft.localRotation());
    go.transform().setLocalScale(ft.localScale());
    go.SetActive(from.activeSelf());
    remap[&from] = &go;
    remap[&ft] = &go.transform();
    for (const auto& c : from.components()) {
        // The new object already has a transform, whose local values were copied above; adding one
        // more would duplicate it.
        if (c.get() == &ft) continue;
        Component& copy = go.AddComponent(c->type());
        remap[c.get()] = &copy;
        pairs.emplace_back(c.get(), &copy);
    }
    for (Transform* child : ft.children())
        CloneNode(child->gameObject(), &go.transform(), remap, pairs);
    return go;
}

// Walks a value in place down to its references. A reference that is null or points outside the
// copied tree has no entry in the table and stays as it is, so a copy still shares outside objects
// with its original.
void RemapRefs(const TypeInfo& type, void* value, const RemapTable& remap)
{
    switch (type.kind) {
        case ValueKind::Ref: {
            RefBase& ref = *type.asRef(value);
            auto it = remap.find(ref.object());
            if (it != remap.end()) ref.Reset(it->second);
            return;
        }
        case ValueKind::List:
        case ValueKind::Array: {
            // Elements of these other kinds cannot contain a reference, so a long list of numbers
            // is not walked.
            if (type.element->kind != ValueKind::Ref && type.element->kind != ValueKind::Record &&
                type.element->kind != ValueKind::List && type.element->kind != ValueKind::Array)
                return;
            const size_t n = type.count(value);
            for (size_t i = 0; i < n; ++i)
                RemapRefs(*type.element, type.elementAt(value, i), remap);
            return;
        }
        case ValueKind::Record: {
            std::vector<const FieldInfo*> fields;
            type.CollectFields(fields);
            for (const FieldInfo* f : fields) {
                if (f->isStatic()) continue;
                // A property has no address and is skipped here; CopyFields remaps its value on
                // the way to the setter.
                if (void* at = f->At(value)) RemapRefs(*f->type, at, remap);
            }
            return;
        }
        default:
            return;
    }
}

// `remap` is complete before any field is copied (CloneNode made every copy).
void CopyFields(const Component& from, Component& to, const RemapTable& remap)
{
    std::vector<const FieldInfo*> fields;
    from.type().CollectFields(fields);
    // Field access takes an untyped pointer to the Object base, so both ends are cast to Object
    // before the type is lost.
    void* src = const_cast<Object*>(static_cast<const Object*>(&from));
    void* dst = static_cast<Object*>(&to);
    for (const FieldInfo* f : fields) {
        if (f->isStatic() || f->isReadOnly() || !f->type->copy) continue;
        if (f->isProperty()) {
            alignas(std::max_align_t) unsigned char buf[256];
            if (f->type->size > sizeof buf) continue;
            f->type->construct(buf);
            f->Read(src, buf);
            // A property is only reachable through its setter, so its
            // references are pointed at the copies before the write.
            RemapRefs(*f->type, buf, remap);
            f->Write(dst, buf);
            f->type->destruct(buf);
        } else {
            // A plain copy leaves references aimed at the original's objects until the last pass
            // in Instantiate.
            f->type->copy(f->At(dst), f->At(src));
        }
    }
    to.setEnabled(from.enabled());
}

}  // namespace

GameObject& Instantiate(const GameObject& original, Transform* parent)
{
    // Wired whole before any Awake: references inside the copy point at the copy.
    Engine::DeferredLifecycle deferred;
    RemapTable remap;
    std::vector<std::pair<const Component*, Component*>> pairs;
    GameObject& root = CloneNode(original, parent, remap, pairs);
    root.name = original.name + "(Clone)";
    for (auto& [from, to] : pairs)
        CopyFields(*from, *to, remap);
    // References inside the copied tree point at the copies, as a copied
    // template expects.
    for (auto& [from, to] : pairs) {
        std::vector<const FieldInfo*> fields;
        to->type().CollectFields(fields);
        for (const FieldInfo* f : fields) {
            if (f->isStatic()) continue;
            if (void* at = f->At(static_cast<Object*>(to))) RemapRefs(*f->type, at, remap);
        }
    }
    deferred.Close();
    return root;
}

GameObject& Instantiate(const GameObject& original, const Vector3& position, const Quaternion& rotation,
                        Transform* parent)
{
    // Its Awake sees it at its place.
    Engine::DeferredLifecycle deferred;
    GameObject& root = Instantiate(original, parent);
    root.transform().setPosition(position);
    root.transform().setRotation(rotation);
    deferred.Close();
    return root;
}

}  // namespace sq
