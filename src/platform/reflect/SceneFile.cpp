/*
 * Turns scene and prefab JSON into game objects in two passes. The first walks the nodes, creates
 * objects and components and queues each component's JSON together with the scope its references
 * belong to; Wire, the second, sets the fields once all objects exist. Values are laid down from
 * weakest to strongest: what the files give a component, then prefab overrides, then console
 * overrides. Scopes and parsed documents stay in the builder, since the queues point into them.
 * The first failure stops the build and supplies the error text.
 */
#include "platform/reflect/SceneFile.h"

#include <deque>
#include <map>

#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "platform/reflect/AssetResolvers.h"
#include "platform/reflect/JsonCodec.h"
#include "platform/storage/FileSystem.h"

namespace sq {

namespace {

using Json = nlohmann::json;

// A naming scope for references: a scene file's roots, or one prefab
// instance's root. References in a prefab name objects of that prefab, its
// root by the name the prefab file gives it, whatever the instance is called.
struct Scope {
    std::string file;
    // Keyed by the name the file uses, which for a prefab instance can differ from the object's
    // own name.
    std::vector<std::pair<std::string, GameObject*>> roots;
    const Scope* outer = nullptr;
};

struct PendingComponent {
    Component* component;
    // Points into a document held by Builder::docs_; instances of one prefab share the same node.
    const Json* node;
    // Where references in the fields resolve: the file that listed the component, not necessarily
    // the one that made the object.
    const Scope* scope;
    std::string objectPath;
};

struct PendingOverride {
    GameObject* root;
    std::string target;  // "Type.field" or "Child/Path:Type.field"
    const Json* value;
    const Scope* scope;  // where references in the value resolve
    std::string objectPath;
};

// One build's working state. A Builder is made for a single file and then dropped; it keeps a
// reference to the overrides it is given, so that list must outlive it.
class Builder {
public:
    Builder(std::string assetsDir, const std::vector<SceneOverride>& overrides)
        : assetsDir_(std::move(assetsDir)), overrides_(overrides)
    {
        // Kept index for index with overrides_; null marks a type the registry does not know.
        for (const SceneOverride& o : overrides_)
            overrideTypes_.push_back(TypeRegistry::Find(o.type));
    }

    // Scene files hold a list of root objects. The scope is complete only after the loop, which is
    // why references wait for Wire.
    bool BuildFile(const std::string& path, std::vector<GameObject*>* roots)
    {
        const Json* doc = Parse(path);
        if (!doc) return false;
        Scope& scope = scopes_.emplace_back();
        scope.file = path;
        const Json* objects = nullptr;
        if (doc->is_object() && doc->contains("objects")) {
            objects = &(*doc)["objects"];
        }
        if (!objects || !objects->is_array()) return Fail(path, "", "", "expected {\"objects\": [ ... ]}");
        for (const Json& node : *objects) {
            GameObject* go = BuildObject(node, nullptr, scope, "");
            if (!go) return false;
            // Here an instance goes by the name the scene gives it; its prefab's own name for the
            // root is in the inner scope.
            scope.roots.emplace_back(go->name, go);
        }
        if (roots) {
            roots->clear();
            for (auto& [name, go] : scope.roots)
                roots->push_back(go);
        }
        return Wire();
    }

    // A prefab file is one object node rather than a list, so its scope has a single root.
    GameObject* BuildPrefabFile(const std::string& path)
    {
        const Json* doc = Parse(path);
        if (!doc) return nullptr;
        Scope& scope = scopes_.emplace_back();
        scope.file = path;
        GameObject* root = BuildObject(*doc, nullptr, scope, "");
        if (!root) return nullptr;
        scope.roots.emplace_back(root->name, root);
        return Wire() ? root : nullptr;
    }

    const std::string& error() const { return error_; }

private:
    // A prefab named by many instances is read and parsed once per build.
    const Json* Parse(const std::string& path)
    {
        if (auto it = parsed_.find(path); it != parsed_.end()) return it->second;
        const Json* doc = ParseFile(path);
        if (doc) parsed_.emplace(path, doc);
        return doc;
    }

    const Json* ParseFile(const std::string& path)
    {
        std::string text, why;
        if (!FileSystem::ReadAllText(path, text, &why)) {
            Fail(path, "", "", why);
            return nullptr;
        }
        Json doc;
        try {
            doc = Json::parse(text);
        } catch (const Json::parse_error& e) {
            // Keep the parser's "parse error at line L, column C: ..." so the
            // designer can find the spot; drop its internal error code.
            std::string why = e.what();
            if (size_t at = why.find("] "); at != std::string::npos) why.erase(0, at + 2);
            Fail(path, "", "", "not valid JSON (" + why + ")");
            return nullptr;
        } catch (const Json::exception& e) {
            // The parser's other complaints (a number too large for any
            // value, 1e999999) are damaged files too, not a reason to stop.
            std::string why = e.what();
            if (size_t at = why.find("] "); at != std::string::npos) why.erase(0, at + 2);
            Fail(path, "", "", "not valid JSON (" + why + ")");
            return nullptr;
        }
        // The deque keeps earlier documents where they are as more are added, so returned pointers
        // stay valid.
        return &docs_.emplace_back(std::move(doc));
    }

    bool Fail(const std::string& file, const std::string& objectPath, const std::string& member,
              const std::string& what)
    {
        // The first message is the closest to the cause, so later calls do not replace it. Empty
        // parts are left out: a bad layer reads as file: /Door: layer: expected an integer.
        if (error_.empty()) {
            error_ = file;
            if (!objectPath.empty()) error_ += ": " + objectPath;
            if (!member.empty()) error_ += ": " + member;
            error_ += ": " + what;
        }
        return false;
    }

    // Checks every element before touching out, so a bad array leaves it unchanged. Whole numbers
    // pass too: [1, 2.5, 3] is accepted.
    static bool ReadVector3(const Json& j, Vector3& out)
    {
        if (!j.is_array() || j.size() != 3) return false;
        for (auto& e : j) {
            if (!e.is_number()) return false;
        }
        out = {j[0].get<float>(), j[1].get<float>(), j[2].get<float>()};
        return true;
    }

    // Object-level members shared by plain objects and prefab instances.
    bool ApplyObjectHeader(const Json& node, GameObject& go, const Scope& scope, const std::string& path)
    {
        // Members that are absent are left alone, so an instance overrides just those parts of its
        // prefab that it mentions.
        if (node.contains("tag")) {
            if (!node["tag"].is_string()) return Fail(scope.file, path, "tag", "expected a string");
            go.tag = node["tag"].get<std::string>();
        }
        if (node.contains("layer")) {
            // A whole number written as 3.0 parses as floating point and is refused; it has to be
            // 3.
            if (!node["layer"].is_number_integer())
                return Fail(scope.file, path, "layer", "expected an integer");
            go.layer = node["layer"].get<int>();
        }
        Vector3 v;
        if (node.contains("position")) {
            if (!ReadVector3(node["position"], v))
                return Fail(scope.file, path, "position", "expected [x, y, z]");
            go.transform().setLocalPosition(v);
        }
        if (node.contains("rotation")) {
            if (!ReadVector3(node["rotation"], v))
                return Fail(scope.file, path, "rotation", "expected Euler angles [x, y, z]");
            go.transform().setLocalRotation(Quaternion::Euler(v));
        }
        if (node.contains("scale")) {
            if (!ReadVector3(node["scale"], v)) return Fail(scope.file, path, "scale", "expected [x, y, z]");
            go.transform().setLocalScale(v);
        }
        if (node.contains("active")) {
            if (!node["active"].is_boolean())
                return Fail(scope.file, path, "active", "expected true or false");
            go.SetActive(node["active"].get<bool>());
        }
        return true;
    }

    // The full set of keys an object node may have. Anything else fails the build, so a misspelt
    // "postion" is reported instead of being ignored.
    static bool IsObjectKey(const std::string& k)
    {
        static const char* const keys[] = {"name",     "tag",      "layer",    "active",
                                           "position", "rotation", "scale",    "components",
                                           "children", "prefab",   "overrides"};
        for (const char* key : keys) {
            if (k == key) return true;
        }
        return false;
    }

    // `rename`: the name a prefab instance gives the root it builds from the
    // prefab file. `declared`: set to the name this node's own file gives it.
    GameObject* BuildObject(const Json& node, Transform* parent, Scope& scope, const std::string& parentPath,
                            const std::string* rename = nullptr, std::string* declared = nullptr)
    {
        const std::string where = parentPath.empty() ? "/" : parentPath;
        if (!node.is_object()) {
            Fail(scope.file, where, "", "an object must be a JSON object");
            return nullptr;
        }
        // Tested before value() below, which throws when the member exists with another type.
        if (node.contains("name") && !node["name"].is_string()) {
            Fail(scope.file, where, "name", "expected a string");
            return nullptr;
        }
        const std::string ownName = node.value("name", "GameObject");
        for (auto it = node.begin(); it != node.end(); ++it) {
            if (!IsObjectKey(it.key())) {
                Fail(scope.file, parentPath + "/" + (rename ? *rename : ownName), it.key(),
                     "unknown member of an object");
                return nullptr;
            }
        }
        if (node.contains("prefab"))
            return BuildPrefabInstance(node, parent, scope, parentPath, rename, declared);
        if (node.contains("overrides")) {
            Fail(scope.file, parentPath + "/" + (rename ? *rename : ownName), "overrides",
                 "only a prefab instance takes overrides");
            return nullptr;
        }

        // The declared name ignores rename: a prefab root called Door, placed as FrontDoor, is
        // created as FrontDoor but still found as Door by references inside the prefab.
        if (declared) *declared = ownName;
        const std::string name = rename ? *rename : ownName;
        const std::string path = parentPath + "/" + name;
        GameObject& go = GameObject::Create(name, parent);
        if (!ApplyObjectHeader(node, go, scope, path)) return nullptr;
        if (!AddComponents(node, go, scope, path)) return nullptr;
        if (!BuildChildren(node, go, scope, path)) return nullptr;
        return &go;
    }

    // Creates the components but sets none of their fields; those wait in pending_ until Wire.
    bool AddComponents(const Json& node, GameObject& go, const Scope& scope, const std::string& path)
    {
        if (!node.contains("components")) return true;
        const Json& list = node["components"];
        if (!list.is_array()) return Fail(scope.file, path, "components", "expected an array");
        for (const Json& c : list) {
            if (!c.is_object() || !c.contains("type") || !c["type"].is_string())
                return Fail(scope.file, path, "components", "every component needs a \"type\"");
            const std::string typeName = c["type"].get<std::string>();
            Component* component = nullptr;
            // A game object already has its Transform, so listing one sets fields on that instead
            // of adding a second.
            if (typeName == "Transform") {
                component = &go.transform();
            } else {
                const TypeInfo* type = TypeNamed(typeName);
                if (!type || !type->isComponent || !type->create)
                    return Fail(scope.file, path, typeName, "unknown component type");
                component = &go.AddComponent(*type);
            }
            pending_.push_back({component, &c, &scope, path});
        }
        return true;
    }

    bool BuildChildren(const Json& node, GameObject& go, Scope& scope, const std::string& path)
    {
        if (!node.contains("children")) return true;
        const Json& children = node["children"];
        if (!children.is_array()) return Fail(scope.file, path, "children", "expected an array");
        for (const Json& child : children) {
            if (!BuildObject(child, &go.transform(), scope, path)) return false;
        }
        return true;
    }

    // Builds the prefab's tree in a scope of its own, then applies the node's header, components
    // and children in the outer scope, on top of what the prefab set.
    GameObject* BuildPrefabInstance(const Json& node, Transform* parent, Scope& outer,
                                    const std::string& parentPath, const std::string* rename,
                                    std::string* declared)
    {
        if (!node["prefab"].is_string()) {
            Fail(outer.file, parentPath, "prefab", "expected a prefab name");
            return nullptr;
        }
        const std::string prefab = node["prefab"].get<std::string>();
        if (prefab.find("..") != std::string::npos || prefab.find('/') == 0) {
            Fail(outer.file, parentPath, "prefab", "prefab names stay inside assets/resources");
            return nullptr;
        }
        const std::string file = assetsDir_ + "/resources/" + prefab + ".prefab";
        // Counts prefabs open inside one another, not instances in total: the count drops again at
        // the end of each prefab's tree. Sixteen levels pass and the seventeenth fails, which ends
        // the recursion of a prefab that contains itself.
        if (++prefabDepth_ > 16) {
            Fail(outer.file, parentPath, "prefab", "prefabs nest too deep (a prefab contains itself?)");
            return nullptr;
        }
        const Json* doc = Parse(file);
        if (!doc) return nullptr;
        Scope& scope = scopes_.emplace_back();
        scope.file = file;
        scope.outer = &outer;
        // The root gets the instance's name as it is made, so that messages
        // about the prefab's objects name them as the scene does.
        const std::string ownName = node.value("name", "");
        // A name from further out wins. If a scene places A as X, A's root is an instance of B
        // called Y, and B's file names its root Z, the object is X, while scope A lists it as Y
        // and scope B as Z.
        if (!rename && node.contains("name")) rename = &ownName;
        std::string fileRootName;
        GameObject* root = BuildObject(*doc, parent, scope, parentPath, rename, &fileRootName);
        --prefabDepth_;
        if (!root) return nullptr;
        scope.roots.emplace_back(fileRootName, root);
        // Tells the enclosing prefab what its own file calls this root: the node's name, or the
        // name from the inner file if the node has none.
        if (declared) *declared = node.contains("name") ? ownName : fileRootName;

        const std::string path = parentPath + "/" + root->name;
        if (!ApplyObjectHeader(node, *root, outer, path)) return nullptr;
        if (!AddComponents(node, *root, outer, path)) return nullptr;
        if (!BuildChildren(node, *root, outer, path)) return nullptr;
        if (node.contains("overrides")) {
            const Json& o = node["overrides"];
            if (!o.is_object()) {
                Fail(outer.file, path, "overrides", "expected {\"Type.field\": value, ...}");
                return nullptr;
            }
            for (auto it = o.begin(); it != o.end(); ++it) {
                // The prefab's tree was built first, so overrides made inside it are already
                // queued; this instance's come later and win over them.
                overridesPending_.push_back({root, it.key(), &it.value(), &outer, path});
            }
        }
        return root;
    }

    // Roots may share a name: if the rest of the path is not found under one, the next of that
    // name is tried. Without a rest, the first match is taken.
    static GameObject* FindInScope(const Scope& scope, std::string_view path)
    {
        std::string_view rootName, rest;
        if (!SplitScenePath(path, rootName, rest)) return nullptr;
        for (const auto& [name, root] : scope.roots) {
            if (name != rootName) continue;
            if (rest.empty()) return root;
            if (Transform* t = root->transform().Find(rest)) return &t->gameObject();
        }
        return nullptr;
    }

    // Inner scopes first: a prefab's own names hide the scene's.
    static Object* Resolve(const Scope& scope, std::string_view path, const TypeInfo& refType,
                           std::string* error)
    {
        return ResolveReference(
            path, refType,
            [&scope](std::string_view p) {
                GameObject* go = nullptr;
                for (const Scope* s = &scope; s && !go; s = s->outer)
                    go = FindInScope(*s, p);
                return go;
            },
            error);
    }

    // Sets one field from JSON, strictly: unknown members inside the value are errors. A field
    // with storage is decoded in place; a property goes through a temporary and its setter.
    bool SetMember(Component& c, const FieldInfo& f, const Json& value, const Scope& scope,
                   const std::string& path)
    {
        RefResolver resolver = [&scope](std::string_view p, const TypeInfo& t, std::string* e) {
            return Resolve(scope, p, t, e);
        };
        json::ReadOptions options{true, &resolver};
        std::string why;
        void* owner = static_cast<Object*>(&c);
        if (f.isReadOnly()) return Fail(scope.file, path, c.type().name + "." + f.name, "read-only");
        bool ok;
        if (void* at = f.At(owner)) {
            ok = json::Read(value, *f.type, at, options, why);
        } else {
            // Raw storage aligned for any ordinary type. construct and destruct must pair up
            // around it, so the size test comes first and the failure return waits until after
            // destruct.
            alignas(std::max_align_t) unsigned char buf[256];
            if (f.type->size > sizeof buf) return Fail(scope.file, path, f.name, "value too large");
            f.type->construct(buf);
            // Decoding starts from the property's present value rather than a fresh one.
            f.Read(owner, buf);
            ok = json::Read(value, *f.type, buf, options, why);
            if (ok) f.Write(owner, buf);
            f.type->destruct(buf);
        }
        if (!ok) return Fail(scope.file, path, c.type().name + "." + f.name, why);
        return true;
    }

    // Console overrides name objects by their paths in the scene being built
    // (never in the scene it replaces), so they resolve in the file's outermost scope.
    bool ApplyConsoleOverrides(Component& c, const std::string& path, const Scope& scope)
    {
        const Scope* top = &scope;
        while (top->outer)
            top = top->outer;
        const std::string& file = scope.file;
        RefResolver resolver = [top](std::string_view p, const TypeInfo& t, std::string* e) {
            return Resolve(*top, p, t, e);
        };
        // Applied in list order, so the last of several overrides of one field decides.
        for (size_t i = 0; i < overrides_.size(); ++i) {
            const SceneOverride& o = overrides_[i];
            const TypeInfo* t = overrideTypes_[i];
            // An override applies to each component its type matches, not just the first, and is
            // passed over for the rest.
            if (!t || !t->matches || !t->matches(c)) continue;
            const FieldInfo* f = c.type().FindField(o.field);
            if (!f) return Fail(file, path, o.type + "." + o.field, "no such field");
            if (f->isReadOnly()) return Fail(file, path, o.type + "." + o.field, "read-only");
            alignas(std::max_align_t) unsigned char buf[256];
            if (f->type->size > sizeof buf) return Fail(file, path, o.field, "value too large");
            f->type->construct(buf);
            void* owner = static_cast<Object*>(&c);
            // As in SetMember, the text is parsed over the current value and written back only on
            // success.
            f->Read(owner, buf);
            std::string why;
            const bool ok = ParseValue(*f->type, buf, o.value, resolver, &why);
            if (ok) f->Write(owner, buf);
            f->type->destruct(buf);
            if (!ok) return Fail(file, path, o.type + "." + o.field, why);
        }
        return true;
    }

    // Second pass: every object exists, so references can resolve.
    bool Wire()
    {
        for (size_t i = wired_; i < pending_.size(); ++i) {
            PendingComponent& p = pending_[i];
            Component& c = *p.component;
            // The JSON library keeps object keys sorted, so fields are set in name order and not
            // in the order the file lists them.
            for (auto it = p.node->begin(); it != p.node->end(); ++it) {
                const std::string& key = it.key();
                if (key == "type") continue;
                if (key == "enabled") {
                    if (!it.value().is_boolean())
                        return Fail(p.scope->file, p.objectPath, c.type().name + ".enabled",
                                    "expected true or false");
                    c.setEnabled(it.value().get<bool>());
                    continue;
                }
                // "Image.type" names a field that the component's own "type" key hides.
                const std::string& owner = c.type().name;
                // For a component named Image the key must be longer than 6 characters and have
                // its dot at index 5: Image.type becomes type, while a bare Image. stays whole.
                const bool qualified = key.size() > owner.size() + 1 && key.compare(0, owner.size(), owner) == 0 &&
                                       key[owner.size()] == '.';
                const std::string_view field =
                    qualified ? std::string_view(key).substr(owner.size() + 1) : std::string_view(key);
                const FieldInfo* f = c.type().FindField(field);
                if (!f)
                    return Fail(p.scope->file, p.objectPath, owner + "." + std::string(field), "unknown field");
                if (!SetMember(c, *f, it.value(), *p.scope, p.objectPath)) return false;
            }
        }
        wired_ = pending_.size();
        // Runs after the loop above has set every component's own fields, as an override would
        // otherwise be overwritten by the prefab's value.
        for (size_t i = overridesWired_; i < overridesPending_.size(); ++i) {
            PendingOverride& o = overridesPending_[i];
            std::string_view target = o.target;
            GameObject* at = o.root;
            // The path is relative to the instance's root and leaves its name out.
            // Lid/Hinge:Light.color splits at the colon at index 9, then at the dot, into child
            // Lid/Hinge, type Light and field color.
            if (size_t colon = target.find(':'); colon != std::string_view::npos) {
                Transform* t = o.root->transform().Find(target.substr(0, colon));
                if (!t) return Fail(o.scope->file, o.objectPath, o.target, "no such child in the prefab");
                at = &t->gameObject();
                target.remove_prefix(colon + 1);
            }
            const size_t dot = target.rfind('.');
            if (dot == std::string_view::npos)
                return Fail(o.scope->file, o.objectPath, o.target, "expected Type.field");
            const std::string typeName(target.substr(0, dot));
            const std::string field(target.substr(dot + 1));
            const TypeInfo* t = TypeNamed(typeName);
            Component* c = typeName == "Transform" ? &at->transform() : t ? at->GetComponent(*t) : nullptr;
            if (!c) return Fail(o.scope->file, o.objectPath, o.target, "no such component on the instance");
            if (field == "enabled") {
                if (!o.value->is_boolean())
                    return Fail(o.scope->file, o.objectPath, o.target, "expected true or false");
                c->setEnabled(o.value->get<bool>());
                continue;
            }
            const FieldInfo* f = c->type().FindField(field);
            if (!f) return Fail(o.scope->file, o.objectPath, o.target, "unknown field");
            if (!SetMember(*c, *f, *o.value, *o.scope, o.objectPath)) return false;
        }
        overridesWired_ = overridesPending_.size();
        // Last of all, so console values win: a field set to 5 in the prefab and 8 by the instance
        // ends as 10 if the console says 10.
        for (PendingComponent& p : pending_) {
            if (!ApplyConsoleOverrides(*p.component, p.objectPath, *p.scope)) return false;
        }
        return true;
    }

    // The registry looks names up one by one; a scene names a few dozen
    // types thousands of times.
    const TypeInfo* TypeNamed(const std::string& name)
    {
        auto it = types_.find(name);
        // A name the registry does not know is stored as null, so it too is looked up once.
        if (it == types_.end()) it = types_.emplace(name, TypeRegistry::Find(name)).first;
        return it->second;
    }

    std::string assetsDir_;
    const std::vector<SceneOverride>& overrides_;
    std::vector<const TypeInfo*> overrideTypes_;  // TypeRegistry::Find of each override's type
    std::map<std::string, const TypeInfo*, std::less<>> types_;
    std::deque<Json> docs_;
    std::map<std::string, const Json*, std::less<>> parsed_;
    // A deque, because pending entries, inner scopes and running calls hold pointers or references
    // to earlier elements while new scopes are added.
    std::deque<Scope> scopes_;
    std::vector<PendingComponent> pending_;
    std::vector<PendingOverride> overridesPending_;
    size_t wired_ = 0, overridesWired_ = 0;
    int prefabDepth_ = 0;
    std::string error_;
};

}  // namespace

bool SceneFile::Build(const std::string& path, const std::vector<SceneOverride>& overrides,
                      std::string* error)
{
    Builder builder(Engine::current().options().assetsDir, overrides);
    const bool ok = builder.BuildFile(path, nullptr);
    if (!ok && error) *error = builder.error();
    return ok;
}

// Builds into the template scene by redirecting the loader for the duration, so objects created
// meanwhile land there and not in the scene that was being built.
GameObject* SceneFile::BuildTemplate(const std::string& path, std::string* error)
{
    Engine& e = Engine::current();
    SceneLoader& scenes = e.scenes();
    Scene* previous = scenes.building();
    scenes.BuildInto(&scenes.templates());
    // Roots from this index on belong to this build: with 3 templates already loaded, a failed one
    // starts at index 3.
    const size_t rootsBefore = scenes.templates().rootObjects().size();
    // A template never runs: only its copies do.
    Engine::DeferredLifecycle deferred(e);
    // Static because the builder keeps a reference to it; templates take no console overrides.
    static const std::vector<SceneOverride> none;
    Builder builder(e.options().assetsDir, none);
    GameObject* root = builder.BuildPrefabFile(path);
    // Happens before the result is checked, so the deferred calls are dropped and the loader is
    // restored on failure as well.
    deferred.Discard();
    scenes.BuildInto(previous);
    if (!root) {
        if (error) *error = builder.error();
        // Whatever was made of the broken template goes; it never ran.
        std::vector<GameObject*> roots = e.templateScene().rootObjects();
        // Walks a copy of the root list, since destroying objects changes the scene's own.
        for (size_t i = rootsBefore; i < roots.size(); ++i)
            DestroyImmediate(*roots[i]);
        return nullptr;
    }
    return root;
}

}  // namespace sq
