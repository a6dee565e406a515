/*
 * Gives fuzz targets a per-process temporary folder for their input and one shared engine whose
 * home lies inside it, both created on first use and kept until exit.
 */
#include "FuzzSupport.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>

#include "GameTypes.h"
#include "platform/core/Debug.h"
#include "platform/core/Engine.h"
#include "platform/storage/AppPaths.h"

namespace sq::fuzz {

namespace {

struct Scratch {
    std::string path;
    Scratch()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "sq-fuzz-XXXXXX").string();
        // mkdtemp fills in the X's in place, so the pattern must be a writable string.
        if (!mkdtemp(pattern.data())) std::abort();
        path = pattern;
    }
    ~Scratch()
    {
        // The error_code overload reports failure without throwing, which would end the process
        // from a destructor.
        std::error_code ignored;
        std::filesystem::remove_all(path, ignored);
    }
};

}  // namespace

const std::string& ScratchDir()
{
    static Scratch scratch;
    return scratch.path;
}

std::string WriteScratch(std::string_view name, const uint8_t* data, size_t size)
{
    const std::filesystem::path path = std::filesystem::path(ScratchDir()) / name;
    // A name may carry folders, as in "prefs/prefs.db".
    std::filesystem::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    return path.string();
}

std::string SourceAssets() { return SQ_SOURCE_ASSETS; }

void BootEngineOnce(const std::string& assets)
{
    static std::unique_ptr<Engine> engine;
    // Only the first call's assets folder counts; later calls return here.
    if (engine) return;
    // SQ_FUZZ_LOG=1 shows what the game said about one input.
    if (std::getenv("SQ_FUZZ_LOG")) {
        // Static because the sink is registered by address and must outlive this call.
        static ConsoleLogSink console(true);
        Debug::AddSink(&console);
        Debug::SetEnabled(true);
    } else {
        Debug::SetEnabled(false);
    }
    RegisterGameTypes();
    AppPaths::SetHome(ScratchDir() + "/home");
    engine = std::make_unique<Engine>(EngineOptions{assets, 1});
}

}  // namespace sq::fuzz
