#pragma once

#include <cstdio>
#include <functional>
#include <istream>
#include <string>
#include <string_view>
#include <vector>

namespace sq {

class Engine;
class GameObject;

// The automation console: runs a line-oriented script against a booted
// engine and prints a transcript (answers as "= VALUE", failures as
// "! LINE: what is wrong"). Commands are rows of one table (see Command);
// README.md lists them.
class Console {
public:
    // One script line as a command sees it: its words ("quoted" words keep
    // their quotes and blanks; (parenthesised) and [bracketed] text is one
    // word) and the text as written, with `$(id PATH)` already expanded.
    struct Line {
        std::vector<std::string> words;  // words[0] is the command's name
        std::string_view text;
        int number = 0;

        const std::string& operator[](size_t i) const { return words[i]; }
        size_t size() const { return words.size(); }
        // Fails the line ("NAME: missing argument") unless `count` words follow the name.
        void Need(size_t count) const;
        // The text after the first `skip` words, as written (blanks and quotes kept).
        std::string Rest(int skip) const;
    };

    // A command handler reports a failure by throwing this; the line prints
    // as "! LINE: what" and the script goes on.
    struct Error {
        std::string what;
    };

    // One row of the command table. To add a command, add a row to the table
    // in Console.cpp (or call Add for one that needs the app's parts): the
    // console checks the word count against `arguments` before the handler.
    struct Command {
        std::string name;
        size_t arguments = 0;  // the fewest words after the name
        std::string usage;     // "load INDEX-OR-NAME [Type.field=value ...]", shown by `help`
        std::function<void(Console&, const Line&)> handler;
    };

    Console(Engine& engine, float stepSeconds, std::FILE* out);

    // Adds (or replaces, by name) a command for this console.
    void Add(Command command);
    // The command of that name, or null.
    const Command* Find(std::string_view name) const;
    const std::vector<Command>& commands() const { return commands_; }

    // Runs every line; false if any line failed.
    bool Run(std::istream& script);
    // Shown each script line of Run before it runs (the input recorder notes
    // the lines that act on the world).
    void SetLineObserver(std::function<void(std::string_view line)> observer) { lineObserver_ = std::move(observer); }
    // Runs one line (1-based number for messages); false if it failed.
    bool RunLine(std::string_view line, int lineNumber);
    bool quitRequested() const { return quit_; }
    void RequestQuit() { quit_ = true; }

    // Prints an answer line "= VALUE".
    void Answer(std::string_view value);
    // Runs `count` frames at the console's step.
    void Frames(int count);
    float step() const { return step_; }
    Engine& engine() const { return engine_; }

    // Releases a key (kind 0) or mouse button (kind 1) after the next frame,
    // so a press lasts exactly one frame.
    void ReleaseAfterFrame(int kind, int code) { releaseAfterFrame_.push_back({kind, code}); }

    // Argument helpers for handlers; each throws Error on bad text.
    static int ParseInt(const std::string& word);
    static float ParseFloat(const std::string& word);
    static std::string Unquote(const std::string& word);
    // The object at "/Root/Child" (quotes allowed), or throws "no object at WORD".
    static GameObject& ObjectAt(const std::string& word);
    // The object at a path, or null.
    static GameObject* FindObject(std::string_view path);

private:
    bool Fail(int line, const std::string& what);

    Engine& engine_;
    float step_;
    std::FILE* out_;
    bool quit_ = false;
    std::vector<Command> commands_;
    std::function<void(std::string_view)> lineObserver_;
    struct Release {
        int kind;  // 0 key, 1 mouse button
        int code;
    };
    std::vector<Release> releaseAfterFrame_;
};

}  // namespace sq
