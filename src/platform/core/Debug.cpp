/*
 * Passes each log line to the registered sinks. The three public calls differ only in the type
 * they hand to Debug::Write, which drops the line while the switch is off and otherwise calls the
 * sinks in the order they were added.
 */
#include "platform/core/Debug.h"

#include <algorithm>
#include <cstdio>

namespace sq {

namespace {
// The logger is the one process-wide switch the design names; sinks are few
// and registered at boot, so a plain vector is enough.
bool g_enabled = SQ_DEVELOPMENT_BUILD;
std::vector<LogSink*>& Sinks()
{
    // Built on first use, so a sink registered during static initialisation already finds a live
    // list.
    static std::vector<LogSink*> sinks;
    return sinks;
}

const char* Prefix(LogType type)
{
    switch (type) {
        case LogType::Warning:
            return "warning: ";
        case LogType::Error:
            return "error: ";
        default:
            return "log: ";
    }
}
}  // namespace

void Debug::Log(std::string_view m, const Object* c)
{
    Write(LogType::Log, m, c);
}
void Debug::LogWarning(std::string_view m, const Object* c)
{
    Write(LogType::Warning, m, c);
}
void Debug::LogError(std::string_view m, const Object* c)
{
    Write(LogType::Error, m, c);
}

void Debug::SetEnabled(bool on)
{
    g_enabled = on;
}
bool Debug::IsEnabled()
{
    return g_enabled;
}

void Debug::AddSink(LogSink* sink)
{
    auto& s = Sinks();
    // A sink added twice is kept once, so it gets no line twice and one RemoveSink is enough.
    if (std::find(s.begin(), s.end(), sink) == s.end()) s.push_back(sink);
}

void Debug::RemoveSink(LogSink* sink)
{
    auto& s = Sinks();
    s.erase(std::remove(s.begin(), s.end(), sink), s.end());
}

void Debug::Write(LogType type, std::string_view message, const Object* context)
{
    if (!g_enabled) return;
    // A sink must not add or remove sinks from its Write: that would invalidate this loop's
    // iterators.
    for (LogSink* sink : Sinks())
        sink->Write(type, message, context);
}

void ConsoleLogSink::Write(LogType type, std::string_view message, const Object*)
{
    std::FILE* out = toStderr_ ? stderr : stdout;
    std::fputs(Prefix(type), out);
    // Written by length, since a string_view need not end in a null character.
    std::fwrite(message.data(), 1, message.size(), out);
    std::fputc('\n', out);
}

// Mode "a" keeps earlier content; if opening fails, file_ stays null and Write does nothing.
FileLogSink::FileLogSink(const std::string& path) : file_(std::fopen(path.c_str(), "a")) {}

FileLogSink::~FileLogSink()
{
    if (file_) std::fclose(file_);
}

void FileLogSink::Write(LogType type, std::string_view message, const Object*)
{
    if (!file_) return;
    std::fputs(Prefix(type), file_);
    std::fwrite(message.data(), 1, message.size(), file_);
    std::fputc('\n', file_);
    std::fflush(file_);
}

bool MemoryLogSink::Contains(std::string_view text) const
{
    return std::any_of(entries.begin(), entries.end(),
                       [&](const Entry& e) { return e.message.find(text) != std::string::npos; });
}

}  // namespace sq
