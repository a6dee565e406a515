#include "app/Console.h"

#include <charconv>
#include <cmath>
#include <memory>

#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "platform/core/Time.h"
#include "platform/input/Input.h"
#include "platform/reflect/TypeInfo.h"
#include "platform/reflect/ValueText.h"
#include "platform/services/AdKind.h"
#include "platform/services/AdNetwork.h"
#include "platform/services/Application.h"
#include "platform/storage/AppPaths.h"
#include "platform/storage/FileSystem.h"
#include "platform/storage/PlayerPrefs.h"
#include "platform/ui/EventSystem.h"

namespace sq {

namespace {

struct ScriptError {
    std::string what;
};

// Splits a line into words; "double quoted" words keep their blanks and
// (parenthesised, lists) stay one word.
std::vector<std::string> Tokenize(std::string_view line)
{
    std::vector<std::string> out;
    size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t' || line[i] == '\r'))
            ++i;
        if (i >= line.size()) break;
        std::string word;
        if (line[i] == '"') {
            size_t end = line.find('"', i + 1);
            if (end == std::string_view::npos) end = line.size();
            word = std::string(line.substr(i, end + 1 - i));
            i = end + 1;
        } else {
            int depth = 0;
            while (i < line.size() && (depth > 0 || (line[i] != ' ' && line[i] != '\t' && line[i] != '\r'))) {
                if (line[i] == '(' || line[i] == '[') ++depth;
                if (line[i] == ')' || line[i] == ']') --depth;
                word += line[i++];
            }
        }
        out.push_back(std::move(word));
    }
    return out;
}

std::string Unquote(const std::string& s)
{
    if (s.size() >= 2 && s.front() == '"' && s.back() == '"') return s.substr(1, s.size() - 2);
    return s;
}

// The text after the first `skip` words, as written.
std::string RestAfter(std::string_view line, int skip)
{
    size_t i = 0;
    for (int w = 0; w < skip; ++w) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t'))
            ++i;
        if (i < line.size() && line[i] == '"') {
            size_t end = line.find('"', i + 1);
            i = end == std::string_view::npos ? line.size() : end + 1;
        } else {
            while (i < line.size() && line[i] != ' ' && line[i] != '\t')
                ++i;
        }
    }
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t'))
        ++i;
    std::string rest(line.substr(i));
    while (!rest.empty() && (rest.back() == '\r' || rest.back() == ' '))
        rest.pop_back();
    return rest;
}

int ParseIntArg(const std::string& s)
{
    int v = 0;
    auto r = std::from_chars(s.data(), s.data() + s.size(), v);
    if (r.ec != std::errc() || r.ptr != s.data() + s.size())
        throw ScriptError{"expected an integer, got '" + s + "'"};
    return v;
}

float ParseFloatArg(const std::string& s)
{
    float v = 0;
    auto r = std::from_chars(s.data(), s.data() + s.size(), v);
    if (r.ec != std::errc() || r.ptr != s.data() + s.size() || !std::isfinite(v))
        throw ScriptError{"expected a number, got '" + s + "'"};
    return v;
}

GameObject* FindPath(std::string_view path)
{
    std::string why;
    static const TypeInfo& goRef = TypeOf<Ref<GameObject>>();
    return static_cast<GameObject*>(ResolveScenePath(path, goRef, &why));
}

// The first component of a type on an object active in the hierarchy, in
// scene order, else the first on an inactive one.
Component* FindComponent(const TypeInfo& type)
{
    Component* inactive = nullptr;
    for (GameObject* go : GameObject::AllObjects()) {
        Component* c = go->GetComponent(type);
        if (!c) continue;
        if (go->activeInHierarchy()) return c;
        if (!inactive) inactive = c;
    }
    return inactive;
}

const TypeInfo& TypeNamed(std::string_view name)
{
    const TypeInfo* t = TypeRegistry::Find(name);
    if (!t || !t->isComponent) throw ScriptError{"unknown component type '" + std::string(name) + "'"};
    return *t;
}

// "[PATH:]Type.rest" into the component (or null for a class-wide member),
// its type and the member path after the type.
struct Target {
    Component* component = nullptr;
    const TypeInfo* type = nullptr;
    std::vector<std::string> members;
};

Target ResolveTarget(const std::string& text)
{
    std::string s = Unquote(text);
    std::string path;
    if (size_t colon = s.rfind(':'); colon != std::string::npos && !s.empty() && s[0] == '/') {
        path = s.substr(0, colon);
        s = s.substr(colon + 1);
    }
    std::vector<std::string> parts;
    size_t start = 0;
    for (size_t i = 0; i <= s.size(); ++i) {
        if (i == s.size() || s[i] == '.') {
            parts.push_back(s.substr(start, i - start));
            start = i + 1;
        }
    }
    if (parts.size() < 2 || parts[0].empty()) throw ScriptError{"expected Type.member, got '" + text + "'"};
    Target t;
    t.type = &TypeNamed(parts[0]);
    t.members.assign(parts.begin() + 1, parts.end());
    if (!path.empty()) {
        GameObject* go = FindPath(path);
        if (!go) throw ScriptError{"no object at " + path};
        t.component = go->GetComponent(*t.type);
        if (!t.component) throw ScriptError{"no " + t.type->name + " on " + path};
    } else {
        t.component = FindComponent(*t.type);
    }
    return t;
}

// A value reached through a member path: storage in place, or a copy read
// through a property.
class Cursor {
public:
    const TypeInfo* type = nullptr;
    void* at = nullptr;
    // The last step, so that a write can go through a property's setter.
    const FieldInfo* lastField = nullptr;
    void* lastOwner = nullptr;
    Component* enabledOf = nullptr;  // the member was `enabled`

    ~Cursor() { Free(); }
    void Hold(const TypeInfo& t)
    {
        Free();
        buffer_.reset(new unsigned char[t.size + alignof(std::max_align_t)]);
        void* p = buffer_.get();
        size_t space = t.size + alignof(std::max_align_t);
        p = std::align(t.align, t.size, p, space);
        t.construct(p);
        held_ = &t;
        heldAt_ = p;
        at = p;
        type = &t;
    }

private:
    void Free()
    {
        if (held_) held_->destruct(heldAt_);
        held_ = nullptr;
        buffer_.reset();
    }
    std::unique_ptr<unsigned char[]> buffer_;
    const TypeInfo* held_ = nullptr;
    void* heldAt_ = nullptr;
};

// Walks `members` from a component (or the class-wide members of its type).
void Walk(const Target& target, Cursor& c)
{
    const TypeInfo* ownerType = target.type;
    void* owner = target.component ? static_cast<Object*>(target.component) : nullptr;
    for (size_t i = 0; i < target.members.size(); ++i) {
        const std::string& m = target.members[i];
        if (ownerType->isComponent && m == "enabled") {
            if (!owner) throw ScriptError{"no " + ownerType->name + " in the scene"};
            if (i + 1 != target.members.size()) throw ScriptError{"enabled has no members"};
            c.enabledOf = static_cast<Component*>(static_cast<Object*>(owner));
            return;
        }
        const FieldInfo* f = ownerType->FindField(m);
        if (!f) throw ScriptError{ownerType->name + " has no member '" + m + "'"};
        if (!f->isStatic() && !owner) throw ScriptError{"no " + ownerType->name + " in the scene"};
        c.lastField = f;
        c.lastOwner = owner;
        if (void* at = f->At(owner)) {
            c.type = f->type;
            c.at = at;
        } else {
            c.Hold(*f->type);
            f->Read(owner, c.at);
        }
        if (i + 1 == target.members.size()) return;
        // Go on into a record, or through a reference to a component.
        if (c.type->kind == ValueKind::Record) {
            ownerType = c.type;
            owner = c.at;
        } else if (c.type->kind == ValueKind::Ref) {
            Object* o = static_cast<Ref<Object>*>(c.at)->get();
            auto* comp = dynamic_cast<Component*>(o);
            if (!comp) throw ScriptError{m + " is none or not a component"};
            ownerType = &comp->type();
            owner = static_cast<Object*>(comp);
        } else {
            throw ScriptError{m + " has no members"};
        }
        c.lastField = nullptr;
    }
}

std::vector<SceneOverride> ParseOverrides(const std::vector<std::string>& words, size_t from)
{
    std::vector<SceneOverride> out;
    for (size_t i = from; i < words.size(); ++i) {
        const std::string& w = words[i];
        const size_t eq = w.find('=');
        const size_t dot = w.find('.');
        if (eq == std::string::npos || dot == std::string::npos || dot > eq)
            throw ScriptError{"expected Type.field=value, got '" + w + "'"};
        SceneOverride o{w.substr(0, dot), w.substr(dot + 1, eq - dot - 1), Unquote(w.substr(eq + 1))};
        TypeNamed(o.type);
        out.push_back(std::move(o));
    }
    return out;
}

// A game file's path, named as the game names its files. Names come from
// the script, so they may not climb out of the app home.
std::string GameFilePath(const std::string& name)
{
    if (name.empty() || name.find('/') != std::string::npos || name == "." || name == "..")
        throw ScriptError{"'" + name + "' is not a file name"};
    return AppPaths::persistentDataPath() + "\\" + name;
}

}  // namespace

Console::Console(Engine& engine, float stepSeconds, std::FILE* out)
    : engine_(engine), step_(stepSeconds), out_(out)
{
}

void Console::Answer(std::string_view value)
{
    std::fputs("= ", out_);
    std::fwrite(value.data(), 1, value.size(), out_);
    std::fputc('\n', out_);
}

void Console::Frames(int count)
{
    for (int i = 0; i < count; ++i) {
        engine_.Frame(step_);
        if (!releaseAfterFrame_.empty()) {
            for (const Release& r : releaseAfterFrame_) {
                if (r.kind == 0) {
                    engine_.input().FeedKey(static_cast<KeyCode>(r.code), false);
                } else {
                    engine_.input().FeedMouseButton(r.code, false);
                }
            }
            releaseAfterFrame_.clear();
        }
    }
    std::fflush(out_);
}

bool Console::Fail(int line, const std::string& what)
{
    std::fprintf(out_, "! %d: %s\n", line, what.c_str());
    return false;
}

bool Console::Run(std::istream& script)
{
    bool ok = true;
    std::string line;
    int number = 0;
    // The game quitting (Application::Quit) ends the run as `quit` does.
    while (!quit_ && !Application::quitRequested() && std::getline(script, line)) {
        ++number;
        if (!RunLine(line, number)) ok = false;
        std::fflush(out_);
    }
    return ok;
}

namespace {
// "$(id PATH)" anywhere in a line stands for that object's transform
// identifier, so scripts need not hard-code identifiers that shift whenever a
// scene gains an object.
bool ExpandIds(std::string_view line, std::string& out, std::string& error)
{
    out.clear();
    size_t i = 0;
    while (i < line.size()) {
        size_t at = line.find("$(id ", i);
        if (at == std::string_view::npos) {
            out.append(line.substr(i));
            break;
        }
        out.append(line.substr(i, at - i));
        size_t end = line.find(')', at);
        if (end == std::string_view::npos) {
            error = "unclosed $(id ...)";
            return false;
        }
        std::string path = Unquote(std::string(line.substr(at + 5, end - at - 5)));
        GameObject* go = FindPath(path);
        if (!go) {
            error = "no object at " + path;
            return false;
        }
        out += std::to_string(go->transform().GetInstanceID());
        i = end + 1;
    }
    return true;
}
}  // namespace

bool Console::RunLine(std::string_view rawLine, int n)
{
    std::string expanded, expandError;
    if (rawLine.find("$(id ") != std::string_view::npos) {
        if (!ExpandIds(rawLine, expanded, expandError)) return Fail(n, expandError);
    } else {
        expanded = std::string(rawLine);
    }
    const std::string_view line = expanded;
    const std::vector<std::string> w = Tokenize(line);
    if (w.empty() || w[0][0] == '#') return true;
    const std::string& cmd = w[0];
    auto need = [&](size_t count) {
        if (w.size() < count + 1) throw ScriptError{cmd + ": missing argument"};
    };
    try {
        InputState& input = engine_.input();
        if (cmd == "quit") {
            quit_ = true;
        } else if (cmd == "advance") {
            need(1);
            const float seconds = ParseFloatArg(w[1]);
            if (seconds < 0) throw ScriptError{"advance needs a time of 0 or more"};
            Frames(static_cast<int>(std::lround(seconds / step_)));
        } else if (cmd == "frames") {
            need(1);
            const int count = ParseIntArg(w[1]);
            if (count < 0) throw ScriptError{"frames needs a count of 0 or more"};
            Frames(count);
        } else if (cmd == "load") {
            need(1);
            int index = -1;
            const std::string target = Unquote(w[1]);
            if (!target.empty() && std::isdigit(static_cast<unsigned char>(target[0]))) {
                index = ParseIntArg(target);
            } else {
                index = SceneManager::BuildIndexOf(target);
            }
            if (index < 0 || index >= SceneManager::sceneCountInBuildSettings())
                throw ScriptError{"no scene '" + target + "' in the build list"};
            SceneManager::SetNextLoadOverrides(ParseOverrides(w, 2));
            const int before = SceneManager::GetActiveScene().buildIndex();
            const Scene* beforeScene = &SceneManager::GetActiveScene();
            SceneManager::LoadScene(index);
            Frames(1);
            (void)before;
            if (&SceneManager::GetActiveScene() == beforeScene) throw ScriptError{"the scene did not load"};
        } else if (cmd == "press" || cmd == "hold" || cmd == "release") {
            need(1);
            const KeyCode key = KeyCodeFromName(Unquote(w[1]));
            if (key == KeyCode::None) throw ScriptError{"unknown key '" + w[1] + "'"};
            input.FeedKey(key, cmd != "release");
            if (cmd == "press") releaseAfterFrame_.push_back({0, static_cast<int>(key)});
        } else if (cmd == "mouse") {
            need(1);
            int button = -1;
            if (w[1] == "left" || w[1] == "0") button = 0;
            if (w[1] == "right" || w[1] == "1") button = 1;
            if (w[1] == "middle" || w[1] == "2") button = 2;
            if (button < 0) throw ScriptError{"mouse button is left, right or middle"};
            input.FeedMouseButton(button, true);
            releaseAfterFrame_.push_back({1, button});
        } else if (cmd == "axis") {
            need(2);
            const std::string name = Unquote(w[1]);
            if (name != "Horizontal" && name != "Vertical" && name != "Mouse X" && name != "Mouse Y")
                throw ScriptError{"unknown axis '" + name + "'"};
            input.FeedAxis(name, ParseFloatArg(w[2]));
        } else if (cmd == "touch") {
            need(4);
            TouchPhase phase;
            if (w[1] == "down")
                phase = TouchPhase::Began;
            else if (w[1] == "move")
                phase = TouchPhase::Moved;
            else if (w[1] == "up")
                phase = TouchPhase::Ended;
            else
                throw ScriptError{"touch down, move or up"};
            input.FeedTouch(ParseIntArg(w[2]), phase, {ParseFloatArg(w[3]), ParseFloatArg(w[4])});
        } else if (cmd == "focus") {
            need(1);
            if (w[1] != "on" && w[1] != "off") throw ScriptError{"focus on or off"};
            input.FeedFocus(w[1] == "on");
        } else if (cmd == "timescale") {
            Answer(FormatFloat(Time::timeScale));
        } else if (cmd == "call") {
            need(1);
            Target t = ResolveTarget(w[1]);
            if (t.members.size() != 1) throw ScriptError{"expected Type.operation"};
            const OperationInfo* op = t.type->FindOperation(t.members[0]);
            if (!op) throw ScriptError{t.type->name + " has no operation '" + t.members[0] + "'"};
            if (!t.component) throw ScriptError{"no " + t.type->name + " in the scene"};
            if (w.size() - 2 != op->parameters.size())
                throw ScriptError{op->name + " takes " + std::to_string(op->parameters.size()) +
                                  " arguments"};
            std::vector<Cursor> args(op->parameters.size());
            std::vector<void*> argPtrs;
            for (size_t i = 0; i < op->parameters.size(); ++i) {
                args[i].Hold(*op->parameters[i]);
                std::string why;
                if (!ParseValue(*op->parameters[i], args[i].at, w[i + 2], ResolveScenePath, &why))
                    throw ScriptError{"argument " + std::to_string(i + 1) + ": " + why};
                argPtrs.push_back(args[i].at);
            }
            Cursor result;
            if (op->result) result.Hold(*op->result);
            op->invoke(*op, static_cast<Object*>(t.component), argPtrs.data(), result.at);
            if (op->result) Answer(FormatValue(*op->result, result.at));
        } else if (cmd == "get") {
            need(1);
            Target t = ResolveTarget(w[1]);
            Cursor c;
            Walk(t, c);
            if (c.enabledOf) {
                Answer(c.enabledOf->enabled() ? "true" : "false");
            } else {
                Answer(FormatValue(*c.type, c.at));
            }
        } else if (cmd == "set") {
            need(2);
            Target t = ResolveTarget(w[1]);
            Cursor c;
            Walk(t, c);
            const std::string text = RestAfter(line, 2);
            if (c.enabledOf) {
                bool v;
                std::string why;
                if (!ParseValue(TypeOf<bool>(), &v, text, nullptr, &why)) throw ScriptError{why};
                c.enabledOf->setEnabled(v);
            } else {
                Cursor value;
                value.Hold(*c.type);
                c.type->copy(value.at, c.at);
                std::string why;
                if (!ParseValue(*c.type, value.at, text, ResolveScenePath, &why)) throw ScriptError{why};
                if (c.lastField && c.lastField->isReadOnly())
                    throw ScriptError{c.lastField->name + " is read-only"};
                if (c.lastField && c.lastField->isProperty()) {
                    c.lastField->Write(c.lastOwner, value.at);
                } else if (c.lastField) {
                    c.lastField->Write(c.lastOwner, value.at);
                } else {
                    c.type->copy(c.at, value.at);
                }
            }
        } else if (cmd == "click" || cmd == "toggle" || cmd == "slider" || cmd == "dropdown") {
            need(cmd == "click" ? 1 : 2);
            GameObject* go = FindPath(Unquote(w[1]));
            if (!go) throw ScriptError{"no object at " + w[1]};
            std::string why;
            bool done = false;
            if (cmd == "click") {
                done = EventSystem::Click(*go, &why);
            } else if (cmd == "toggle") {
                if (w[2] != "on" && w[2] != "off") throw ScriptError{"toggle PATH on|off"};
                done = EventSystem::SetToggle(*go, w[2] == "on", &why);
            } else if (cmd == "slider") {
                done = EventSystem::SetSlider(*go, ParseFloatArg(w[2]), &why);
            } else {
                done = EventSystem::SetDropdown(*go, ParseIntArg(w[2]), &why);
            }
            // As for a player, a control that cannot be reached does nothing;
            // the script says so without failing.
            if (!done) Answer("ignored: " + why);
        } else if (cmd == "pointer") {
            need(3);
            if (w[1] != "down" && w[1] != "move" && w[1] != "up")
                throw ScriptError{"pointer down, move or up"};
            input.FeedMousePosition({ParseFloatArg(w[2]), ParseFloatArg(w[3])});
            if (w[1] != "move") input.FeedMouseButton(0, w[1] == "down");
        } else if (cmd == "ad") {
            need(1);
            if (w[1] == "list") {
                for (const std::string& entry : AdNetwork::List())
                    Answer(entry);
            } else if (w[1] == "close") {
                if (!AdNetwork::CloseFullScreenAd()) throw ScriptError{"no full-screen ad is showing"};
            } else if (w[1] == "fail-next") {
                need(2);
                AdKind kind;
                if (!ParseAdKind(w[2], kind))
                    throw ScriptError{"ad kinds: banner, interstitial, rewarded, appopen"};
                AdNetwork::FailNextLoad(kind);
            } else if (w[1] == "offline") {
                need(2);
                if (w[2] != "on" && w[2] != "off") throw ScriptError{"ad offline on|off"};
                AdNetwork::SetOffline(w[2] == "on");
            } else {
                throw ScriptError{"ad list, close, fail-next KIND or offline on|off"};
            }
        } else if (cmd == "ls") {
            need(1);
            const std::string path = Unquote(w[1]);
            if (path == "/") {
                for (GameObject* root : SceneManager::GetActiveScene().rootObjects())
                    Answer(root->path() + (root->activeSelf() ? " active" : " inactive"));
            } else {
                GameObject* go = FindPath(path);
                if (!go) throw ScriptError{"no object at " + path};
                for (Transform* child : go->transform().children()) {
                    GameObject& c = child->gameObject();
                    Answer(c.path() + (c.activeSelf() ? " active" : " inactive"));
                }
            }
        } else if (cmd == "keep") {
            need(1);
            GameObject* go = FindPath(Unquote(w[1]));
            if (!go) throw ScriptError{"no object at " + w[1]};
            DontDestroyOnLoad(*go);
        } else if (cmd == "active") {
            need(1);
            GameObject* go = FindPath(Unquote(w[1]));
            if (!go) throw ScriptError{"no object at " + w[1]};
            Answer(go->activeInHierarchy() ? "true" : "false");
        } else if (cmd == "id") {
            need(1);
            GameObject* go = FindPath(Unquote(w[1]));
            if (!go) throw ScriptError{"no object at " + w[1]};
            Answer(std::to_string(go->transform().GetInstanceID()));
        } else if (cmd == "find") {
            need(1);
            const std::string name = Unquote(w[1]);
            GameObject* found = nullptr;
            for (GameObject* go : GameObject::AllObjects()) {
                if (go->name == name) {
                    found = go;
                    break;
                }
            }
            Answer(found ? found->path() : "none");
        } else if (cmd == "count") {
            need(1);
            const TypeInfo& type = TypeNamed(Unquote(w[1]));
            int count = 0;
            for (GameObject* go : GameObject::AllObjects()) {
                for (const auto& c : go->components()) {
                    if (type.matches(*c)) ++count;
                }
            }
            Answer(std::to_string(count));
        } else if (cmd == "prefs") {
            need(2);
            const std::string key = Unquote(w[2]);
            if (w[1] == "get") {
                Answer(PlayerPrefs::HasKey(key) ? std::to_string(PlayerPrefs::GetInt(key, 0)) : "none");
            } else if (w[1] == "set") {
                need(3);
                PlayerPrefs::SetInt(key, ParseIntArg(w[3]));
            } else if (w[1] == "delete") {
                PlayerPrefs::DeleteKey(key);
            } else {
                throw ScriptError{"prefs get, set or delete"};
            }
        } else if (cmd == "file") {
            need(2);
            const std::string path = GameFilePath(Unquote(w[2]));
            if (w[1] == "exists") {
                Answer(FileSystem::Exists(path) ? "true" : "false");
            } else if (w[1] == "cat") {
                std::string text, why;
                if (!FileSystem::ReadAllText(path, text, &why)) throw ScriptError{why};
                size_t start = 0;
                while (start < text.size()) {
                    size_t end = text.find('\n', start);
                    if (end == std::string::npos) end = text.size();
                    std::string l = text.substr(start, end - start);
                    if (!l.empty() && l.back() == '\r') l.pop_back();
                    Answer(l);
                    start = end + 1;
                }
            } else if (w[1] == "write") {
                std::string why;
                std::string text = Unquote(RestAfter(line, 3));
                if (!FileSystem::WriteAllText(path, text, &why)) throw ScriptError{why};
            } else if (w[1] == "delete") {
                FileSystem::Delete(path);
            } else {
                throw ScriptError{"file exists, cat, write or delete"};
            }
        } else {
            throw ScriptError{"unknown command '" + cmd + "'"};
        }
    } catch (const ScriptError& e) {
        return Fail(n, e.what);
    }
    return true;
}

}  // namespace sq
