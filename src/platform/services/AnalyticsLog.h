#pragma once

#include <optional>
#include <string>
#include <vector>

namespace sq {

// The analytics batch behind Analytics: lines waiting to be appended to the
// log file, and when they were last written.
class AnalyticsLog {
public:
    // Seconds of real time a recorded event waits at most before it is written.
    static constexpr double kFlushEvery = 5.0;

    AnalyticsLog();
    ~AnalyticsLog();

    void Initialize(double now);
    bool initialized() const { return initialized_; }
    void Record(std::string_view name, std::optional<float> value);
    // The periodic flush; `now` is the engine's real time.
    void Tick(double now);
    void Flush();

    const std::string& sessionId() const { return session_; }
    static std::string FilePath();

private:
    std::vector<std::string> batch_;
    std::string session_;
    double lastFlush_ = 0;
    bool initialized_ = false;
};

}  // namespace sq
