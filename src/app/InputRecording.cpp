#include "app/InputRecording.h"

#include <charconv>
#include <cinttypes>
#include <cstdio>
#include <filesystem>
#include <sstream>

#include "app/Console.h"
#include "platform/core/Debug.h"
#include "platform/core/Engine.h"
#include "platform/input/Input.h"
#include "platform/reflect/StateHash.h"
#include "platform/storage/AppPaths.h"
#include "platform/storage/FileSystem.h"
#include "platform/storage/PlayerPrefs.h"

namespace sq {

namespace {

namespace fs = std::filesystem;

constexpr std::string_view kMagic = "serpent-recording 1";
constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

std::string Base64(std::string_view bytes)
{
    std::string out;
    out.reserve((bytes.size() + 2) / 3 * 4);
    for (size_t i = 0; i < bytes.size(); i += 3) {
        uint32_t n = static_cast<uint8_t>(bytes[i]) << 16;
        if (i + 1 < bytes.size()) n |= static_cast<uint8_t>(bytes[i + 1]) << 8;
        if (i + 2 < bytes.size()) n |= static_cast<uint8_t>(bytes[i + 2]);
        out += kAlphabet[(n >> 18) & 63];
        out += kAlphabet[(n >> 12) & 63];
        out += i + 1 < bytes.size() ? kAlphabet[(n >> 6) & 63] : '=';
        out += i + 2 < bytes.size() ? kAlphabet[n & 63] : '=';
    }
    return out;
}

bool FromBase64(std::string_view text, std::string& out)
{
    out.clear();
    uint32_t n = 0;
    int bits = 0;
    for (char c : text) {
        if (c == '=') break;
        const char* at = std::char_traits<char>::find(kAlphabet, 64, c);
        if (!at) return false;
        n = (n << 6) | static_cast<uint32_t>(at - kAlphabet);
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            out += static_cast<char>((n >> bits) & 0xff);
        }
    }
    return true;
}

// Floats as nine significant digits: enough to read back the same float.
std::string Num(float v)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.9g", static_cast<double>(v));
    return text;
}

std::string Hex(uint64_t v)
{
    char text[17];
    std::snprintf(text, sizeof text, "%016" PRIx64, v);
    return text;
}

void AppendEntry(std::string& out, const InputRecording::Entry& e)
{
    if (!e.line.empty()) {
        out += "console " + e.line + "\n";
        return;
    }
    const InputEvent& v = e.event;
    switch (v.kind) {
    case InputEvent::Kind::Key: out += "key " + std::to_string(v.code) + (v.on ? " 1\n" : " 0\n"); break;
    case InputEvent::Kind::MouseButton:
        out += "button " + std::to_string(v.code) + (v.on ? " 1\n" : " 0\n");
        break;
    case InputEvent::Kind::MousePosition:
        out += "pointer " + Num(v.position.x) + " " + Num(v.position.y) + "\n";
        break;
    case InputEvent::Kind::MouseDelta: out += "delta " + Num(v.position.x) + " " + Num(v.position.y) + "\n"; break;
    case InputEvent::Kind::Axis:
        // Axis names have blanks ("Mouse X"): the name goes last.
        out += std::string("axis ") + (v.on ? "1 " : "0 ") + Num(v.value) + " " + e.axis + "\n";
        break;
    case InputEvent::Kind::Touch:
        out += "touch " + std::to_string(v.code) + " " + std::to_string(v.phase) + " " + Num(v.position.x) + " " +
               Num(v.position.y) + "\n";
        break;
    case InputEvent::Kind::Focus: out += std::string("focus ") + (v.on ? "1\n" : "0\n"); break;
    }
}

// Reads the words of one entry line; false on anything that is not a number.
struct Words {
    std::istringstream in;
    explicit Words(std::string_view rest) : in(std::string(rest)) {}
    bool Int(int& v) { return static_cast<bool>(in >> v); }
    bool Float(float& v)
    {
        std::string w;
        if (!(in >> w)) return false;
        const auto [end, ec] = std::from_chars(w.data(), w.data() + w.size(), v);
        return ec == std::errc() && end == w.data() + w.size();
    }
    bool Flag(bool& v)
    {
        int n;
        if (!Int(n) || (n != 0 && n != 1)) return false;
        v = n == 1;
        return true;
    }
    std::string Rest()
    {
        std::string rest;
        std::getline(in >> std::ws, rest);
        return rest;
    }
};

void Feed(InputState& input, const InputRecording::Entry& e)
{
    const InputEvent& v = e.event;
    switch (v.kind) {
    case InputEvent::Kind::Key: input.FeedKey(static_cast<KeyCode>(v.code), v.on); break;
    case InputEvent::Kind::MouseButton: input.FeedMouseButton(v.code, v.on); break;
    case InputEvent::Kind::MousePosition: input.FeedMousePosition(v.position); break;
    case InputEvent::Kind::MouseDelta: input.FeedMouseDelta(v.position); break;
    case InputEvent::Kind::Axis: input.FeedAxis(e.axis, v.value, v.on); break;
    case InputEvent::Kind::Touch: input.FeedTouch(v.code, static_cast<TouchPhase>(v.phase), v.position); break;
    case InputEvent::Kind::Focus: input.FeedFocus(v.on); break;
    }
}

}  // namespace

std::string InputRecording::ToText() const
{
    std::string out;
    out += kMagic;
    out += "\nversion " + version + "\n";
    for (const std::string& a : args)
        out += "arg " + a + "\n";
    for (const HomeFile& f : home)
        out += "home " + f.name + " " + (f.bytes.empty() ? std::string("-") : Base64(f.bytes)) + "\n";
    for (const Frame& frame : frames) {
        for (const Entry& e : frame.entries)
            AppendEntry(out, e);
        out += "frame " + Num(frame.delta) + " " + (frame.hashed ? Hex(frame.hash) : "-") + "\n";
    }
    if (ended) out += "end " + Hex(endHash) + "\n";
    return out;
}

bool InputRecording::Parse(std::string_view text, InputRecording& out, std::string* error)
{
    out = InputRecording{};
    auto fail = [&](int line, const std::string& what) {
        if (error) *error = "line " + std::to_string(line) + ": " + what;
        return false;
    };
    std::vector<Entry> pending;
    int number = 0;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        const std::string_view line = text.substr(start, end - start);
        start = end + 1;
        ++number;
        if (number == 1) {
            if (line != kMagic) return fail(1, "not a recording (it must begin with \"serpent-recording 1\")");
            continue;
        }
        if (line.empty()) continue;
        const size_t blank = line.find(' ');
        const std::string_view word = line.substr(0, blank);
        Words w(blank == std::string_view::npos ? std::string_view() : line.substr(blank + 1));
        Entry e;
        InputEvent& v = e.event;
        bool ok = true;
        if (word == "version") {
            out.version = w.Rest();
            continue;
        } else if (word == "arg") {
            out.args.push_back(w.Rest());
            continue;
        } else if (word == "home") {
            HomeFile f;
            std::string encoded;
            ok = static_cast<bool>(w.in >> f.name >> encoded) && (encoded == "-" || FromBase64(encoded, f.bytes)) &&
                 f.name.find("..") == std::string::npos && !f.name.empty() && f.name[0] != '/';
            if (!ok) return fail(number, "a home file needs a plain relative name and base64 bytes");
            out.home.push_back(std::move(f));
            continue;
        } else if (word == "frame") {
            Frame frame;
            std::string hash;
            if (!w.Float(frame.delta) || !(w.in >> hash) || !(frame.delta >= 0))
                return fail(number, "frame DELTA HASH");
            if (hash != "-") {
                const auto [p, ec] = std::from_chars(hash.data(), hash.data() + hash.size(), frame.hash, 16);
                if (ec != std::errc() || p != hash.data() + hash.size()) return fail(number, "bad hash");
                frame.hashed = true;
            }
            frame.entries = std::move(pending);
            pending.clear();
            out.frames.push_back(std::move(frame));
            continue;
        } else if (word == "end") {
            std::string hash;
            w.in >> hash;
            const auto [p, ec] = std::from_chars(hash.data(), hash.data() + hash.size(), out.endHash, 16);
            if (ec != std::errc() || hash.empty()) return fail(number, "bad hash");
            out.ended = true;
            continue;
        } else if (word == "console") {
            e.line = w.Rest();
            ok = !e.line.empty();
        } else if (word == "key" || word == "button") {
            v.kind = word == "key" ? InputEvent::Kind::Key : InputEvent::Kind::MouseButton;
            ok = w.Int(v.code) && w.Flag(v.on) && v.code >= 0 && v.code < 1024;
        } else if (word == "pointer" || word == "delta") {
            v.kind = word == "pointer" ? InputEvent::Kind::MousePosition : InputEvent::Kind::MouseDelta;
            ok = w.Float(v.position.x) && w.Float(v.position.y);
        } else if (word == "axis") {
            v.kind = InputEvent::Kind::Axis;
            ok = w.Flag(v.on) && w.Float(v.value);
            e.axis = w.Rest();
            ok = ok && !e.axis.empty();
        } else if (word == "touch") {
            v.kind = InputEvent::Kind::Touch;
            int phase = 0;
            ok = w.Int(v.code) && w.Int(phase) && phase >= 0 && phase <= 4 && w.Float(v.position.x) &&
                 w.Float(v.position.y);
            v.phase = static_cast<uint8_t>(phase);
        } else if (word == "focus") {
            v.kind = InputEvent::Kind::Focus;
            ok = w.Flag(v.on);
        } else {
            return fail(number, "unknown entry '" + std::string(word) + "'");
        }
        if (!ok) return fail(number, "cannot read '" + std::string(line) + "'");
        pending.push_back(std::move(e));
    }
    if (number == 0) return fail(1, "empty file");
    if (!pending.empty()) return fail(number, "events after the last frame");
    return true;
}

bool InputRecording::Load(const std::string& path, InputRecording& out, std::string* error)
{
    std::string text;
    std::string why;
    if (!FileSystem::ReadAllText(path, text, &why)) {
        if (error) *error = why;
        return false;
    }
    if (!Parse(text, out, &why)) {
        if (error) *error = path + ": " + why;
        return false;
    }
    return true;
}

bool InputRecording::Save(const std::string& path, std::string* error) const
{
    return FileSystem::WriteAllText(path, ToText(), error);
}

void InputRecording::SnapshotHome(const std::string& homeDir)
{
    home.clear();
    PlayerPrefs::Save();
    std::error_code ec;
    if (!fs::is_directory(homeDir, ec)) return;
    for (auto it = fs::recursive_directory_iterator(homeDir, ec); !ec && it != fs::recursive_directory_iterator();
         it.increment(ec)) {
        if (!it->is_regular_file()) continue;
        const std::string name = fs::relative(it->path(), homeDir).generic_string();
        // The navigation cache is derived data, and logs are not state.
        if (name.rfind("navmesh/", 0) == 0 || name.find(".log") != std::string::npos) continue;
        if (name.find("-shm") != std::string::npos) continue;
        HomeFile f;
        f.name = name;
        if (FileSystem::ReadAllText(it->path().string(), f.bytes)) home.push_back(std::move(f));
    }
}

bool InputRecording::RestoreHome(const std::string& homeDir, std::string* error) const
{
    for (const HomeFile& f : home) {
        const fs::path path = fs::path(homeDir) / f.name;
        std::error_code ec;
        fs::create_directories(path.parent_path(), ec);
        if (!FileSystem::WriteAllText(path.string(), f.bytes, error)) return false;
    }
    return true;
}

InputRecorder::InputRecorder(Engine& engine, InputRecording start, int hashEvery, size_t maxFrames)
    : engine_(engine), recording_(std::move(start)), hashEvery_(hashEvery < 1 ? 1 : hashEvery), maxFrames_(maxFrames)
{
    engine_.input().SetTap(this);
}

InputRecorder::~InputRecorder()
{
    if (engine_.input().tap() == this) engine_.input().SetTap(nullptr);
}

bool InputRecorder::ActsOnTheWorld(std::string_view line)
{
    const size_t first = line.find_first_not_of(" \t");
    if (first == std::string_view::npos) return false;
    line.remove_prefix(first);
    const std::string_view word = line.substr(0, line.find_first_of(" \t"));
    for (std::string_view acting : {"load", "call", "set", "click", "toggle", "slider", "dropdown", "keep", "ad",
                                    "network", "timescale-set"}) {
        if (word == acting) return true;
    }
    // Preferences and files only when written.
    if (word == "prefs" || word == "file") {
        return line.find(" set ") != std::string_view::npos || line.find(" write ") != std::string_view::npos ||
               line.find(" delete ") != std::string_view::npos;
    }
    return false;
}

void InputRecorder::NoteConsoleLine(std::string_view line)
{
    if (full_ || !ActsOnTheWorld(line)) return;
    InputRecording::Entry e;
    e.line = std::string(line);
    while (!e.line.empty() && (e.line.back() == '\r' || e.line.back() == ' '))
        e.line.pop_back();
    pending_.push_back(std::move(e));
}

void InputRecorder::OnInput(const InputEvent& event)
{
    if (event.kind == InputEvent::Kind::Key && event.on && event.code == static_cast<int>(KeyCode::F9))
        saveRequested_ = true;
    if (full_) return;
    InputRecording::Entry e;
    e.event = event;
    e.axis = std::string(event.axis);
    e.event.axis = {};
    pending_.push_back(std::move(e));
}

void InputRecorder::OnBeginFrame(float unscaledDeltaSeconds)
{
    if (full_) return;
    if (maxFrames_ && recording_.frames.size() >= maxFrames_) {
        full_ = true;
        Debug::LogWarning("Input recording is full at " + std::to_string(maxFrames_) + " frames; it stops here");
        return;
    }
    InputRecording::Frame frame;
    frame.delta = unscaledDeltaSeconds;
    const size_t index = recording_.frames.size();
    if (index % static_cast<size_t>(hashEvery_) == 0) {
        frame.hashed = true;
        frame.hash = StateHash(engine_);
    }
    frame.entries = std::move(pending_);
    pending_.clear();
    recording_.frames.push_back(std::move(frame));
}

InputRecording InputRecorder::Finish() const
{
    InputRecording out = recording_;
    out.endHash = StateHash(engine_);
    out.ended = !full_;
    return out;
}

namespace {

// Checks each frame's start against the recording as the replay runs it.
// Frames are counted as the engine begins them, because a console line (a
// scene load) may run its frame itself.
class ReplayCheck final : public InputTap {
public:
    ReplayCheck(const InputRecording& r, Engine& e) : recording_(r), engine_(e) {}
    void OnInput(const InputEvent&) override {}
    void OnBeginFrame(float) override
    {
        const size_t index = run_++;
        if (diverged_ >= 0 || index >= recording_.frames.size()) return;
        const InputRecording::Frame& f = recording_.frames[index];
        if (f.hashed && StateHash(engine_) != f.hash) diverged_ = static_cast<long>(index);
    }
    size_t framesRun() const { return run_; }
    long diverged() const { return diverged_; }

private:
    const InputRecording& recording_;
    Engine& engine_;
    size_t run_ = 0;
    long diverged_ = -1;
};

}  // namespace

bool Replay(const InputRecording& recording, Engine& engine, Console& console, std::FILE* out)
{
    ReplayCheck check(recording, engine);
    InputTap* previous = engine.input().tap();
    engine.input().SetTap(&check);
    int lineNumber = 0;
    for (size_t i = 0; i < recording.frames.size() && check.diverged() < 0; ++i) {
        const InputRecording::Frame& frame = recording.frames[i];
        for (const InputRecording::Entry& e : frame.entries) {
            if (e.line.empty()) {
                Feed(engine.input(), e);
            } else {
                console.RunLine(e.line, ++lineNumber);
            }
        }
        if (check.framesRun() <= i) engine.Frame(frame.delta);
    }
    engine.input().SetTap(previous);
    if (check.diverged() >= 0) {
        // The check sees a frame's outcome as the next frame begins.
        std::fprintf(out, "replay: diverged in frame %ld of %zu (the world differed as frame %ld began)\n",
                     check.diverged() - 1, recording.frames.size(), check.diverged());
        return false;
    }
    if (recording.ended && StateHash(engine) != recording.endHash) {
        std::fprintf(out, "replay: %zu frames replayed, but the end state differs\n", recording.frames.size());
        return false;
    }
    std::fprintf(out, "replay: %zu frames, same state\n", recording.frames.size());
    return true;
}

}  // namespace sq
