#pragma once

#include <cstdio>
#include <istream>
#include <string>
#include <string_view>
#include <vector>

namespace sq {

class Engine;

// The automation console: runs a line-oriented script against a booted
// engine and prints a transcript (answers as "= VALUE", failures as
// "! LINE: what is wrong"). See README.md for the commands.
class Console {
public:
    Console(Engine& engine, float stepSeconds, std::FILE* out);

    // Runs every line; false if any line failed.
    bool Run(std::istream& script);
    // Runs one line (1-based number for messages); false if it failed.
    bool RunLine(std::string_view line, int lineNumber);
    bool quitRequested() const { return quit_; }

    void Answer(std::string_view value);
    void Frames(int count);

private:
    bool Fail(int line, const std::string& what);

    Engine& engine_;
    float step_;
    std::FILE* out_;
    bool quit_ = false;
    struct Release {
        int kind;  // 0 key, 1 mouse button
        int code;
    };
    std::vector<Release> releaseAfterFrame_;
};

}  // namespace sq
