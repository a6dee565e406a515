#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/input/InputTap.h"

namespace sq {

class Console;
class Engine;

// A run's input, frame by frame, with enough around it to play the run again:
// the command-line options that change what the game reads, the app home's
// preferences and files as they were at the start, every input event in the
// order it was fed, the console lines that acted on the world without going
// through input, each frame's delta, and a hash of the world's state as each
// frame began (StateHash). A replay feeds the same events to the same frames
// and checks the hashes, so it says at which frame another build parts ways.
//
// The file is text, one entry a line:
//   serpent-recording 1
//   version 0.1.0
//   arg --offline                         (one per option)
//   home FILE BASE64|-                    (a file of the app home at the start; - empty)
//   key CODE 0|1 / button B 0|1 / pointer X Y / delta X Y / axis NAME 0|1 VALUE
//   touch ID PHASE X Y / focus 0|1 / console LINE
//   frame DT HASH|-                       (the events above went into this frame)
//   end HASH                              (the state after the last frame)
struct InputRecording {
    struct Entry {
        InputEvent event;        // when `line` is empty
        std::string axis;        // owns event.axis's text
        std::string line;        // a console line
    };
    struct Frame {
        float delta = 0;
        bool hashed = false;  // frames between hashes carry none
        uint64_t hash = 0;
        std::vector<Entry> entries;
    };
    struct HomeFile {
        std::string name;  // relative to the app home
        std::string bytes;
    };

    std::string version;
    std::vector<std::string> args;
    std::vector<HomeFile> home;
    std::vector<Frame> frames;
    uint64_t endHash = 0;
    bool ended = false;

    std::string ToText() const;
    static bool Parse(std::string_view text, InputRecording& out, std::string* error);
    static bool Load(const std::string& path, InputRecording& out, std::string* error);
    bool Save(const std::string& path, std::string* error) const;

    // Copies the app home's preference store and data files into `home`.
    // The store is asked to fold its log in first, so the copy is whole.
    void SnapshotHome(const std::string& homeDir);
    // Writes `home` into an empty app home before the game opens it.
    bool RestoreHome(const std::string& homeDir, std::string* error) const;
};

// Taps the engine's input and fills a recording as the run goes, hashing the
// world every `hashEvery` frames (a headless run hashes each frame; the window
// app less often, to keep its frame time). At most `maxFrames` frames are
// kept (0: no limit); past that the recorder stops recording and says so,
// since a recording without its start cannot be replayed from the snapshot.
class InputRecorder final : public InputTap {
public:
    InputRecorder(Engine& engine, InputRecording start, int hashEvery = 1, size_t maxFrames = 0);
    ~InputRecorder() override;
    InputRecorder(const InputRecorder&) = delete;
    InputRecorder& operator=(const InputRecorder&) = delete;

    // A console line that acts on the world (load, call, set, click, ...)
    // goes into the frame being gathered; queries and input lines do not.
    void NoteConsoleLine(std::string_view line);
    static bool ActsOnTheWorld(std::string_view line);

    // The recording so far, closed with the state as it is now.
    InputRecording Finish() const;
    bool full() const { return full_; }
    // True once after the player pressed F9 (the window app then writes the
    // recording for a bug report).
    bool TakeSaveRequest()
    {
        const bool asked = saveRequested_;
        saveRequested_ = false;
        return asked;
    }

    void OnInput(const InputEvent& event) override;
    void OnBeginFrame(float unscaledDeltaSeconds) override;

private:
    Engine& engine_;
    InputRecording recording_;
    std::vector<InputRecording::Entry> pending_;
    int hashEvery_;
    size_t maxFrames_;
    bool full_ = false;
    bool saveRequested_ = false;
};

// Plays a recording on a booted engine (its home restored, its options
// applied): events and console lines into their frames, each frame checked
// against its recorded hash. Prints "replay: N frames, same state" or
// "replay: diverged at frame N" and returns whether the run matched.
bool Replay(const InputRecording& recording, Engine& engine, Console& console, std::FILE* out);

}  // namespace sq
