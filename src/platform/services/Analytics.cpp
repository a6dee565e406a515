#include "platform/services/Analytics.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <nlohmann/json.hpp>
#include <random>

#include "platform/core/Debug.h"
#include "platform/core/Engine.h"
#include "platform/services/AnalyticsLog.h"
#include "platform/services/PlatformServices.h"
#include "platform/storage/AppPaths.h"

namespace sq {

namespace {

std::function<void(std::string_view)>& Hook()
{
    static std::function<void(std::string_view)> hook;
    return hook;
}

double Now()
{
    Engine* e = Engine::currentOrNull();
    return e ? e->realTime() : 0;
}

// Analytics rows carry the calendar time at which they happened: that is
// what a dashboard groups by. It is metadata, never read back by the game.
std::string CalendarTimestamp()
{
    const auto now = std::chrono::system_clock::now();
    const std::time_t secs = std::chrono::system_clock::to_time_t(now);
    const auto ms =
        std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000;
    std::tm utc{};
    gmtime_r(&secs, &utc);
    char buf[96];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02dT%02d:%02d:%02d.%03dZ", utc.tm_year + 1900, utc.tm_mon + 1,
                  utc.tm_mday, utc.tm_hour, utc.tm_min, utc.tm_sec, static_cast<int>(ms));
    return buf;
}

// A session identifier must differ between runs (even runs with the same
// seed), so it comes from the system's entropy, not from the game's seed.
std::string NewSessionId()
{
    std::random_device device;
    std::uniform_int_distribution<unsigned> nibble(0, 15);
    std::string id;
    for (int i = 0; i < 32; ++i)
        id += "0123456789abcdef"[nibble(device)];
    return id;
}

// Where the file's last whole line ends (0 for none), reading back from `end`;
// -1 if it cannot be read.
off_t WholeLinesEnd(int fd, off_t end)
{
    char buf[512];
    while (end > 0) {
        const off_t from = end > static_cast<off_t>(sizeof buf) ? end - static_cast<off_t>(sizeof buf) : 0;
        const ssize_t n = ::pread(fd, buf, static_cast<size_t>(end - from), from);
        if (n != end - from) return -1;
        for (ssize_t i = n; i > 0; --i) {
            if (buf[i - 1] == '\n') return from + i;
        }
        end = from;
    }
    return 0;
}

bool WriteAllAt(int fd, const std::string& text, off_t at)
{
    size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = ::pwrite(fd, text.data() + done, text.size() - done, at + static_cast<off_t>(done));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += static_cast<size_t>(n);
    }
    return true;
}

}  // namespace

// ---------------------------------------------------------------------------
// AnalyticsLog

AnalyticsLog::AnalyticsLog() : session_(NewSessionId()) {}

AnalyticsLog::~AnalyticsLog()
{
    if (initialized_) {
        Flush();
    } else if (!batch_.empty()) {
        Debug::LogWarning("Analytics: " + std::to_string(batch_.size()) +
                          " design events not written: the SDK was never initialised");
    }
}

std::string AnalyticsLog::FilePath()
{
    return AppPaths::home() + "/analytics.jsonl";
}

void AnalyticsLog::Initialize(double now)
{
    if (initialized_) return;
    initialized_ = true;
    lastFlush_ = now;
}

void AnalyticsLog::Record(std::string_view name, std::optional<float> value)
{
    nlohmann::json row;
    row["time"] = CalendarTimestamp();
    row["session"] = session_;
    row["name"] = std::string(name);
    if (value) row["value"] = *value;
    batch_.push_back(row.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
}

void AnalyticsLog::Tick(double now)
{
    if (!initialized_ || now - lastFlush_ < kFlushEvery) return;
    lastFlush_ = now;
    if (!batch_.empty()) Flush();
}

void AnalyticsLog::Flush()
{
    if (!initialized_ || batch_.empty()) return;
    const std::string path = FilePath();
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0) {
        // Kept for the next flush: a home that comes back loses nothing.
        Debug::LogError("Analytics: cannot append to " + path + "; " + std::to_string(batch_.size()) +
                        " events kept for later");
        return;
    }
    // The file holds whole lines only. A crash in an earlier append may have
    // left a torn last line: it is cut off rather than joined onto.
    off_t end = ::lseek(fd, 0, SEEK_END);
    const off_t whole = end < 0 ? -1 : WholeLinesEnd(fd, end);
    if (whole >= 0 && whole != end) {
        Debug::LogWarning("Analytics: " + path + " ended in a torn line; " + std::to_string(end - whole) +
                          " bytes cut off");
        if (::ftruncate(fd, whole) == 0) end = whole;
    }
    std::string text;
    for (const std::string& line : batch_)
        text += line + "\n";
    const bool ok = whole >= 0 && end == whole && WriteAllAt(fd, text, end);
    if (!ok) {
        // Whatever part of the batch reached the file goes again, so the
        // retry writes the batch once and every line stays whole.
        if (whole >= 0 && end == whole && ::ftruncate(fd, end) != 0)
            Debug::LogError("Analytics: " + path + " could not be put back after a failed write");
        ::close(fd);
        Debug::LogError("Analytics: writing " + path + " failed; events kept for later");
        return;
    }
    ::close(fd);
    batch_.clear();
}

// ---------------------------------------------------------------------------
// Analytics

void Analytics::Initialize()
{
    PlatformServices::current().analytics().Initialize(Now());
}

bool Analytics::initialized()
{
    return PlatformServices::current().analytics().initialized();
}

void Analytics::NewDesignEvent(std::string_view eventName)
{
    if (eventName.empty()) {
        Debug::LogError("Analytics: a design event needs a name");
        return;
    }
    PlatformServices::current().analytics().Record(eventName, std::nullopt);
    if (Hook()) Hook()(eventName);
}

void Analytics::NewDesignEvent(std::string_view eventName, float value)
{
    if (eventName.empty()) {
        Debug::LogError("Analytics: a design event needs a name");
        return;
    }
    PlatformServices::current().analytics().Record(eventName, value);
    if (Hook()) Hook()(eventName);
}

void Analytics::Flush()
{
    PlatformServices::current().analytics().Flush();
}

void Analytics::SetEventHook(std::function<void(std::string_view)> hook)
{
    Hook() = std::move(hook);
}

std::string Analytics::logFile()
{
    return AnalyticsLog::FilePath();
}

std::string Analytics::sessionId()
{
    return PlatformServices::current().analytics().sessionId();
}

}  // namespace sq
