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
    auto& s = PlatformServices::current();
    if (s.offline) return NetworkReachability::NotReachable;
    if (s.online) return NetworkReachability::ReachableViaLocalAreaNetwork;
    return s.reachability().current();
}

void Application::SetOffline(bool offline)
{
    PlatformServices::current().offline = offline;
}
bool Application::offline()
{
    return PlatformServices::current().offline;
}

void Application::SetOnline(bool online)
{
    PlatformServices::current().online = online;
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
    const bool hasHost = schemeEnd != std::string_view::npos && schemeEnd + 3 < url.size();
    if (!web || !clean || !hasHost) {
        Debug::LogError("Application.OpenURL: refused '" + std::string(url) +
                        "' (only http and https addresses open)");
        return false;
    }
    auto& s = PlatformServices::current();
    std::string program = s.urlOpener;
    std::string address(url);
    char* argv[] = {program.data(), address.data(), nullptr};
    pid_t pid = 0;
    const int rc = posix_spawnp(&pid, program.c_str(), nullptr, nullptr, argv, environ);
    if (rc != 0) {
        Debug::LogError("Application.OpenURL: could not start " + program + " (" + std::strerror(rc) + ")");
        return false;
    }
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
