/*
 * Runs a text script against the game engine, one command per line, and prints what the commands
 * answer. Run reads the lines, and RunLine fills in object identifiers, splits the line into
 * words, looks the command up in the console's table and calls its handler. Handlers feed input,
 * read or change the scene, or move time on through Frames, so fed input waits until a later
 * command runs a frame. They print results through Answer as "= " lines. A handler refuses a line
 * by throwing Error, which RunLine turns into a "! " line with the line's number, and the script
 * goes on with the next line.
 */
#include "app/Console.h"

#include <unistd.h>

#include <charconv>
#include <cmath>

#include "content/sound/Synth.h"
#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioClips.h"
#include "platform/core/Engine.h"
#include "platform/core/Format.h"
#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "platform/core/Time.h"
#include "platform/input/Input.h"
#include "platform/reflect/HeldValue.h"
#include "platform/reflect/MemberPath.h"
#include "platform/reflect/StateHash.h"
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

// Carriage return counts as a blank, so a script with Windows line ends gives the same words as
// one without.
bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r'; }

// Splits a line into words; "double quoted" words keep their blanks and
// (parenthesised, lists) stay one word.
std::vector<std::string> Tokenize(std::string_view line)
{
    std::vector<std::string> out;
    size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && IsBlank(line[i]))
            ++i;
        if (i >= line.size()) break;
        std::string word;
        if (line[i] == '"') {
            // A quote opens a quoted word only where a word starts; inside a word it is an
            // ordinary character. The quotes stay on the word, and handlers take them off with
            // Unquote. With no closing quote the word runs to the end of the line.
            size_t end = line.find('"', i + 1);
            if (end == std::string_view::npos) end = line.size();
            word = std::string(line.substr(i, end + 1 - i));
            i = end + 1;
        } else {
            // While a bracket is open, blanks do not end the word, so "(1, 2, 3)" comes out as one
            // word and can be one argument of `call`. An unclosed bracket takes the rest of the
            // line.
            int depth = 0;
            while (i < line.size() && (depth > 0 || !IsBlank(line[i]))) {
                if (line[i] == '(' || line[i] == '[') ++depth;
                if (line[i] == ')' || line[i] == ']') --depth;
                word += line[i++];
            }
        }
        out.push_back(std::move(word));
    }
    return out;
}

// Turns a parse failure into an Error, so callers can go on with a path that is known to have
// parsed.
MemberPath PathOf(const std::string& word)
{
    MemberPath path;
    std::string why;
    if (!path.Parse(word, &why)) throw Console::Error{why};
    return path;
}

// A type that is registered but is not a component is refused with the same message as an unknown
// one.
const TypeInfo& TypeNamed(std::string_view name)
{
    const TypeInfo* t = TypeRegistry::Find(name);
    if (!t || !t->isComponent) throw Console::Error{"unknown component type '" + std::string(name) + "'"};
    return *t;
}

std::vector<SceneOverride> ParseOverrides(const std::vector<std::string>& words, size_t from)
{
    std::vector<SceneOverride> out;
    for (size_t i = from; i < words.size(); ++i) {
        const std::string& w = words[i];
        const size_t eq = w.find('=');
        const size_t dot = w.find('.');
        // The dot must come before the equals sign, so a dot inside the value does not count:
        // "speed=2.5" is refused. In "Snake.speed=2.5" the dot is at 5 and the equals sign at 11,
        // which gives type "Snake", field "speed" (5 characters from 6) and value "2.5".
        if (eq == std::string::npos || dot == std::string::npos || dot > eq)
            throw Console::Error{"expected Type.field=value, got '" + w + "'"};
        SceneOverride o{w.substr(0, dot), w.substr(dot + 1, eq - dot - 1), Console::Unquote(w.substr(eq + 1))};
        // Only the type is checked here, for the error it throws; the field name goes on
        // unchecked.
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
        throw Console::Error{"'" + name + "' is not a file name"};
    return AppPaths::persistentDataPath() + "\\" + name;
}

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
        // The 5 is the length of "$(id ". In "get $(id /A)" the marker is at 4 and the bracket at
        // 11, so the path is the 2 characters from 9, "/A". The first closing bracket ends the
        // path.
        std::string path = Console::Unquote(std::string(line.substr(at + 5, end - at - 5)));
        GameObject* go = Console::FindObject(path);
        if (!go) {
            error = "no object at " + path;
            return false;
        }
        // The number goes into the text before the line is split, so a handler sees it as if the
        // script had spelled it out.
        out += std::to_string(go->transform().GetInstanceID());
        i = end + 1;
    }
    return true;
}

using Line = Console::Line;
using Error = Console::Error;

// Commands -----------------------------------------------------------------

void Advance(Console& c, const Line& w)
{
    const float seconds = Console::ParseFloat(w[1]);
    if (seconds < 0) throw Error{"advance needs a time of 0 or more"};
    // Time passes in whole frames, rounded to the nearest: with a step of 0.3 s, `advance 1` is
    // 3.33 steps and runs 3 frames. A time under half a step runs none.
    c.Frames(static_cast<int>(std::lround(seconds / c.step())));
}

void FramesCommand(Console& c, const Line& w)
{
    const int count = Console::ParseInt(w[1]);
    if (count < 0) throw Error{"frames needs a count of 0 or more"};
    c.Frames(count);
}

void Load(Console& c, const Line& w)
{
    int index = -1;
    const std::string target = Console::Unquote(w[1]);
    // A target that starts with a digit is read as a build index and must be a number throughout;
    // anything else is looked up as a scene name.
    if (!target.empty() && std::isdigit(static_cast<unsigned char>(target[0]))) {
        index = Console::ParseInt(target);
    } else {
        index = SceneManager::BuildIndexOf(target);
    }
    if (index < 0 || index >= SceneManager::sceneCountInBuildSettings())
        throw Error{"no scene '" + target + "' in the build list"};
    // The target and the overrides are both checked before anything is handed to the scene
    // manager, so a refused line leaves no overrides waiting for a later load.
    SceneManager::SetNextLoadOverrides(ParseOverrides(w.words, 2));
    const Scene* beforeScene = &SceneManager::GetActiveScene();
    SceneManager::LoadScene(index);
    // The load is asked for above and judged only after one frame has run: if the active scene is
    // still the same object as before, the line fails. A `load` therefore costs one frame of game
    // time.
    c.Frames(1);
    if (&SceneManager::GetActiveScene() == beforeScene) throw Error{"the scene did not load"};
}

// Serves `press`, `hold` and `release`, told apart by the line's first word. A held key stays down
// until a `release`, while a pressed one is queued to come up after the next frame.
void Key(Console& c, const Line& w)
{
    const KeyCode key = KeyCodeFromName(Console::Unquote(w[1]));
    if (key == KeyCode::None) throw Error{"unknown key '" + w[1] + "'"};
    c.engine().input().FeedKey(key, w[0] != "release");
    if (w[0] == "press") c.ReleaseAfterFrame(0, static_cast<int>(key));
}

void Mouse(Console& c, const Line& w)
{
    int button = -1;
    if (w[1] == "left" || w[1] == "0") button = 0;
    if (w[1] == "right" || w[1] == "1") button = 1;
    if (w[1] == "middle" || w[1] == "2") button = 2;
    if (button < 0) throw Error{"mouse button is left, right or middle"};
    c.engine().input().FeedMouseButton(button, true);
    // Kind 1 marks a mouse button and kind 0 a key; Frames reads the kind to know which release to
    // feed.
    c.ReleaseAfterFrame(1, button);
}

void Axis(Console& c, const Line& w)
{
    const std::string name = Console::Unquote(w[1]);
    // A misspelt axis fails the line here instead of being fed under a name outside these four.
    // The mouse axes hold a blank, so a script must quote them: axis "Mouse X" 0.5.
    if (name != "Horizontal" && name != "Vertical" && name != "Mouse X" && name != "Mouse Y")
        throw Error{"unknown axis '" + name + "'"};
    c.engine().input().FeedAxis(name, Console::ParseFloat(w[2]));
}

void Touch(Console& c, const Line& w)
{
    TouchPhase phase;
    if (w[1] == "down")
        phase = TouchPhase::Began;
    else if (w[1] == "move")
        phase = TouchPhase::Moved;
    else if (w[1] == "up")
        phase = TouchPhase::Ended;
    else
        throw Error{"touch down, move or up"};
    c.engine().input().FeedTouch(Console::ParseInt(w[2]), phase,
                                 {Console::ParseFloat(w[3]), Console::ParseFloat(w[4])});
}

void Focus(Console& c, const Line& w)
{
    if (w[1] != "on" && w[1] != "off") throw Error{"focus on or off"};
    c.engine().input().FeedFocus(w[1] == "on");
}

void Call(Console& c, const Line& w)
{
    MemberPath t = PathOf(w[1]);
    // The path must name one member directly on the type; a longer chain such as
    // Type.member.operation is refused.
    if (t.members().size() != 1) throw Error{"expected Type.operation"};
    // The overload with as many parameters as the line gives, where names are shared.
    const OperationInfo* op = t.type().FindOperation(t.members()[0], w.size() - 2);
    if (!op) throw Error{t.type().name + " has no operation '" + t.members()[0] + "'"};
    if (!t.component()) throw Error{"no " + t.type().name + " in the scene"};
    // Checked again after the lookup because the loop below reads one word per parameter, and w[i
    // + 2] must stay within the line. The 2 stands for the command word and the path: `call
    // Type.op 3 (1, 2)` has four words and so two arguments.
    if (w.size() - 2 != op->parameters.size())
        throw Error{op->name + " takes " + std::to_string(op->parameters.size()) + " arguments"};
    // Sized once before the loop, so no element moves while argPtrs holds addresses taken from
    // them.
    std::vector<HeldValue> args(op->parameters.size());
    std::vector<void*> argPtrs;
    for (size_t i = 0; i < op->parameters.size(); ++i) {
        args[i].Hold(*op->parameters[i]);
        std::string why;
        if (!ParseValue(*op->parameters[i], args[i].at(), w[i + 2], ResolveScenePath, &why))
            throw Error{"argument " + std::to_string(i + 1) + ": " + why};
        argPtrs.push_back(args[i].at());
    }
    HeldValue result;
    if (op->result) result.Hold(*op->result);
    std::string why;
    if (!op->Call(static_cast<Object*>(t.component()), argPtrs.data(), result.at(), &why)) throw Error{why};
    // An operation without a result prints no answer line.
    if (op->result) c.Answer(FormatValue(*op->result, result.at()));
}

void Get(Console& c, const Line& w)
{
    std::string text, why;
    if (!PathOf(w[1]).Read(text, &why)) throw Error{why};
    c.Answer(text);
}

void Set(Console&, const Line& w)
{
    std::string why;
    // The value is the rest of the line as typed, not the third word, so it may hold blanks
    // without quotes.
    if (!PathOf(w[1]).Write(w.Rest(2), &why)) throw Error{why};
}

// As for a player, a control that cannot be reached does nothing; the
// script says so without failing.
void Control(Console& c, const Line& w)
{
    // A path that leads to no object still fails the line, as does a value that is not a number;
    // only a control that refuses the action is answered as ignored.
    GameObject& go = Console::ObjectAt(w[1]);
    std::string why;
    bool done = false;
    if (w[0] == "click") {
        done = EventSystem::Click(go, &why);
    } else if (w[0] == "toggle") {
        if (w[2] != "on" && w[2] != "off") throw Error{"toggle PATH on|off"};
        done = EventSystem::SetToggle(go, w[2] == "on", &why);
    } else if (w[0] == "slider") {
        done = EventSystem::SetSlider(go, Console::ParseFloat(w[2]), &why);
    } else {
        done = EventSystem::SetDropdown(go, Console::ParseInt(w[2]), &why);
    }
    if (!done) c.Answer("ignored: " + why);
}

void Pointer(Console& c, const Line& w)
{
    if (w[1] != "down" && w[1] != "move" && w[1] != "up") throw Error{"pointer down, move or up"};
    InputState& input = c.engine().input();
    // The position goes in before the button, so a press or release is fed with the pointer
    // already at its new place.
    input.FeedMousePosition({Console::ParseFloat(w[2]), Console::ParseFloat(w[3])});
    if (w[1] != "move") input.FeedMouseButton(0, w[1] == "down");
}

void Ad(Console& c, const Line& w)
{
    if (w[1] == "list") {
        for (const std::string& entry : AdNetwork::List())
            c.Answer(entry);
    } else if (w[1] == "close") {
        if (!AdNetwork::CloseFullScreenAd()) throw Error{"no full-screen ad is showing"};
    } else if (w[1] == "skip") {
        if (!AdNetwork::SkipFullScreenAd()) throw Error{"no full-screen ad is showing"};
    } else if (w[1] == "fail-next") {
        // The command table promises only one word after `ad`, so the forms that read a second one
        // ask for it themselves.
        w.Need(2);
        AdKind kind;
        if (!ParseAdKind(w[2], kind)) throw Error{"ad kinds: banner, interstitial, rewarded, appopen"};
        AdNetwork::FailNextLoad(kind);
    } else if (w[1] == "offline") {
        w.Need(2);
        if (w[2] == "device") {
            AdNetwork::FollowDeviceReachability();
        } else if (w[2] == "on" || w[2] == "off") {
            AdNetwork::SetOffline(w[2] == "on");
        } else {
            throw Error{"ad offline on|off|device"};
        }
    } else {
        throw Error{"ad list, close, skip, fail-next KIND or offline on|off|device"};
    }
}

// The device's reachability, as Application::internetReachability reports it.
void Network(Console& c, const Line& w)
{
    if (w[1] == "online") {
        Application::SetReachability(NetworkReachability::ReachableViaLocalAreaNetwork);
    } else if (w[1] == "carrier") {
        Application::SetReachability(NetworkReachability::ReachableViaCarrierDataNetwork);
    } else if (w[1] == "offline") {
        Application::SetReachability(NetworkReachability::NotReachable);
    } else if (w[1] == "get") {
        c.Answer(Str(Application::internetReachability()));
    } else {
        throw Error{"network online|carrier|offline|get"};
    }
}

void Ls(Console& c, const Line& w)
{
    const std::string path = Console::Unquote(w[1]);
    if (path == "/") {
        // "/" stands for the scene itself, whose top objects have no parent to list them from.
        // Both listings go one level deep and show the object's own flag, so a child under an
        // inactive parent can read "active" here while the `active` command answers false.
        for (GameObject* root : SceneManager::GetActiveScene().rootObjects())
            c.Answer(root->path() + (root->activeSelf() ? " active" : " inactive"));
        return;
    }
    GameObject* go = Console::FindObject(path);
    if (!go) throw Error{"no object at " + path};
    for (Transform* child : go->transform().children()) {
        GameObject& o = child->gameObject();
        c.Answer(o.path() + (o.activeSelf() ? " active" : " inactive"));
    }
}

void Find(Console& c, const Line& w)
{
    const std::string name = Console::Unquote(w[1]);
    // The first object with the name wins, and others that share it are not reported. Finding
    // nothing is an answer, "none", and not a failure.
    for (GameObject* go : GameObject::AllObjects()) {
        if (go->name == name) {
            c.Answer(go->path());
            return;
        }
    }
    c.Answer("none");
}

void Count(Console& c, const Line& w)
{
    const TypeInfo& type = TypeNamed(Console::Unquote(w[1]));
    int count = 0;
    for (GameObject* go : GameObject::AllObjects()) {
        for (const auto& comp : go->components()) {
            // Counts components and not objects: an object carrying two of the type adds 2.
            if (type.matches(*comp)) ++count;
        }
    }
    c.Answer(std::to_string(count));
}

void Prefs(Console& c, const Line& w)
{
    const std::string key = Console::Unquote(w[2]);
    if (w[1] == "get") {
        // Asks HasKey first, so a missing key answers "none" and can be told from a stored 0.
        c.Answer(PlayerPrefs::HasKey(key) ? std::to_string(PlayerPrefs::GetInt(key, 0)) : "none");
    } else if (w[1] == "set") {
        w.Need(3);
        PlayerPrefs::SetInt(key, Console::ParseInt(w[3]));
    } else if (w[1] == "delete") {
        PlayerPrefs::DeleteKey(key);
    } else {
        throw Error{"prefs get, set or delete"};
    }
}

void File(Console& c, const Line& w)
{
    const std::string path = GameFilePath(Console::Unquote(w[2]));
    if (w[1] == "exists") {
        c.Answer(FileSystem::Exists(path) ? "true" : "false");
    } else if (w[1] == "cat") {
        std::string text, why;
        if (!FileSystem::ReadAllText(path, text, &why)) throw Error{why};
        size_t start = 0;
        // Each line of the file becomes one answer, without its line end. "a\r\nb\n" gives "a" and
        // "b": the last newline adds no empty answer, though an empty line in the middle does. An
        // empty file answers nothing.
        while (start < text.size()) {
            size_t end = text.find('\n', start);
            if (end == std::string::npos) end = text.size();
            std::string l = text.substr(start, end - start);
            if (!l.empty() && l.back() == '\r') l.pop_back();
            c.Answer(l);
            start = end + 1;
        }
    } else if (w[1] == "write") {
        std::string why;
        // Takes the text from the raw line so that its inner spacing survives. With no text after
        // the name, an empty string is written.
        if (!FileSystem::WriteAllText(path, Console::Unquote(w.Rest(3)), &why)) throw Error{why};
    } else if (w[1] == "delete") {
        FileSystem::Delete(path);
    } else {
        throw Error{"file exists, cat, write or delete"};
    }
}

// The process's resident memory, for soaks that watch it grow.
void Memory(Console& c, const Line&)
{
    long pages = 0, resident = 0;
    std::FILE* statm = std::fopen("/proc/self/statm", "r");
    // The second number in statm is the resident size in pages, which the page size turns into kB:
    // with pages of 4096 bytes, 1000 pages make 4000 kB.
    const bool read = statm && std::fscanf(statm, "%ld %ld", &pages, &resident) == 2;
    if (statm) std::fclose(statm);
    if (!read) throw Error{"resident memory is not known on this system"};
    c.Answer(std::to_string(resident * (::sysconf(_SC_PAGESIZE) / 1024)) + " kB resident");
}

// Sixteen hex digits, so two transcripts compare as text.
std::string HashText(uint64_t hash)
{
    // Sixteen digits and the closing null. Short values are padded with zeros, so 255 prints as
    // fourteen zeros and "ff".
    char text[17];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(hash));
    return text;
}

// A clip's figures (length, peak, RMS, centroid) and, with a file name, the
// clip as a WAVE file in the data directory.
void SoundCommand(Console& c, const Line& w)
{
    const AudioClip* clip = AudioClips::Load(w[1]);
    if (!clip) throw Error{"no clip '" + std::string(w[1]) + "'"};
    const synth::Stats st = synth::Measure(*clip, true);
    // Levels are rounded to one decimal by scaling: -3.14 becomes -31.4, then -31, then -3.1. The
    // centroid is rounded to whole hertz.
    c.Answer(Cat(clip->name, ": ", FormatFloat(st.seconds), " s, peak ", FormatFloat(std::round(st.peakDb * 10) / 10),
                 " dBFS, rms ", FormatFloat(std::round(st.rmsDb * 10) / 10), " dBFS, centroid ",
                 FormatFloat(std::round(st.centroidHz)), " Hz"));
    // The figures are already printed by now, so a failed write adds an error line after them and
    // does not hide them.
    if (w.size() > 2) {
        std::string why;
        if (!FileSystem::WriteAllText(GameFilePath(Console::Unquote(w[2])), synth::WavBytes(*clip), &why))
            throw Error{why};
    }
}

void Help(Console& c, const Line&)
{
    for (const Console::Command& command : c.commands())
        c.Answer(command.usage);
}

// The commands every console has, in the order `help` lists them. A new
// command is one row: name, the fewest words after it, usage, handler.
std::vector<Console::Command> BuiltInCommands()
{
    // RunLine checks the number in each row before it calls the handler, so a handler may read
    // that many words without a check of its own. It must be raised together with any new word the
    // handler reads unasked. Rows that share a handler are told apart by w[0], so renaming one
    // means changing the handler too.
    return {
        {"quit", 0, "quit", [](Console& c, const Line&) { c.RequestQuit(); }},
        {"help", 0, "help", Help},
        {"advance", 1, "advance SECONDS", Advance},
        {"frames", 1, "frames N", FramesCommand},
        {"load", 1, "load INDEX-OR-NAME [Type.field=value ...]", Load},
        {"press", 1, "press KEY", Key},
        {"hold", 1, "hold KEY", Key},
        {"release", 1, "release KEY", Key},
        {"mouse", 1, "mouse left|right|middle", Mouse},
        {"axis", 2, "axis NAME VALUE", Axis},
        {"touch", 4, "touch down|move|up ID X Y", Touch},
        {"focus", 1, "focus on|off", Focus},
        {"timescale", 0, "timescale", [](Console& c, const Line&) { c.Answer(FormatFloat(Time::timeScale)); }},
        {"call", 1, "call [PATH:]Type.operation [ARGS]", Call},
        {"get", 1, "get [PATH:]Type.member[.member...]", Get},
        {"set", 2, "set [PATH:]Type.member[.member...] VALUE", Set},
        {"click", 1, "click PATH", Control},
        {"toggle", 2, "toggle PATH on|off", Control},
        {"slider", 2, "slider PATH VALUE", Control},
        {"dropdown", 2, "dropdown PATH INDEX", Control},
        {"pointer", 3, "pointer down|move|up X Y", Pointer},
        {"ad", 1, "ad list|close|skip|fail-next KIND|offline on|off|device", Ad},
        {"network", 1, "network online|carrier|offline|get", Network},
        {"ls", 1, "ls PATH", Ls},
        {"keep", 1, "keep PATH", [](Console&, const Line& w) { DontDestroyOnLoad(Console::ObjectAt(w[1])); }},
        {"active", 1, "active PATH",
         [](Console& c, const Line& w) { c.Answer(Console::ObjectAt(w[1]).activeInHierarchy() ? "true" : "false"); }},
        {"id", 1, "id PATH",
         [](Console& c, const Line& w) {
             c.Answer(std::to_string(Console::ObjectAt(w[1]).transform().GetInstanceID()));
         }},
        {"find", 1, "find NAME", Find},
        {"count", 1, "count Type", Count},
        {"prefs", 2, "prefs get|set|delete KEY [VALUE]", Prefs},
        {"file", 2, "file exists|cat|write|delete NAME [TEXT]", File},
        {"sound", 1, "sound CLIP [FILE]", SoundCommand},
        {"hash", 0, "hash", [](Console& c, const Line&) { c.Answer(HashText(StateHash(c.engine()))); }},
        {"memory", 0, "memory", Memory},
    };
}

}  // namespace

void Console::Line::Need(size_t count) const
{
    // `count` leaves out the command word, hence the 1. words[0] exists because RunLine drops
    // lines without words before it gets here.
    if (words.size() < count + 1) throw Error{words[0] + ": missing argument"};
}

// Walks the raw text and not the split words, so the blanks between the remaining words are kept:
// for `file write notes.txt a  b`, skipping 3 gives "a  b" with both spaces. Skipping past the end
// gives an empty string.
std::string Console::Line::Rest(int skip) const
{
    size_t i = 0;
    for (int w = 0; w < skip; ++w) {
        while (i < text.size() && (text[i] == ' ' || text[i] == '\t'))
            ++i;
        // A quoted word is skipped whole, blanks included, so a quoted file name counts as one
        // word just as it does in Tokenize.
        if (i < text.size() && text[i] == '"') {
            size_t end = text.find('"', i + 1);
            i = end == std::string_view::npos ? text.size() : end + 1;
        } else {
            while (i < text.size() && text[i] != ' ' && text[i] != '\t')
                ++i;
        }
    }
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t'))
        ++i;
    std::string rest(text.substr(i));
    while (!rest.empty() && (rest.back() == '\r' || rest.back() == ' '))
        rest.pop_back();
    return rest;
}

int Console::ParseInt(const std::string& s)
{
    int v = 0;
    auto r = std::from_chars(s.data(), s.data() + s.size(), v);
    // The whole word must be used up, so "12x" and an empty word fail, and a number too large for
    // an int fails through the error code instead of wrapping. from_chars takes no leading blank
    // or plus sign and ignores the locale.
    if (r.ec != std::errc() || r.ptr != s.data() + s.size())
        throw Error{"expected an integer, got '" + s + "'"};
    return v;
}

float Console::ParseFloat(const std::string& s)
{
    float v = 0;
    auto r = std::from_chars(s.data(), s.data() + s.size(), v);
    // from_chars also reads "inf" and "nan" as numbers; the isfinite check keeps them out of
    // times, axes and positions.
    if (r.ec != std::errc() || r.ptr != s.data() + s.size() || !std::isfinite(v))
        throw Error{"expected a number, got '" + s + "'"};
    return v;
}

std::string Console::Unquote(const std::string& s)
{
    // Needs two characters, so a lone quote is not taken for both ends of a pair. Only one outer
    // pair comes off; quotes inside stay.
    if (s.size() >= 2 && s.front() == '"' && s.back() == '"') return s.substr(1, s.size() - 2);
    return s;
}

GameObject* Console::FindObject(std::string_view path)
{
    std::string why;
    // The path is resolved as a reference to a GameObject, which the cast relies on. The reason
    // for a failure is dropped: callers get null and word their own message.
    return static_cast<GameObject*>(ResolveScenePath(path, TypeOf<Ref<GameObject>>(), &why));
}

// The throwing form of FindObject, for handlers that cannot go on without the object. It takes the
// word as typed and removes the quotes itself.
GameObject& Console::ObjectAt(const std::string& word)
{
    GameObject* go = FindObject(Unquote(word));
    if (!go) throw Error{"no object at " + word};
    return *go;
}

Console::Console(Engine& engine, float stepSeconds, std::FILE* out)
    : engine_(engine), step_(stepSeconds), out_(out), commands_(BuiltInCommands())
{
}

void Console::Add(Command command)
{
    // A command with a known name replaces the old one in its place, so names stay unique and
    // `help` keeps its order; a new name goes to the end.
    for (Command& c : commands_) {
        if (c.name == command.name) {
            c = std::move(command);
            return;
        }
    }
    commands_.push_back(std::move(command));
}

// The pointer leads into the command table, so it must not be used after Add, which can move or
// overwrite the entries.
const Console::Command* Console::Find(std::string_view name) const
{
    for (const Command& c : commands_) {
        if (c.name == name) return &c;
    }
    return nullptr;
}

void Console::Answer(std::string_view value)
{
    std::fputs("= ", out_);
    // Written by length because a string_view need not end in a null.
    std::fwrite(value.data(), 1, value.size(), out_);
    std::fputc('\n', out_);
}

void Console::Frames(int count)
{
    for (int i = 0; i < count; ++i) {
        engine_.Frame(step_);
        // Releases are fed after the frame has run, so a press is down for that whole frame: after
        // `press`, `frames 3` runs the first frame with the key down and the next two with it up.
        // With a count of 0 nothing is released, and the key waits for the next frame.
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
    // Returns false so that RunLine can report and give its result in one statement.
    std::fprintf(out_, "! %d: %s\n", line, what.c_str());
    return false;
}

bool Console::Run(std::istream& script)
{
    // Remembers whether a line failed without stopping the script; one failure makes the whole run
    // return false.
    bool ok = true;
    std::string line;
    int number = 0;
    // The game quitting (Application::Quit) ends the run as `quit` does.
    while (!quit_ && !Application::quitRequested() && std::getline(script, line)) {
        // Blank and comment lines are counted too, so the number in an error matches the line in
        // the script. The observer below also gets them, as they were read and before they run.
        ++number;
        if (lineObserver_) lineObserver_(line);
        if (!RunLine(line, number)) ok = false;
        std::fflush(out_);
    }
    return ok;
}

bool Console::RunLine(std::string_view rawLine, int n)
{
    std::string expanded, expandError;
    if (rawLine.find("$(id ") != std::string_view::npos) {
        if (!ExpandIds(rawLine, expanded, expandError)) return Fail(n, expandError);
    } else {
        expanded = std::string(rawLine);
    }
    Line line;
    line.text = expanded;
    line.number = n;
    line.words = Tokenize(expanded);
    // Each word from Tokenize has at least one character, so looking at the first one is in
    // bounds. Empty lines and lines starting with # count as successes.
    if (line.words.empty() || line.words[0][0] == '#') return true;
    try {
        const Command* command = Find(line.words[0]);
        if (!command) throw Error{"unknown command '" + line.words[0] + "'"};
        line.Need(command->arguments);
        // A copy: a handler may add or replace commands.
        const auto handler = command->handler;
        handler(*this, line);
    } catch (const Error& e) {
        return Fail(n, e.what);
    }
    return true;
}

}  // namespace sq
