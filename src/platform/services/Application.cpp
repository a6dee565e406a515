/*
 * Puts a static face on the running engine's PlatformServices: the setters store values there and
 * the getters read them back. Reachability has two sources, a fixed value and the probe, and the
 * last call to SetReachability or UseReachabilityProbe decides which one answers. OpenURL checks
 * an address before it starts a child process, whose pid it hands to PlatformServices for reaping.
 */
#include "platform/services/Application.h"

#include <spawn.h>
#include <algorithm>
#include <cctype>
#include <cstring>
#include <string>

#include "platform/core/Debug.h"
#include "platform/reflect/TypeInfo.h"
#include "platform/services/AnalyticsLog.h"
#include "platform/services/PlatformServices.h"
#include "platform/services/ReachabilityProbe.h"

extern char** environ;

namespace sq {

namespace {

// A refused address is outside input: written with control bytes, quotes and
// backslashes escaped, it can never start a line of its own in a log.
std::string Escaped(std::string_view text)
{
    static const char* const hex = "0123456789abcdef";
    std::string out;
    for (const char c : text) {
        // Unsigned, so that UTF-8 bytes of 0x80 and up can't turn negative and pass for control
        // bytes.
        const auto u = static_cast<unsigned char>(c);
        if (c == '\\' || c == '\'') {
            out += '\\';
            out += c;
        } else if (u < 0x20 || u == 0x7f) {
            // A newline (0x0a) becomes the four characters \x0a: the high nibble picks '0', the
            // low one 'a'.
            out += "\\x";
            out += hex[u >> 4];
            out += hex[u & 15];
        } else {
            out += c;
        }
    }
    return out;
}

}  // namespace

void ReflectEnum(EnumReflector& r, NetworkReachability*)
{
    r.Value("NotReachable", NetworkReachability::NotReachable);
    r.Value("ReachableViaCarrierDataNetwork", NetworkReachability::ReachableViaCarrierDataNetwork);
    r.Value("ReachableViaLocalAreaNetwork", NetworkReachability::ReachableViaLocalAreaNetwork);
}

const char* Application::version()
{
    return SQ_VERSION;
}

NetworkReachability Application::internetReachability()
{
    return PlatformServices::current().deviceReachability();
}

void Application::SetReachability(NetworkReachability reachability)
{
    auto& s = PlatformServices::current();
    s.reachability = reachability;
    // Clearing the flag makes deviceReachability read the fixed value; a probe thread already
    // started keeps running.
    s.probeReachability = false;
}

void Application::SetOffline(bool offline)
{
    SetReachability(offline ? NetworkReachability::NotReachable
                            : NetworkReachability::ReachableViaLocalAreaNetwork);
}

bool Application::offline()
{
    return internetReachability() == NetworkReachability::NotReachable;
}

void Application::SetOnline(bool online)
{
    if (online) SetOffline(false);
}

void Application::UseReachabilityProbe()
{
    auto& s = PlatformServices::current();
    s.reachabilityProbe();  // its thread starts asking now
    s.probeReachability = true;
}

bool Application::OpenURL(std::string_view url)
{
    std::string lower;
    for (char c : url.substr(0, 8))
        lower += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    const bool web = lower.starts_with("http://") || lower.starts_with("https://");
    const bool clean = std::none_of(url.begin(), url.end(),
                                    [](char c) { return static_cast<unsigned char>(c) <= ' ' || c == 0x7f; });
    const size_t schemeEnd = url.find("://");
    // The authority runs to the first '/', '?' or '#': empty means no host.
    const size_t hostStart = schemeEnd == std::string_view::npos ? url.size() : schemeEnd + 3;
    const size_t hostEnd = std::min(url.size(), url.find_first_of("/?#", hostStart));
    const bool hasHost = hostEnd > hostStart;
    if (!web || !clean || !hasHost) {
        Debug::LogError("Application.OpenURL: refused '" + Escaped(url) +
                        "' (only http and https addresses with a host open)");
        return false;
    }
    auto& s = PlatformServices::current();
    // The argv array needs writable char pointers, so both strings are copied into locals that
    // outlive the call.
    std::string program = s.urlOpener;
    std::string address(url);
    char* argv[] = {program.data(), address.data(), nullptr};
    pid_t pid = 0;
    // The error number comes back as the result, not in errno, which is why rc goes to strerror.
    const int rc = posix_spawnp(&pid, program.c_str(), nullptr, nullptr, argv, environ);
    if (rc != 0) {
        Debug::LogError("Application.OpenURL: could not start " + program + " (" + std::strerror(rc) + ")");
        return false;
    }
    // BeginFrame reaps it later with waitpid; without this an opener that has ended would stay a
    // zombie.
    s.AdoptChild(pid);
    return true;
}

void Application::SetUrlOpener(std::string program)
{
    PlatformServices::current().urlOpener = std::move(program);
}

void Application::Quit()
{
    auto& s = PlatformServices::current();
    s.quitRequested = true;
    s.analytics().Flush();
}

bool Application::quitRequested()
{
    return PlatformServices::current().quitRequested;
}

int Application::targetFrameRate()
{
    return PlatformServices::current().targetFrameRate;
}
void Application::SetTargetFrameRate(int fps)
{
    PlatformServices::current().targetFrameRate = fps;
}

}  // namespace sq
