#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace sq {

class Object;

enum class LogType { Log, Warning, Error };

// Where log lines go. Sinks are owned by whoever adds them and must be
// removed before they die.
class LogSink {
public:
    virtual ~LogSink() = default;
    virtual void Write(LogType type, std::string_view message, const Object* context) = 0;
};

// The game's logger. One switch (`enabled`) turns the whole logger on or
// off; the headless console and development builds turn it on.
class Debug {
public:
    static void Log(std::string_view message, const Object* context = nullptr);
    static void LogWarning(std::string_view message, const Object* context = nullptr);
    static void LogError(std::string_view message, const Object* context = nullptr);

    static void SetEnabled(bool on);
    static bool IsEnabled();

    static void AddSink(LogSink* sink);
    static void RemoveSink(LogSink* sink);

private:
    static void Write(LogType type, std::string_view message, const Object* context);
};

// Prints "log: ...", "warning: ...", "error: ..." to a stdio stream.
class ConsoleLogSink final : public LogSink {
public:
    explicit ConsoleLogSink(bool toStderr = false) : toStderr_(toStderr) {}
    void Write(LogType type, std::string_view message, const Object* context) override;

private:
    bool toStderr_;
};

// Appends every line to a file, flushed per line so a crash keeps the log.
class FileLogSink final : public LogSink {
public:
    explicit FileLogSink(const std::string& path);
    ~FileLogSink() override;
    bool IsOpen() const { return file_ != nullptr; }
    void Write(LogType type, std::string_view message, const Object* context) override;

private:
    std::FILE* file_ = nullptr;
};

// Keeps every line in memory; what tests read.
class MemoryLogSink final : public LogSink {
public:
    struct Entry {
        LogType type;
        std::string message;
    };
    MemoryLogSink() { Debug::AddSink(this); }
    ~MemoryLogSink() override { Debug::RemoveSink(this); }
    void Write(LogType type, std::string_view message, const Object*) override
    {
        entries.push_back({type, std::string(message)});
    }
    bool Contains(std::string_view text) const;
    void Clear() { entries.clear(); }

    std::vector<Entry> entries;
};

}  // namespace sq
