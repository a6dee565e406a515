// The automation console's script reader: any bytes as a script, run line by
// line against the booted game (menu scene first, as the console starts).
// Long runs are not what is fuzzed here: `advance` and `frames` are held to a
// few frames, so one input stays well under a second.
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>

#include "FuzzSupport.h"
#include "app/Console.h"
#include "platform/core/Engine.h"
#include "platform/core/SceneManager.h"
#include "platform/services/Application.h"

namespace {

std::string WithShortRuns(std::string_view script)
{
    std::string out;
    out.reserve(script.size());
    size_t start = 0;
    while (start <= script.size()) {
        size_t end = script.find('\n', start);
        if (end == std::string_view::npos) end = script.size();
        std::string_view line = script.substr(start, end - start);
        const size_t first = line.find_first_not_of(" \t");
        const std::string_view word = first == std::string_view::npos ? std::string_view() : line.substr(first);
        if (word.rfind("advance", 0) == 0) {
            out += "advance 0.05";
        } else if (word.rfind("frames", 0) == 0) {
            out += "frames 3";
        } else {
            out.append(line);
        }
        out += '\n';
        start = end + 1;
    }
    return out;
}

std::FILE* Sink()
{
    static std::FILE* sink = std::fopen("/dev/null", "w");
    return sink;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    sq::fuzz::BootEngineOnce(sq::fuzz::SourceAssets());
    // The menu's buttons may open web pages; a fuzzed script must not start
    // a browser a thousand times.
    sq::Application::SetUrlOpener("true");
    std::string error;
    if (!sq::SceneManager::ReadBuildList(sq::fuzz::SourceAssets(), &error)) std::abort();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace sq;
    std::istringstream script(WithShortRuns(std::string_view(reinterpret_cast<const char*>(data), size)));
    Engine& engine = Engine::current();
    Console console(engine, 1 / 60.0f, Sink());
    SceneManager::LoadScene(0);
    console.Frames(1);
    console.Run(script);
    return 0;
}
